/*
 * Checks spell checking from the lowest layer up: which words of an HTML page are looked at, how a
 * dictionary is chosen and opened, how a session walks and edits its text, and what the dialog and
 * the complete command do to the page. The lower tests call the engine and session directly. The
 * command tests build a window with pageWith(), create a DialogDriver before starting the command,
 * then compare page, clipboard and recorded messages. The prompter, clipboard and personal word
 * list are shared, so init() resets them before each test.
 */
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "files/FileCommands.h"
#include "core/services/ReplaceEvery.h"
#include "services/ServiceCommands.h"
#include "services/SpellComponent.h"
#include "services/SpellDialog.h"
#include "core/services/SpellEngine.h"
#include "core/services/SpellSession.h"
#include "core/services/SpellText.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// Initialised before main() runs, so whatever defaultFolders() takes from the environment is read
// before the test setup redirects HOME and the XDG folders.
const QStringList kSystemFolders = SpellEngine::defaultFolders();

// What the person at the spell dialog does: for each misspelt word shown, in order,
// the word expected and the button pressed (with the "Change To" text for Change).
struct Step
{
    QString word;
    QString button;
    // Null leaves the text the dialog proposes as it is; an empty but non-null string would clear
    // the field.
    QString changeTo = QString();
};

// Answers the spell dialog from a timer while the command waits in it. Whatever is
// shown beyond the steps is recorded and cancelled, so a wrong walk cannot hang the test.
class DialogDriver : public QObject
{
public:
    // Must exist before the command is started, because that call does not return until the dialog
    // is answered.
    explicit DialogDriver(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        // A pointer-to-member connection needs no Q_OBJECT in this class, and the timer keeps
        // firing inside the nested event loop in which the modal dialog waits.
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::tick);
        m_timer.start(5);
    }

    // Filled together with sentences, one entry per step, so the same index in both belongs to the
    // same stop.
    QStringList shown;
    QStringList sentences;
    QStringList extra;

private:
    void tick()
    {
        // Null when no modal window is open or when it is another kind of window; the next tick
        // looks again.
        auto *dialog = qobject_cast<SpellDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (m_steps.isEmpty()) {
            extra << dialog->currentWord();
            control<QPushButton>(dialog, "cmdCancel")->click();
            return;
        }
        // The step is taken and the word and sentence are read before the click, because the click
        // moves the dialog to the next word or closes it.
        const Step step = m_steps.takeFirst();
        shown << dialog->currentWord();
        sentences << control<QTextEdit>(dialog, "txtSentence")->toPlainText();
        if (!step.changeTo.isNull())
            control<QLineEdit>(dialog, "txtChangeTo")->setText(step.changeTo);
        dialog->findChild<QPushButton *>(step.button)->click();
    }

    QList<Step> m_steps;
    QTimer m_timer;
};

QStringList wordsOf(const QString &text)
{
    QStringList out;
    for (const SpellText::Span &s : SpellText::words(text))
        out << text.mid(s.start, s.length);
    return out;
}

// XDG_DATA_HOME points at the data folder under the test root and the application is named
// pelmora, so this path lies in the process's private tree.
QString personalListFile()
{
    return testRootFolder() + QStringLiteral("/data/pelmora/personal-words.txt");
}

} // namespace

class SpellCheckTest : public QObject
{
    Q_OBJECT

private:
    ProgramWindow *m_main = nullptr;
    // Refers to the page pageWith() opened last, so it is meaningful only together with the
    // current m_main.
    PageWindow *m_page = nullptr;

    // A fresh main window with one page holding text, checked against en_US.
    PageEditor *pageWith(const QString &text)
    {
        // Lets a test call this twice: the earlier window goes first, and deleting null does
        // nothing on the first call.
        delete m_main;
        m_main = new ProgramWindow(testServices());
        m_page = m_main->fileCommands()->newDocument();
        m_page->editor()->setText(text);
        // Filling the page must not count as an edit, so that a later modified() tells about the
        // spell check alone.
        m_page->setModified(false);
        // The cast relies on the window's spell checker being a SpellComponent. Fixing the locale
        // keeps the results independent of the machine's language.
        auto &component = static_cast<SpellComponent &>(m_main->serviceCommands()->spellChecker());
        component.locale = QStringLiteral("en_US");
        return m_page->editor();
    }

