/*
 * Tests three search options at different depths: FindEngine::Search on plain strings, the check
 * boxes as shown and stored, and the two dialogs working on a page. The engine tests build their
 * options with opts(), while the dialog tests set the boxes and click the buttons. Box states
 * outlive a dialog, so init() removes the stored Find and Replace settings before the window
 * opens.
 */
#include "PageFixture.h"
#include "authoring/FindDialog.h"
#include "authoring/FindReplaceCommands.h"
#include "authoring/ReplaceDialog.h"
#include "core/authoring/FindEngine.h"
#include "core/files/EditorSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using FindEngine::Search;
using FindEngine::SearchOptions;

// "Match case", "Whole word" and "Regular expression" in the Find and Replace dialogs.
class FindOptionsTest : public QObject, private PageFixture
{
    Q_OBJECT

    static SearchOptions opts(bool matchCase, bool wholeWord, bool regex)
    {
        SearchOptions o;
        o.matchCase = matchCase;
        o.wholeWord = wholeWord;
        o.regex = regex;
        return o;
    }
    FindDialog *openFind()
    {
        // The pointer is fetched after each show, because a dialog that was closed earlier is
        // replaced by a new one.
        main->findReplace()->showFind();
        return main->findReplace()->findDialog();
    }
    ReplaceDialog *openReplace()
    {
        main->findReplace()->showReplace();
        return main->findReplace()->replaceDialog();
    }

private slots:
    void init()
    {
        // Done before open(), so that no dialog of this test can pick up box states stored by an
        // earlier one.
        EditorSettings().remove(QStringLiteral("Find"), QString());
        EditorSettings().remove(QStringLiteral("Replace"), QString());
        QVERIFY(open());
        main->show();
    }
    void cleanup() { close(); }

