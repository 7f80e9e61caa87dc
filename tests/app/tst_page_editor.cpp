/*
 * Checks that the editor's change signal reaches listeners during the edit itself, with the new
 * text already readable. Each test starts from a fresh, shown editor holding the same short text
 * with the caret set inside it. A table of edits then runs through one shared check, which records
 * the text a listener reads at each signal. A separate test counts signals per key.
 */
#include "shell/PageEditor.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Edit = std::function<void(PageEditor &)>;
// QTest keeps table cells as QVariant, so the function type has to be a known metatype before it
// can be a column.
Q_DECLARE_METATYPE(Edit)

// A listener of PageEditor::changed reads the text as the change left it, whatever made it.
class PageEditorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageEditor> editor;

private slots:
    void init()
    {
        editor = std::make_unique<PageEditor>();
        editor->widget()->resize(400, 300);
        editor->widget()->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor->widget()));
        // Positions are a=0, b=1, euro=2, newline=3, c=4, d=5, so caret 2 lies just before the
        // euro sign. That sign takes three bytes in UTF-8, so an offset counted in bytes would
        // miss "cd" at 4.
        editor->setText(QStringLiteral("ab\u20ac\ncd"));
        editor->setSelStart(2);
        editor->widget()->setFocus();
    }
    void cleanup() { editor.reset(); }

    void listenersReadTheChangedText_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("after");
        QTest::newRow("typed key") << Edit(
            [](PageEditor &e) { QTest::keyClick(e.widget(), Qt::Key_X); }) << QStringLiteral("abx\u20ac\ncd");
        // The key event is built by hand so that it carries the accented letter as its text.
        QTest::newRow("typed non-ASCII") << Edit([](PageEditor &e) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
            QApplication::sendEvent(e.widget(), &press);
        }) << QStringLiteral("ab\u00e9\u20ac\ncd");
        QTest::newRow("delete key") << Edit(
            [](PageEditor &e) { QTest::keyClick(e.widget(), Qt::Key_Delete); }) << QStringLiteral("ab\ncd");
        QTest::newRow("backspace") << Edit(
            [](PageEditor &e) { QTest::keyClick(e.widget(), Qt::Key_Backspace); }) << QStringLiteral("a\u20ac\ncd");
        QTest::newRow("selected text replaced") << Edit([](PageEditor &e) {
            e.select(0, 2);
            e.setSelText(QStringLiteral("<b>"));
        }) << QStringLiteral("<b>\u20ac\ncd");
        // The arguments are start and length: 4 and 2 cover "cd".
        QTest::newRow("wrapped selection") << Edit([](PageEditor &e) {
            e.select(4, 2);
            e.wrapSelection(QStringLiteral("<i>"), QStringLiteral("</i>"));
        }) << QStringLiteral("ab\u20ac\n<i>cd</i>");
        QTest::newRow("whole text replaced") << Edit(
            [](PageEditor &e) { e.replaceWholeText(QStringLiteral("new")); }) << QStringLiteral("new");
        QTest::newRow("pasted by the engine's key") << Edit([](PageEditor &e) {
            QApplication::clipboard()->setText(QStringLiteral("P"));
            QTest::keyClick(e.widget(), Qt::Key_V, Qt::ControlModifier);
        }) << QStringLiteral("abP\u20ac\ncd");
        // Two edits that end on the starting text, the one row where a listener may rightly read
        // it.
        QTest::newRow("undone") << Edit([](PageEditor &e) {
            e.setSelText(QStringLiteral("zz"));
            e.undo();
        }) << QStringLiteral("ab\u20ac\ncd");
    }
    void listenersReadTheChangedText()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, after);
        QStringList seen;
        // Connected after init() has set the text, so only the row's own edit is recorded.
        connect(editor.get(), &PageEditor::changed, this, [this, &seen] { seen << editor->text(); });
        edit(*editor);
        QCOMPARE(editor->text(), after);
        // Told at once, before the event loop runs again, and never with the old text.
        QVERIFY(!seen.isEmpty());
        // Only the last reading must match, since a row may signal more than once: "undone" passes
        // through "abzz" first.
        QCOMPARE(seen.last(), after);
        QVERIFY(!seen.contains(QStringLiteral("ab\u20ac\ncd")) || after == QStringLiteral("ab\u20ac\ncd"));
        // Holds for the undone row too, though its text is back where it began.
        QVERIFY(editor->dataChanged());
    }

    // One keystroke is one notice, so a listener's cost is paid once per key.
    void oneNoticePerKeystroke()
    {
        // The count is cumulative: 1 after X, 2 after Return, still 2 after Left.
        QSignalSpy changed(editor.get(), &PageEditor::changed);
        QTest::keyClick(editor->widget(), Qt::Key_X);
        QCOMPARE(changed.count(), 1);
        QTest::keyClick(editor->widget(), Qt::Key_Return);
        QCOMPARE(changed.count(), 2);
        // A key that changes nothing says nothing.
        QTest::keyClick(editor->widget(), Qt::Key_Left);
        QCOMPARE(changed.count(), 2);
    }
};

PELMORA_TEST_MAIN(PageEditorTest)
#include "tst_page_editor.moc"