    // QCOMPARE returns from this helper, not from the calling test: a failure is recorded but the
    // caller carries on, so the tests call this last. The size is compared first so that first()
    // is not reached on an empty list.
    static void expectOnlyCompleted()
    {
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &call = scriptedPrompter().calls.first();
        QCOMPARE(call.title, QStringLiteral("Pelmora Note:"));
        QCOMPARE(call.text, QStringLiteral("Spell Check Completed."));
        QCOMPARE(call.buttons, MsgButtons::Ok);
        QCOMPARE(call.icon, MsgIcon::None);
    }

private slots:
    // Runs before each data row too. Without the reset, a word learnt in one test would be known
    // in the next. The clipboard text is a marker that shows whether a command copied anything.
    void init()
    {
        scriptedPrompter().clear();
        QFile::remove(personalListFile());
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // Resetting to null keeps the next pageWith() from deleting the same window twice.
    void cleanup()
    {
        delete m_main;
        m_main = nullptr;
    }

    // A limit of 0 replaces every match; a positive limit counts matches from the left, so limit 1
    // turns aXbX into aXYbX.
    void replaceEveryReplacesFromTheFront_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no limit") << "aXbX" << "X" << "XY" << 0 << "aXYbXY";
        QTest::newRow("limit 1") << "aXbX" << "X" << "XY" << 1 << "aXYbX";
        QTest::newRow("find equals replacement") << "aXbX" << "X" << "X" << 0 << "aXbX";
        QTest::newRow("empty find") << "aXbX" << "" << "Y" << 0 << "aXbX";
        // Searching resumes after the inserted text: each of the two letters becomes aa, giving
        // four. Rescanning the replacement would never end.
        QTest::newRow("replacement never searched") << "aa" << "a" << "aa" << 0 << "aaaa";
        QTest::newRow("paragraph marks") << "one\rtwo\r" << "\r" << "\r\n" << 0 << "one\r\ntwo\r\n";
        QTest::newRow("removal") << "a--b--" << "--" << "" << 0 << "ab";
        QTest::newRow("none found") << "abc" << "z" << "y" << 0 << "abc";
    }
    void replaceEveryReplacesFromTheFront()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, limit);
        QTEST(replaceEvery(text, find, replacement, limit), "expected");
    }

    void onlyWordsAReaderSeesAreChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "Hello wrld, again." << QStringList{"Hello", "wrld", "again"};
        // The greater-than sign inside the quoted title does not end the tag; if it did, b would
        // show up as a word.
        QTest::newRow("tags and attribute values")
            << "<p class=\"intrro\" title='a > b'>Teh cat</p>" << QStringList{"Teh", "cat"};
        QTest::newRow("comments and server blocks")
            << "<!-- nto seen --><% Respnse.Write %><?php ecko ?>done" << QStringList{"done"};
        // Tag names match in any letter case, also between opening and closing tag, and the
        // tag-like text in the script string is skipped with the rest.
        QTest::newRow("script and style contents")
            << "<SCRIPT type=\"text/javascript\">var teh = '<b>';</script><style>.clss{}</STYLE>Good"
            << QStringList{"Good"};
        // A letter written as an entity takes its whole word out of the check, so neither caf nor
        // cole is reported. The nbsp and amp entities separate words instead, which is why Tom and
        // Jerry come out as two.
        QTest::newRow("entities") << "done&nbsp;now caf&eacute; &Eacute;cole Tom&amp;Jerry &#233;t&#233;"
                                  << QStringList{"done", "now", "Tom", "Jerry"};
        // A digit or underscore rules out the whole run of characters, so my_var yields neither my
        // nor var.
        QTest::newRow("digits and underscores") << "h1 x86 my_var 2nd abc" << QStringList{"abc"};
        QTest::newRow("addresses")
            << "see http://www.exmple.com/pg and me@exmple.org or www.exmple.net." << QStringList{"see", "and", "or"};
        // Straight and curly apostrophes belong to the word when they stand between letters;
        // quotes around a word are left off.
        QTest::newRow("apostrophes") << "don't 'quoted' it\u2019s" << QStringList{"don't", "quoted", "it\u2019s"};
        QTest::newRow("less-than in running text") << "a < b" << QStringList{"a", "b"};
        QTest::newRow("letters beyond ASCII") << "Gr\u00FC\u00DFe na\u00EFve \u6F22\u5B57"
                                              << QStringList{"Gr\u00FC\u00DFe", "na\u00EFve", "\u6F22\u5B57"};
    }
    void onlyWordsAReaderSeesAreChecked()
    {
        QFETCH(QString, text);
        QTEST(wordsOf(text), "words");
    }

    // The choice goes from the exact name, with the encoding suffix dropped, to the same language
    // under another name, then to en_US. If en_US is not there either, both paths are empty.
    void dictionaryOfTheUsersLanguage_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("exact") << QStringList{"en_US", "de_DE"} << "de_DE.UTF-8" << "de_DE";
        QTest::newRow("same language") << QStringList{"en_US", "de_AT"} << "de_DE" << "de_AT";
        QTest::newRow("language only") << QStringList{"en_US", "de"} << "de_CH" << "de";
        QTest::newRow("falls back to en_US") << QStringList{"en_US", "fr_FR"} << "de_DE" << "en_US";
        QTest::newRow("C locale") << QStringList{"en_US", "de_DE"} << "C" << "en_US";
        QTest::newRow("none") << QStringList{"fr_FR"} << "de_DE" << "";
    }
    void dictionaryOfTheUsersLanguage()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, locale);
        QFETCH(QString, chosen);
        QTemporaryDir folder(testRootFolder() + QStringLiteral("/dicts-XXXXXX"));
        // Empty files are enough here, because the choice is made by file name; each dictionary
        // gets both its .aff and its .dic.
        for (const QString &name : installed)
            for (const char *ext : {".aff", ".dic"}) {
                QFile f(folder.path() + QLatin1Char('/') + name + QLatin1String(ext));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        const SpellEngine::Dictionary d = SpellEngine::findDictionary(locale, {folder.path()});
        QCOMPARE(d.dic, chosen.isEmpty() ? QString() : folder.path() + QLatin1Char('/') + chosen + ".dic");
        QCOMPARE(d.aff, chosen.isEmpty() ? QString() : folder.path() + QLatin1Char('/') + chosen + ".aff");
    }

    // A Hunspell word list begins with its word count, so a list without one, or with a count of
    // 0, must make open() fail instead of giving an engine that knows no words.
    void brokenDictionaryIsNoDictionary_data()
    {
        QTest::addColumn<QByteArray>("dic");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no word count") << QByteArray("hello\nworld\n");
        QTest::newRow("zero words") << QByteArray("0\n");
    }
    void brokenDictionaryIsNoDictionary()
    {
        QFETCH(QByteArray, dic);
        QTemporaryDir folder(testRootFolder() + QStringLiteral("/broken-XXXXXX"));
        // The affix file is a real one, which leaves the word list as the reason for the refusal.
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/hunspell/en_US.aff"), folder.path() + QStringLiteral("/en_US.aff")));
        QFile f(folder.path() + QStringLiteral("/en_US.dic"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dic);
        // Flushes the bytes to disk before the engine reads the file by its path.
        f.close();
        QVERIFY(!SpellEngine::open(QStringLiteral("en_US"), {folder.path()}, QString()));
        // The same folder with a real word list works.
        QVERIFY(f.remove());
        // QFile::copy() does not overwrite an existing file, hence the removal just before.
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/hunspell/en_US.dic"), f.fileName()));
        QVERIFY(SpellEngine::open(QStringLiteral("en_US"), {folder.path()}, QString()));
    }

    // next() finds the first word; after that changeAll(), ignoreAll() and addToDictionary() each
    // move on by themselves, so next() is not called again.
    void sessionChangesIgnoresAndLearns()
    {
        const QString list = personalListFile();
        auto engine = SpellEngine::open(QStringLiteral("en_US"), kSystemFolders, list);
        QVERIFY2(engine, "the en_US dictionary is installed");
        SpellSession session(*engine, QStringLiteral("<p title=\"teh\">teh wrng Zqxwv\nteh wrng Zqxwv.</p>"));
        QVERIFY(session.next());
        QCOMPARE(session.current().word, QStringLiteral("teh"));
        // The opening tag fills positions 0 to 14, so the checked teh starts at 15; the one in the
        // title attribute is passed over.
        QCOMPARE(session.current().start, 15);
        // The sentence is the line the word stands on, with its tags and without the line break.
        QCOMPARE(session.current().sentence, QStringLiteral("<p title=\"teh\">teh wrng Zqxwv"));
        QVERIFY(session.suggestions().contains(QStringLiteral("the")));
        session.changeAll(QStringLiteral("the"));
        QCOMPARE(session.current().word, QStringLiteral("wrng"));
        session.ignoreAll();
        QCOMPARE(session.current().word, QStringLiteral("Zqxwv"));
        session.addToDictionary();
        QVERIFY(!session.atWord()); // later "teh" changed, "wrng" ignored, "Zqxwv" learnt
        QCOMPARE(session.text(), QStringLiteral("<p title=\"teh\">the wrng Zqxwv\nthe wrng Zqxwv.</p>"));

        QFile f(list);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The list holds one word per line and is already on disk while the engine that learnt the
        // word is still open.
        QCOMPARE(f.readAll(), QByteArray("Zqxwv\n"));
        auto later = SpellEngine::open(QStringLiteral("en_US"), kSystemFolders, list);
        QVERIFY(later->isCorrect(QStringLiteral("Zqxwv")));
        QVERIFY(!later->isCorrect(QStringLiteral("Zqxwvv")));
    }

    // Enter or a double-click answers the word on show once: the next word waits for the user.
    void keyboardAndMouseChangeOneWordAtATime_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter in Change To") << "changeTo";
        QTest::newRow("Enter in Suggestions") << "listEnter";
        QTest::newRow("double-click on a suggestion") << "listDoubleClick";
    }
    void keyboardAndMouseChangeOneWordAtATime()
    {
        QFETCH(QString, how);
        auto engine = SpellEngine::open(QStringLiteral("en_US"), kSystemFolders, personalListFile());
        QVERIFY(engine);
        SpellSession session(*engine, QStringLiteral("<p>teh wrng page</p>"));
        QVERIFY(session.next());
        SpellDialog dialog(session);
        // show() returns at once, unlike exec(), so the test sends the events itself and needs no
        // DialogDriver.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == QLatin1String("changeTo")) {
            control<QLineEdit>(dialog, "txtChangeTo")->setText(QStringLiteral("the"));
            QTest::keyClick(control<QLineEdit>(dialog, "txtChangeTo"), Qt::Key_Return);
        } else {
            // Looked up by its text, since its place in the list depends on the dictionary.
            const QList<QListWidgetItem *> the = control<QListWidget>(dialog, "lstSuggestions")->findItems(QStringLiteral("the"), Qt::MatchExactly);
            QCOMPARE(the.size(), 1);
            control<QListWidget>(dialog, "lstSuggestions")->setCurrentItem(the.first());
            control<QListWidget>(dialog, "lstSuggestions")->setFocus();
            if (how == QLatin1String("listEnter")) {
                QTest::keyClick(control<QListWidget>(dialog, "lstSuggestions"), Qt::Key_Return);
            } else {
                QWidget *viewport = control<QListWidget>(dialog, "lstSuggestions")->viewport();
                const QPoint at = control<QListWidget>(dialog, "lstSuggestions")->visualItemRect(the.first()).center();
                // A real double-click arrives as a first click followed by the double-click event.
                // Both go to the viewport, because visualItemRect() gives viewport coordinates.
                QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
            }
        }
        // If one key press were handled by both the field and a default button, wrng would be
        // answered as well and these comparisons would fail.
        QCOMPARE(session.text(), QStringLiteral("<p>the wrng page</p>"));
        QVERIFY(session.atWord());
        QCOMPARE(dialog.currentWord(), QStringLiteral("wrng"));
        QVERIFY(dialog.isVisible());
    }

    // A keyboard user who tabs to a button and presses Enter gets that button, not Change.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("nextWord"); // empty: the dialog has closed
        QTest::newRow("Ignore") << "cmdIgnore" << "wrng";
        QTest::newRow("Ignore All") << "cmdIgnoreAll" << "wrng";
        QTest::newRow("Cancel") << "cmdCancel" << "";
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, nextWord);
        auto engine = SpellEngine::open(QStringLiteral("en_US"), kSystemFolders, personalListFile());
        QVERIFY(engine);
        SpellSession session(*engine, QStringLiteral("<p>teh wrng teh</p>"));
        QVERIFY(session.next());
        SpellDialog dialog(session);
        dialog.show();
        // Waits for activation, not mere exposure, because keyboard focus takes effect in the
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *focused = dialog.findChild<QPushButton *>(button);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        // Change would have altered the first teh, so the unchanged text tells the focused button
        // from the default one.
        QCOMPARE(session.text(), QStringLiteral("<p>teh wrng teh</p>"));
        QCOMPARE(dialog.isVisible(), !nextWord.isEmpty());
        if (!nextWord.isEmpty())
            QCOMPARE(dialog.currentWord(), nextWord);
    }

    // Each line break, LF or CRLF, becomes one CR, and one more CR closes the text. A text that
    // already ends in a line break therefore ends in two.
    void componentHandsBackParagraphMarks()
    {
        QCOMPARE(SpellSession::asParagraphs(QStringLiteral("one\ntwo")), QStringLiteral("one\rtwo\r"));
        QCOMPARE(SpellSession::asParagraphs(QStringLiteral("one\r\ntwo\n")), QStringLiteral("one\rtwo\r\r"));
    }

    void selectionOfTwoMisspeltWordsIsReplacedAlone()
    {
        const QString page = QStringLiteral("<p class=\"x\">This is wrng and mispelt here.</p>\n<p>Keep teh rest.</p>\n");
        PageEditor *pad = pageWith(page);
        // The selection leaves out teh in the second paragraph; a check that went beyond it would
        // put teh into driver.extra.
        pad->select(page.indexOf(QStringLiteral("wrng")), QStringLiteral("wrng and mispelt").size());
        DialogDriver driver({{QStringLiteral("wrng"), QStringLiteral("cmdChange"), QStringLiteral("wrong")},
                             {QStringLiteral("mispelt"), QStringLiteral("cmdChange"), QStringLiteral("misspelt")}});
        m_main->runToolButton(13);
        QCOMPARE(driver.shown, (QStringList{"wrng", "mispelt"}));
        // No surrounding markup appears in the sentence, so the session was given the selected
        // text alone.
        QCOMPARE(driver.sentences.first(), QStringLiteral("wrng and mispelt"));
        QVERIFY(driver.extra.isEmpty());
        QCOMPARE(pad->text(), QString(page).replace(QStringLiteral("wrng and mispelt"), QStringLiteral("wrong and misspelt")));
        // The clipboard receives the whole original page even when just a selection is checked.
        QCOMPARE(QApplication::clipboard()->text(), page);
        QVERIFY(m_page->modified());
        expectOnlyCompleted();
    }

    void wholePageIsReplacedAndSelected()
    {
        const QString page = QStringLiteral("<html><body title=\"Thsi\">\n<h1>Thsi page</h1>\n\n<p>A tset of teh page.</p>\n</body></html>\n");
        PageEditor *pad = pageWith(page);
        // Caret and line label start away from the top, so the comparisons below show that the
        // command itself moved the one and updated the other.
        pad->setSelStart(10);
        m_main->lineLabel()->setText(QStringLiteral("Current Line No: 4"));
        DialogDriver driver({{QStringLiteral("Thsi"), QStringLiteral("cmdChange"), QStringLiteral("This")},
                             {QStringLiteral("tset"), QStringLiteral("cmdIgnore")},
                             {QStringLiteral("teh"), QStringLiteral("cmdChange")}}); // first suggestion
        m_main->serviceCommands()->spellCheck();
        QVERIFY(driver.extra.isEmpty());
        QCOMPARE(driver.shown, (QStringList{"Thsi", "tset", "teh"}));
        const QString expected = QStringLiteral("<html><body title=\"Thsi\">\n<h1>This page</h1>\n\n<p>A tset of the page.</p>\n</body></html>\n");
        QCOMPARE(pad->text(), expected);
        QCOMPARE(pad->selStart(), 0);
        QCOMPARE(pad->selLength(), int(expected.size()));
        QCOMPARE(m_main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
        QCOMPARE(QApplication::clipboard()->text(), page);
        expectOnlyCompleted();
    }

    void changeAllAndIgnoreAllCoverLaterWords()
    {
        // Two answers settle all five misspelt words: three teh become the, and both wrng stay.
        PageEditor *pad = pageWith(QStringLiteral("teh wrng teh\nwrng teh"));
        DialogDriver driver({{QStringLiteral("teh"), QStringLiteral("cmdChangeAll"), QStringLiteral("the")},
                             {QStringLiteral("wrng"), QStringLiteral("cmdIgnoreAll")}});
        m_main->serviceCommands()->spellCheck();
        QVERIFY(driver.extra.isEmpty());
        QCOMPARE(pad->text(), QStringLiteral("the wrng the\nwrng the"));
    }

    void cancelKeepsTheChangesMadeSoFar()
    {
        const QString page = QStringLiteral("teh one\nwrng two");
        PageEditor *pad = pageWith(page);
        DialogDriver driver({{QStringLiteral("teh"), QStringLiteral("cmdChange"), QStringLiteral("the")},
                             {QStringLiteral("wrng"), QStringLiteral("cmdCancel")}});
        // Cancel stops the walk without undoing the first change, and the command still reports
        // completion.
        m_main->serviceCommands()->spellCheck();
        QCOMPARE(driver.shown, (QStringList{"teh", "wrng"}));
        QCOMPARE(pad->text(), QStringLiteral("the one\nwrng two"));
        QCOMPARE(QApplication::clipboard()->text(), page);
        expectOnlyCompleted();
    }

    void addedWordIsKnownNextTime()
    {
        PageEditor *pad = pageWith(QStringLiteral("Pelmoraish words"));
        {
            // The block destroys this driver before the second one exists; otherwise both timers
            // would poll and the old driver could cancel a dialog the new one should record.
            DialogDriver driver({{QStringLiteral("Pelmoraish"), QStringLiteral("cmdAdd")}});
            m_main->serviceCommands()->spellCheck();
            QCOMPARE(driver.shown, QStringList{"Pelmoraish"});
        }
        // The first run left its own completion message, and expectOnlyCompleted() accepts exactly
        // one.
        scriptedPrompter().clear();
        pad = pageWith(QStringLiteral("Pelmoraish words"));
        DialogDriver driver({});
        m_main->serviceCommands()->spellCheck();
        QVERIFY(driver.extra.isEmpty()); // no dialog at all
        QCOMPARE(pad->text(), QStringLiteral("Pelmoraish words"));
        expectOnlyCompleted();
    }

    void noDictionaryIsAFailureToStart()
    {
        PageEditor *pad = pageWith(QStringLiteral("teh page"));
        QTemporaryDir empty(testRootFolder() + QStringLiteral("/nodict-XXXXXX"));
        // Set after pageWith(), which creates a new window and with it the component to configure.
        static_cast<SpellComponent &>(m_main->serviceCommands()->spellChecker()).dictionaryFolders = {empty.path()};
        m_main->serviceCommands()->spellCheck();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QCOMPARE(scriptedPrompter().calls.first().title, QStringLiteral("Pelmora"));
        QCOMPARE(scriptedPrompter().calls.first().text, QStringLiteral("Could not Load Microsoft Word!"));
        QCOMPARE(scriptedPrompter().calls.first().icon, MsgIcon::None);
        QVERIFY(scriptedPrompter().calls.first().detail.contains(empty.path()));
        QCOMPARE(pad->text(), QStringLiteral("teh page"));
        QVERIFY(!m_page->modified());
        // The marker from init() is still there: a check that cannot start copies nothing, unlike
        // one that is cancelled midway.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void emptyPageOrNoPage()
    {
        PageEditor *pad = pageWith(QString());
        // An empty page ends the command silently, without even the completion message.
        m_main->serviceCommands()->spellCheck();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QCOMPARE(pad->text(), QString());

        m_page->setModified(false);
        // Leaves the window open with no active page, a case the command does report to the user.
        delete m_page;
        m_page = nullptr;
        QVERIFY(!m_main->workspace().activePage());
        m_main->serviceCommands()->spellCheck();
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<QPair<QString, QString>>{{"Pelmora", "Spell check  failed.\r\nIf problem persists, please contact Pelmora Support."}}));
    }
};

// Supplies main(). The .moc include below is needed because the Q_OBJECT class is defined in a
// .cpp file.
PELMORA_TEST_MAIN(SpellCheckTest)
#include "tst_spellcheck.moc"
