/*
 * Drives a PageEditor through Qt's accessibility interfaces and compares the answers with plain
 * QString arithmetic and with the editor's own getters. A new editor is made and shown before each
 * test row and destroyed after it, so no text, caret or undo history passes from one row to the
 * next. The data-driven tests take their rows from one shared table of texts, and offsets on both
 * sides count UTF-16 units. Reads are checked first, then caret and selection in both directions,
 * then edits and typing.
 */
#include "shell/PageEditor.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The page's accessible text against the page editor's own answers, on text whose UTF-8,
// UTF-16 and character counts all differ.
class PageAccessibleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageEditor> editor;

    // Gives null when Qt has no accessible for the widget or the accessible offers no text
    // interface. The pointer belongs to Qt's accessibility cache, so callers must not delete it or
    // keep it past cleanup().
    QAccessibleTextInterface *textOf(PageEditor *e)
    {
        QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(e->widget());
        return acc ? acc->textInterface() : nullptr;
    }

    static QList<QString> samples()
    {
        // The tests index into these texts: each needs a line break at offset 2 or later, no
        // surrogate in its first five units and no pair at its very end. An emoji here takes four
        // UTF-8 bytes, two UTF-16 units and one character.
        return {
            QStringLiteral("plain ascii\nsecond line\n"),
            QStringLiteral("caf\u00e9 \u20ac 12\nna\u00efve\n\u00e9\u00e9\u00e9"),
            QStringLiteral("\u6f22\u5b57\u304b\u306a\n\u4e2d\u6587 text \u6f22\n"),
            QString::fromUtf8("emoji \xF0\x9F\x98\x80 and \xF0\x9F\x8E\x89\xF0\x9F\x8E\x89\n\xF0\x9F\x98\x80 start\nend \xE2\x82\xAC"),
            QStringLiteral("a\u0000b \u00e9\u0000\n\u20ac"),
        };
    }

