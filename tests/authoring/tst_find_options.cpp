/*
 * Checks the three search options at two levels: first on FindEngine::Search itself, with texts
 * and expected positions, then through the check boxes of the Find and Replace dialogs working on
 * an open page. The dialogs store their boxes, so init() clears those settings before it opens the
 * window, and each test starts from the defaults. The dialog tests set the boxes and fields, press
 * the real buttons and read the result from the editor, the labels and the prompter.
 */
#include "support/Controls.h"
#include "PageFixture.h"
#include "authoring/FindDialog.h"
#include "authoring/FindReplaceCommands.h"
#include "authoring/ReplaceDialog.h"
#include "core/common/Services.h"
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
    // Shows the dialog and returns the one the commands object now holds. After a close, call it
    // again for a current pointer and do not reuse the old one.
    FindDialog *openFind()
    {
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
        // Must come before open(). Boxes ticked by an earlier test would otherwise come back in
        // the next dialog.
        testServices().settings.remove(QStringLiteral("Find"), QString());
        testServices().settings.remove(QStringLiteral("Replace"), QString());
        QVERIFY(open());
        main->show();
    }
    void cleanup() { close(); }

    // In the sample the words start at 0, 4, 8, 16 and 21. A position of -1 means that nothing is
    // found.
    void searchUnderOptions_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("flags"); // 1 match case, 2 whole word, 4 regex
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstPos");
        QTest::addColumn<int>("firstLength");
        // "Cat cat catalog cat_ cat."
        QTest::newRow("any case") << "cat" << 0 << 5 << 0 << 3;
        // Leaves out "Cat" at 0, so the first match moves to 4 and four remain.
        QTest::newRow("match case") << "cat" << 1 << 4 << 4 << 3;
        // Counts "Cat", "cat" and the last "cat" before the full stop. "catalog" runs on, and the
        // underscore in "cat_" counts as part of a word.
        QTest::newRow("whole word") << "cat" << 2 << 3 << 0 << 3;
        QTest::newRow("whole word, case") << "cat" << 3 << 2 << 4 << 3;
        QTest::newRow("regex") << "c[a-z]+" << 4 << 5 << 0 << 3;
        QTest::newRow("regex, case") << "c[a-z]+" << 5 << 4 << 4 << 3;
        // 6 is 2 + 4. The expression matches "catalog" alone, at 8 with length 7, and that is a
        // whole word.
        QTest::newRow("regex, any case, whole word") << "c\\w+g" << 6 << 1 << 8 << 7;
        // x* matches nothing at all at each position of a text without an x. Such empty matches
        // are not counted, or a search would never move on.
        QTest::newRow("empty matches skipped") << "x*" << 4 << 0 << -1 << 0;
        // Without the regex flag the dot is a plain character, so just the final "t." at 23 fits,
        // not the "t " at 2.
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
        // Each bit turns into a bool: 5 gives match case and regex, without whole word.
        const Search s(what, opts(flags & 1, flags & 2, flags & 4));
        QVERIFY(s.isValid());
        QCOMPARE(s.count(text), qsizetype(count));
        const FindEngine::Match m = s.next(text, 0);
        QCOMPARE(m.pos, qsizetype(firstPos));
        // When nothing is found the length has no meaning, so it is compared only for a real
        // match.
        if (m.found())
            QCOMPARE(m.length, qsizetype(firstLength));
    }

    void regexReplacementAndErrors()
    {
        const Search s(QStringLiteral("(\\w+)@(\\w+)"), opts(true, false, true));
        // \2 and \1 insert the groups, and a doubled backslash gives one. "a@b" becomes "b at a
        // \", and the ", " between the two matches is kept.
        const auto r = s.replaceAll(QStringLiteral("a@b, cd@ef"), QStringLiteral("\\2 at \\1 \\\\"));
        QCOMPARE(r.status, FindEngine::ReplaceResult::Done);
        QCOMPARE(r.count, qsizetype(2));
        QCOMPARE(r.text, QStringLiteral("b at a \\, ef at cd \\"));
        // Without the regex box the same text is plain and the replacement literal.
        const Search plain(QStringLiteral("a.b"), opts(false, false, false));
        // "a.b" finds "A.B" because case is ignored, but not "axb", since the dot is literal. The
        // \1 goes in as two plain characters.
        QCOMPARE(plain.replaceAll(QStringLiteral("A.B axb"), QStringLiteral("\\1")).text, QStringLiteral("\\1 axb"));
        const Search bad(QStringLiteral("(oops"), opts(false, false, true));
        QVERIFY(!bad.isValid());
        QVERIFY(!bad.error().isEmpty());
        // The text contains "(oops" literally, so this shows that an invalid expression finds
        // nothing and does not fall back to a plain search.
        QVERIFY(!bad.next(QStringLiteral("(oops"), 0).found());
    }

    void boxesDefaultToTodaysBehaviourAndAreStoredPerDialog()
    {
        FindDialog *f = openFind();
        QVERIFY(f && control<QCheckBox>(f, "chkMatchCase") && control<QCheckBox>(f, "chkWholeWord") && control<QCheckBox>(f, "chkRegex"));
        QCOMPARE(control<QCheckBox>(f, "chkMatchCase")->text(), QStringLiteral("Match case"));
        QCOMPARE(control<QCheckBox>(f, "chkWholeWord")->text(), QStringLiteral("Whole word"));
        QCOMPARE(control<QCheckBox>(f, "chkRegex")->text(), QStringLiteral("Regular expression"));
        QVERIFY(!control<QCheckBox>(f, "chkMatchCase")->isChecked() && !control<QCheckBox>(f, "chkWholeWord")->isChecked() && !control<QCheckBox>(f, "chkRegex")->isChecked());
        ReplaceDialog *r = openReplace();
        QVERIFY(r);
        // The two dialogs start differently: Replace begins with "Match case" ticked, Find without
        // it.
        QVERIFY(control<QCheckBox>(r, "chkMatchCase")->isChecked() && !control<QCheckBox>(r, "chkWholeWord")->isChecked() && !control<QCheckBox>(r, "chkRegex")->isChecked());
        // Every box lies inside its dialog.
        for (QWidget *d : {static_cast<QWidget *>(f), static_cast<QWidget *>(r)})
            for (QCheckBox *b : d->findChildren<QCheckBox *>())
                QVERIFY(d->rect().contains(b->geometry()));

        // One box is ticked in Find and another one cleared in Replace, so a setting shared by
        // both dialogs would show up after reopening.
        control<QCheckBox>(f, "chkWholeWord")->setChecked(true);
        control<QCheckBox>(r, "chkMatchCase")->setChecked(false);
        f->close();
        r->close();
        // The old dialogs must be gone first. Otherwise the calls below could return them with
        // their boxes still set, and nothing would be shown about storing.
        QTRY_VERIFY(!main->findReplace()->findDialog() && !main->findReplace()->replaceDialog());
        f = openFind();
        r = openReplace();
        QVERIFY(control<QCheckBox>(f, "chkWholeWord")->isChecked() && !control<QCheckBox>(f, "chkMatchCase")->isChecked());
        QVERIFY(!control<QCheckBox>(r, "chkWholeWord")->isChecked() && !control<QCheckBox>(r, "chkMatchCase")->isChecked());
    }

    void findUsesTheBoxes()
    {
        pad->setText(QStringLiteral("Cat catalog cat"));
        pad->setSelStart(0);
        FindDialog *f = openFind();
        control<QCheckBox>(f, "chkWholeWord")->setChecked(true);
        control<QCheckBox>(f, "chkMatchCase")->setChecked(true);
        control<QLineEdit>(f, "txtFind")->setText(QStringLiteral("cat"));
        QTest::mouseClick(control<QPushButton>(f, "cmdFind"), Qt::LeftButton);
        // "Cat" at 0 fails on case and "catalog" at 4 on whole word, which leaves the "cat" at 12.
        QCOMPARE(pad->selStart(), 12);
        QCOMPARE(pad->selLength(), 3);
        QCOMPARE(control<QLabel>(f, "lblResult")->text(), QStringLiteral("1\noccurrences"));

        // The last match left the selection at 12, behind "catalog", so the next search is started
        // from the top again.
        pad->setSelStart(0);
        control<QCheckBox>(f, "chkWholeWord")->setChecked(false);
        control<QCheckBox>(f, "chkMatchCase")->setChecked(false);
        control<QCheckBox>(f, "chkRegex")->setChecked(true);
        control<QLineEdit>(f, "txtFind")->setText(QStringLiteral("c\\w+g"));
        QTest::mouseClick(control<QPushButton>(f, "cmdFind"), Qt::LeftButton);
        QCOMPARE(pad->selText(), QStringLiteral("catalog"));

        // An invalid expression is reported, the page untouched.
        scriptedPrompter().clear();
        // The set is never closed, so the expression is invalid. The prompter was cleared just
        // before, so the one call counted is this report.
        control<QLineEdit>(f, "txtFind")->setText(QStringLiteral("[a"));
        QTest::mouseClick(control<QPushButton>(f, "cmdFind"), Qt::LeftButton);
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QCOMPARE(scriptedPrompter().calls.at(0).text, QStringLiteral("The regular expression is not valid."));
        QCOMPARE(pad->text(), QStringLiteral("Cat catalog cat"));
    }

    void replaceUsesTheBoxes()
    {
        pad->setText(QStringLiteral("Cat cat catalog"));
        page->setModified(false);
        ReplaceDialog *r = openReplace();
        control<QCheckBox>(r, "chkMatchCase")->setChecked(false);
        control<QCheckBox>(r, "chkWholeWord")->setChecked(true);
        control<QLineEdit>(r, "txtReplace")->setText(QStringLiteral("cat"));
        control<QLineEdit>(r, "txtReplaceWith")->setText(QStringLiteral("dog"));
        // A single Replace changes the first match and stops. With case ignored that is "Cat".
        QTest::mouseClick(control<QPushButton>(r, "cmdReplace"), Qt::LeftButton);
        QCOMPARE(pad->text(), QStringLiteral("dog cat catalog"));
        // Takes the remaining whole word and spares "catalog", although it starts with the same
        // letters.
        QTest::mouseClick(control<QPushButton>(r, "cmdReplaceAll"), Qt::LeftButton);
        QCOMPARE(pad->text(), QStringLiteral("dog dog catalog"));
        // Undoes Replace All as a step of its own; the single replacement before it stays.
        pad->undo();
        QCOMPARE(pad->text(), QStringLiteral("dog cat catalog"));
    }
};

PELMORA_TEST_MAIN(FindOptionsTest)
#include "tst_find_options.moc"