    void searchUnderOptions_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("flags"); // 1 match case, 2 whole word, 4 regex
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstPos");
        QTest::addColumn<int>("firstLength");
        // "Cat cat catalog cat_ cat."
        QTest::newRow("any case") << "cat" << 0 << 5 << 0 << 3;
        // Only the capitalised word at 0 drops out, so the first match moves to 4. The part inside
        // "catalog" still counts.
        QTest::newRow("match case") << "cat" << 1 << 4 << 4 << 3;
        // Matches at 0, 4 and 21. "catalog" goes on with a letter and "cat_" with an underscore,
        // which counts as a word character; the full stop after the last word does not.
        QTest::newRow("whole word") << "cat" << 2 << 3 << 0 << 3;
        QTest::newRow("whole word, case") << "cat" << 3 << 2 << 4 << 3;
        QTest::newRow("regex") << "c[a-z]+" << 4 << 5 << 0 << 3;
        QTest::newRow("regex, case") << "c[a-z]+" << 5 << 4 << 4 << 3;
        // Only "catalog" ends in g. It starts at 8 and is 7 long.
        QTest::newRow("regex, any case, whole word") << "c\\w+g" << 6 << 1 << 8 << 7;
        // The text has no x, so this pattern could match only empty stretches. They are not
        // counted, and next() gives position -1.
        QTest::newRow("empty matches skipped") << "x*" << 4 << 0 << -1 << 0;
        // As plain text the pattern fits only the final "t." at 23. As an expression its dot would
        // already match the space after the first word, at 2.
        QTest::newRow("regex characters as text") << "t." << 0 << 1 << 23 << 2;
    }
    void searchUnderOptions()
    {
        QFETCH(QString, what);
        QFETCH(int, flags);
        QFETCH(int, count);
        QFETCH(int, firstPos);
        QFETCH(int, firstLength);
        const QString text = QStringLiteral("Cat cat catalog cat_ cat.");
        // Each bit becomes one bool: 6 is 2 + 4, so whole word and regex are on and match case is
        // off.
        const Search s(what, opts(flags & 1, flags & 2, flags & 4));
        QVERIFY(s.isValid());
        QCOMPARE(s.count(text), qsizetype(count));
        const FindEngine::Match m = s.next(text, 0);
        QCOMPARE(m.pos, qsizetype(firstPos));
        // Without a match there is no length to compare, so that column is ignored in the row with
        // -1.
        if (m.found())
            QCOMPARE(m.length, qsizetype(firstLength));
    }

    void regexReplacementAndErrors()
    {
        const Search s(QStringLiteral("(\\w+)@(\\w+)"), opts(true, false, true));
        const auto r = s.replaceAll(QStringLiteral("a@b, cd@ef"), QStringLiteral("\\2 at \\1 \\\\"));
        QCOMPARE(r.status, FindEngine::ReplaceResult::Done);
        QCOMPARE(r.count, qsizetype(2));
        QCOMPARE(r.text, QStringLiteral("b at a \\, ef at cd \\"));
        // Without the regex box the same text is plain and the replacement literal.
        const Search plain(QStringLiteral("a.b"), opts(false, false, false));
        // The plain dot does not match the x in "axb", so only "A.B" is replaced, with case
        // ignored. The \1 goes in as two ordinary characters.
        QCOMPARE(plain.replaceAll(QStringLiteral("A.B axb"), QStringLiteral("\\1")).text, QStringLiteral("\\1 axb"));
        const Search bad(QStringLiteral("(oops"), opts(false, false, true));
        QVERIFY(!bad.isValid());
        QVERIFY(!bad.error().isEmpty());
        // The text holds the very characters of the pattern, so this shows that an invalid
        // expression finds nothing and is not searched for as plain text.
        QVERIFY(!bad.next(QStringLiteral("(oops"), 0).found());
    }

    void boxesDefaultToTodaysBehaviourAndAreStoredPerDialog()
    {
        FindDialog *f = openFind();
        QVERIFY(f && f->matchCaseBox && f->wholeWordBox && f->regexBox);
        QCOMPARE(f->matchCaseBox->text(), QStringLiteral("Match case"));
        QCOMPARE(f->wholeWordBox->text(), QStringLiteral("Whole word"));
        QCOMPARE(f->regexBox->text(), QStringLiteral("Regular expression"));
        QVERIFY(!f->matchCaseBox->isChecked() && !f->wholeWordBox->isChecked() && !f->regexBox->isChecked());
        ReplaceDialog *r = openReplace();
        QVERIFY(r);
        // Unlike Find, Replace starts with match case on.
        QVERIFY(r->matchCaseBox->isChecked() && !r->wholeWordBox->isChecked() && !r->regexBox->isChecked());
        // Every box lies inside its dialog.
        for (QWidget *d : {static_cast<QWidget *>(f), static_cast<QWidget *>(r)})
            for (QCheckBox *b : d->findChildren<QCheckBox *>())
                QVERIFY(d->rect().contains(b->geometry()));

        // A different box is changed in each dialog, and each away from its default, so settings
        // shared between the two, or not stored at all, would show up below.
        f->wholeWordBox->setChecked(true);
        r->matchCaseBox->setChecked(false);
        f->close();
        r->close();
        // Both dialogs must be gone first, otherwise reopening could return the same objects with
        // their boxes still set and prove nothing about storage.
        QTRY_VERIFY(!main->findReplace()->findDialog() && !main->findReplace()->replaceDialog());
        f = openFind();
        r = openReplace();
        QVERIFY(f->wholeWordBox->isChecked() && !f->matchCaseBox->isChecked());
        QVERIFY(!r->wholeWordBox->isChecked() && !r->matchCaseBox->isChecked());
    }

    void findUsesTheBoxes()
    {
        pad->setText(QStringLiteral("Cat catalog cat"));
        pad->setSelStart(0);
        FindDialog *f = openFind();
        f->wholeWordBox->setChecked(true);
        f->matchCaseBox->setChecked(true);
        f->findField->setText(QStringLiteral("cat"));
        QTest::mouseClick(f->findButton, Qt::LeftButton);
        // "Cat" differs in case and "catalog" is a longer word, which leaves the last word at 12
        // as the only match.
        QCOMPARE(pad->selStart(), 12);
        QCOMPARE(pad->selLength(), 3);
        QCOMPARE(f->resultLabel->text(), QStringLiteral("1\noccurrences"));

        // The caret goes back to the start so that "catalog", at 4, lies ahead of it again.
        pad->setSelStart(0);
        f->wholeWordBox->setChecked(false);
        f->matchCaseBox->setChecked(false);
        f->regexBox->setChecked(true);
        f->findField->setText(QStringLiteral("c\\w+g"));
        QTest::mouseClick(f->findButton, Qt::LeftButton);
        // Match case is off, yet "Cat" at 0 is passed over because the expression needs a g at the
        // end of the word.
        QCOMPARE(pad->selText(), QStringLiteral("catalog"));

        // An invalid expression is reported, the page untouched.
        scriptedPrompter().clear();
        f->findField->setText(QStringLiteral("[a"));
        QTest::mouseClick(f->findButton, Qt::LeftButton);
        // The list was emptied just before, so this one call belongs to the bad expression.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QCOMPARE(scriptedPrompter().calls.at(0).text, QStringLiteral("The regular expression is not valid."));
        QCOMPARE(pad->text(), QStringLiteral("Cat catalog cat"));
    }

    void replaceUsesTheBoxes()
    {
        pad->setText(QStringLiteral("Cat cat catalog"));
        page->setModified(false);
        ReplaceDialog *r = openReplace();
        r->matchCaseBox->setChecked(false);
        r->wholeWordBox->setChecked(true);
        r->replaceField->setText(QStringLiteral("cat"));
        r->replaceWithField->setText(QStringLiteral("dog"));
        QTest::mouseClick(r->replaceButton, Qt::LeftButton);
        // One click replaces one match, here the capitalised word, as case is ignored. The second
        // word waits for Replace All.
        QCOMPARE(pad->text(), QStringLiteral("dog cat catalog"));
        QTest::mouseClick(r->replaceAllButton, Qt::LeftButton);
        // "catalog" stays because whole word is on.
        QCOMPARE(pad->text(), QStringLiteral("dog dog catalog"));
        pad->undo();
        // One undo takes back Replace All alone; the single replacement before it is a separate
        // step and remains.
        QCOMPARE(pad->text(), QStringLiteral("dog cat catalog"));
    }
};

PELMORA_TEST_MAIN(FindOptionsTest)
#include "tst_find_options.moc"