private slots:
    void init()
    {
        editor = std::make_unique<PageEditor>();
        editor->widget()->setObjectName(QStringLiteral("txtPad"));
        editor->widget()->setAccessibleName(QStringLiteral("Page text"));
        editor->widget()->resize(400, 300);
        editor->widget()->show();
    }
    void cleanup() { editor.reset(); }

    void theAccessibleIsTheEditorsText()
    {
        QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(editor->widget());
        QVERIFY(acc);
        QCOMPARE(acc->role(), QAccessible::EditableText);
        QCOMPARE(acc->text(QAccessible::Name), QStringLiteral("Page text"));
        QCOMPARE(acc->object()->objectName(), QStringLiteral("txtPad"));
        QVERIFY(acc->textInterface());
        QVERIFY(acc->editableTextInterface());
        QVERIFY(acc->state().editable);
        QVERIFY(acc->state().multiLine);
        editor->setReadOnly(true);
        QVERIFY(acc->state().readOnly);
        QVERIFY(!acc->state().editable);
    }

    void rangesAndCountAgree_data()
    {
        QTest::addColumn<QString>("text");
        const QList<QString> all = samples();
        // The names go by position with samples(), so a text added there needs a name here; a
        // sixth text would read past the end of this array.
        const char *names[] = {"ascii", "latin and euro", "cjk", "emoji", "nul"};
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(names[i]) << all.at(i);
    }
    void rangesAndCountAgree()
    {
        QFETCH(QString, text);
        // The offsets of a page's earlier text are not those of its new text.
        editor->setText(QStringLiteral("\u00e9\U0001F600\n"));
        // One unit for é, two for the emoji and one for the line break; in UTF-8 the same text is
        // 7 bytes.
        QCOMPARE(editor->textLength(), 4);
        editor->setText(text);
        QAccessibleTextInterface *t = textOf(editor.get());
        QVERIFY(t);
        QCOMPARE(editor->text(), text);
        QCOMPARE(t->characterCount(), int(text.size()));
        QCOMPARE(editor->textLength(), int(text.size()));
        QCOMPARE(t->text(0, t->characterCount()), text);
        // The step 1 + to % 3 thins out the pairs of offsets: from 0 the end visits 0, 1, 3, 4, 6,
        // from 2 it visits 2, 5, 8. The first turn has to equal from, which checks the empty
        // range.
        for (int from = 0; from <= text.size(); ++from)
            for (int to = from; to <= text.size(); to += 1 + to % 3) {
                // When from equals the text's size, qMin looks at the last unit instead, which
                // keeps at() in range; an empty text would give -1.
                if (text.at(qMin(from, int(text.size()) - 1)).isLowSurrogate()
                    || (to < text.size() && text.at(to).isLowSurrogate()))
                    continue; // offsets inside a character pair name no position
                QCOMPARE(t->text(from, to), text.mid(from, to - from));
                QCOMPARE(t->text(from, to), editor->textRange(from, to - from));
            }
        // An offset between the halves of a pair stands for the pair, never for the text's end.
        for (int i = 1; i < text.size(); ++i)
            if (text.at(i).isLowSurrogate()) {
                // In the emoji text unit 7 is the second half of the pair at 6, so the caret lands
                // on 6 and text(7, 8) gives both units.
                editor->setSelStart(i);
                QCOMPARE(editor->selStart(), i - 1);
                QCOMPARE(t->text(i, i + 1), text.mid(i - 1, 2));
            }
        // A line is its text and its line break.
        const int secondLine = int(text.indexOf(QLatin1Char('\n'))) + 1;
        int start = -1, end = -1;
        const QString line = t->textAtOffset(secondLine + 1, QAccessible::LineBoundary, &start, &end);
        // Only the text with the nul characters has no second break: its second line starts at 7,
        // lineEnd is -1 and the line ends at the text's size, 8.
        const int lineEnd = int(text.indexOf(QLatin1Char('\n'), secondLine));
        QCOMPARE(start, secondLine);
        QCOMPARE(end, lineEnd < 0 ? int(text.size()) : lineEnd + 1);
        QCOMPARE(line, text.mid(start, end - start));
        const QString before = t->textBeforeOffset(secondLine + 1, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(before, text.left(secondLine));
        QCOMPARE(t->textAtOffset(0, QAccessible::NoBoundary, &start, &end), text);
    }

    void caretAndSelectionAgree_data() { rangesAndCountAgree_data(); }
    void caretAndSelectionAgree()
    {
        QFETCH(QString, text);
        editor->setText(text);
        QAccessibleTextInterface *t = textOf(editor.get());
        for (int at = 0; at <= text.size(); ++at) {
            if (at < text.size() && text.at(at).isLowSurrogate())
                continue;
            editor->setSelStart(at);
            QCOMPARE(t->cursorPosition(), at);
            QCOMPARE(t->selectionCount(), 0);
        }
        // Caret and selection set through the interface, read back from the editor.
        const int from = int(text.indexOf(QLatin1Char('\n'))) - 2;
        const int to = int(text.size()) - 1;
        t->setCursorPosition(from);
        QCOMPARE(editor->selStart(), from);
        QCOMPARE(editor->selLength(), 0);
        t->setSelection(0, from, to);
        QCOMPARE(editor->selStart(), from);
        QCOMPARE(editor->selLength(), to - from);
        QCOMPARE(editor->selText(), text.mid(from, to - from));
        // The editor's selection, read through the interface.
        int length = from;
        // A selection must not end inside a pair. In the emoji text from is 15 and unit 16 is a
        // second half, so length grows to 16 and the selection ends at 17, just before the line
        // break.
        while (text.at(1 + length).isLowSurrogate())
            ++length;
        editor->select(1, length);
        int s = -1, e = -1;
        QCOMPARE(t->selectionCount(), 1);
        t->selection(0, &s, &e);
        QCOMPARE(s, 1);
        QCOMPARE(e, 1 + length);
        QCOMPARE(t->cursorPosition(), 1 + length);
        t->removeSelection(0);
        QCOMPARE(t->selectionCount(), 0);
        QCOMPARE(editor->selLength(), 0);
        // The interface takes a start and an end, the editor a start and a length: 2 to 4 is a
        // length of 2.
        t->addSelection(2, 4);
        QCOMPARE(editor->selStart(), 2);
        QCOMPARE(editor->selLength(), 2);
    }

    void editsThroughTheInterface_data() { rangesAndCountAgree_data(); }
    void editsThroughTheInterface()
    {
        QFETCH(QString, text);
        editor->setText(text);
        editor->setDataChanged(false);
        QAccessibleEditableTextInterface *edit =
            QAccessible::queryAccessibleInterface(editor->widget())->editableTextInterface();
        QAccessibleTextInterface *t = textOf(editor.get());
        // Four characters in five UTF-16 units and twelve UTF-8 bytes, so characterCount() has to
        // grow by 5.
        const QString added = QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2\xF0\x9F\x98\x80");
        const int at = int(text.indexOf(QLatin1Char('\n'))) + 1;
        QString expected = text;
        edit->insertText(at, added);
        expected.insert(at, added);
        QCOMPARE(editor->text(), expected);
        QCOMPARE(t->characterCount(), int(expected.size()));
        QVERIFY(editor->dataChanged());
        // deleteText() takes an end offset, QString::remove() a count, hence 3 here and 2 below.
        edit->deleteText(1, 3);
        expected.remove(1, 2);
        QCOMPARE(editor->text(), expected);
        edit->replaceText(0, 1, QStringLiteral("\u00c9\u0000"));
        expected.replace(0, 1, QStringLiteral("\u00c9\u0000"));
        QCOMPARE(editor->text(), expected);
        QCOMPARE(editor->selStart(), 2);
        // One undo for each of the three edits: the replacement has to count as a single step, or
        // the last undo would leave the inserted text in place.
        editor->undo();
        editor->undo();
        editor->undo();
        QCOMPARE(editor->text(), text);
        QCOMPARE(t->text(0, t->characterCount()), text);
    }

    void typingIsSeenAsAChange()
    {
        editor->setText(QStringLiteral("\u20ac\n\u00e9"));
        editor->setDataChanged(false);
        QSignalSpy changed(editor.get(), &PageEditor::changed);
        editor->setSelStart(3);
        QTest::keyClick(editor->widget(), Qt::Key_X);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
        QApplication::sendEvent(editor->widget(), &press);
        QCOMPARE(editor->text(), QStringLiteral("\u20ac\n\u00e9x\u00e9"));
        QVERIFY(changed.count() >= 2);
        QVERIFY(editor->dataChanged());
        QAccessibleTextInterface *t = textOf(editor.get());
        QCOMPARE(t->cursorPosition(), 5);
        QCOMPARE(t->characterCount(), 5);
        changed.clear();
        QTest::keyClick(editor->widget(), Qt::Key_Backspace);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(t->text(0, t->characterCount()), QStringLiteral("\u20ac\n\u00e9x"));
        changed.clear();
        editor->undo();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(editor->text(), QStringLiteral("\u20ac\n\u00e9x\u00e9"));
    }
};

// The class has Q_OBJECT and stands in a .cpp, so the .moc file must be included after it; Qt Test
// finds the test functions as private slots through that meta-object data.
PELMORA_TEST_MAIN(PageAccessibleTest)
#include "tst_page_accessible.moc"
