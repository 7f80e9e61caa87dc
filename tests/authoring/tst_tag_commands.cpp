/*
 * Drives the Tags and Scripts menus and picture drops through a real program window, then compares
 * the page's text, caret, selection and modified flag with what is expected. Each test gets a
 * freshly opened window from init(), sets up the page with prepare(), triggers an action or sends
 * a drop, and reads the results. Dialogs go to a scripted prompter: its answers have to be set
 * before the action runs, and its recorded calls show afterwards what the user would have seen.
 * Inserted texts come from the same catalogue functions that the menus use, so the tests here are
 * about how a text is inserted, not about its wording.
 */
#include "ImageFixtures.h"
#include "PageFixture.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/common/Clock.h"
#include "core/authoring/TagCatalogue.h"
#include "authoring/TagCommands.h"
#include "core/authoring/ScriptSnippets.h"
#include "core/authoring/TypingHelp.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

#include <sys/stat.h>

using TagCatalogue::TagList;
// The optional is the column type for the answers in fontSizePrompt, where a missing value has to
// differ from an empty string; addColumn and QFETCH find it through this registration.
Q_DECLARE_METATYPE(TagCatalogue::TagList)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The caption as the menu shows it: "&&" is one "&", a single "&" marks a mnemonic.
QString visibleCaption(const QAction *a)
{
    // Worked example: "A && &B" becomes "A & B". The pair adds one "&" and the extra ++i skips its
    // second half; the single "&" before B is dropped, as a lone one at the end would be.
    const QString t = a->text();
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('&')) {
            if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += t.at(i);
    }
    return out;
}

// Separators become "-", so that one list comparison checks captions, order and grouping together.
QStringList captions(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : visibleCaption(a));
    return out;
}

// Catalogue texts end their lines with CR LF while the page reports LF, so expected texts and
// caret offsets go through here first. The argument is a copy, so the caller's string keeps its
// line ends.
QString lf(QString s)
{
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Stands in for the running clock so that the inserted date is known in advance; now() gives the
// same moment however often it is asked.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};

// Both the menu test and the insertion test loop over this list, so a new TagList value has to be
// added here to be covered by them.
const QList<TagList> allLists = {TagList::Basic, TagList::BodyInc, TagList::Mod,  TagList::Font,  TagList::Rule,
                                 TagList::Align, TagList::Table,   TagList::FSet, TagList::Frame, TagList::Form,
                                 TagList::Input, TagList::Ls,      TagList::Ol,   TagList::SpecialChar};

} // namespace

// The private base supplies open(), close() and the window objects that the tests use. QObject has
// to stay the first base class, because moc requires it.
class TagCommandsTest : public QObject, private PageFixture
{
    Q_OBJECT

    // A page holding text, marked unmodified, with the given selection.
    void prepare(const QString &text, int selStart = 0, int selLength = 0)
    {
        // The text goes in before the selection, whose offsets refer to it. The flag is cleared
        // last, so that a modified page afterwards is the work of the action under test.
        pad->setText(text);
        pad->select(selStart, selLength);
        page->setModified(false);
    }

    // Through the control's own drag and drop events, as a file manager's drop arrives;
    // what the source is told: the action when the drop was accepted, IgnoreAction otherwise.
    Qt::DropAction drop(QMimeData *data, Qt::DropActions offered = Qt::CopyAction,
                        Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // Enter, move and drop are sent in the order in which Qt delivers them during a real drag,
        // because a target may decide on acceptance in the earlier steps. sendEvent returns after
        // the event is handled, so events on the stack are enough.
        QDragEnterEvent enter(QPoint(5, 5), offered, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(pad->viewport(), &enter);
        QDragMoveEvent move(QPoint(5, 5), offered, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(pad->viewport(), &move);
        QDropEvent event(QPointF(5, 5), offered, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(pad->viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    // All paths travel in one QMimeData, as when several files are selected and dragged together;
    // the page sees a single drop.
    void dropFiles(const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        drop(&data);
    }

    // The source is "images/" plus the bare file name. The chained arg() calls also look at text
    // already filled in, so name must not contain %2 or %3.
    static QString imgTag(const QString &name, int w, int h)
    {
        return QStringLiteral("<img src=\"images/%1\" width=\"%2\" height=\"%3\" border=\"0\">").arg(name).arg(w).arg(h);
    }

private slots:
    // Qt Test runs this before each test and again before each data row. The clipboard is shared
    // by all of them, and refusedFiles relies on finding it empty.
    void init()
    {
        QVERIFY(open());
        QApplication::clipboard()->clear();
    }
    // Runs after a failed test as well, so the next init() starts with the window closed.
    void cleanup()
    {
        close();
    }

    void tagsMenuInOrderWithoutShortcuts()
    {
        // The menu's own entries, then today's HTML after a separator.
        QCOMPARE(captions(main->menu(QStringLiteral("mnuTags"))),
                 (QStringList{"Basic", "Body Includes", "Text Modifiers", "Font Tags", "-", "Image", "Anchor", "Rule",
                              "Alignment", "-", "Table", "-", "FrameSet", "Frame", "-", "Form", "Input", "-", "List",
                              "Ordered List", "Definition List", "-", "Special Characters", "-", "Date", "-", "HTML5", "-",
                              "Check Page"}));
        // The object names are part of what is checked, odd capitals included: other tests here
        // find actions by name through findChild.
        TagCommands *tc = main->tagCommands();
        QCOMPARE(tc->imageAction->objectName(), QStringLiteral("mnuTagsImg"));
        QCOMPARE(tc->anchorAction->objectName(), QStringLiteral("mnuTagsHref"));
        QCOMPARE(tc->definitionListAction->objectName(), QStringLiteral("mnutagsDLs"));
        QCOMPARE(tc->dateAction->objectName(), QStringLiteral("mnuTagsDate"));
        // findChildren searches recursively, so actions owned by submenus are checked as well.
        for (const QAction *a : main->menu(QStringLiteral("mnuTags"))->findChildren<QAction *>())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));

        // Each array sits in its submenu, item i named after the array, captions as they are shown.
        QCOMPARE(captions(main->findChild<QMenu *>(QStringLiteral("mnuTagsSpecial"))),
                 (QStringList{"quote", "space", "less than", "greater than", "amperstand", "copyright", "trademark"}));
        QCOMPARE(captions(main->findChild<QMenu *>(QStringLiteral("mnuTagsForm"))),
                 (QStringList{"Use GET", "Use POST", "-", "TextArea", "-", "Select", "_w/Multiple"}));
        QCOMPARE(captions(main->findChild<QMenu *>(QStringLiteral("mnuTagsFont"))),
                 (QStringList{"Plain <FONT>", "_w/Size", "_w/Color", "_w/Face", "_w/All"}));
        // The menus have to mirror the catalogue item by item, because an action's position is
        // also the index used to look up its text.
        for (TagList list : allLists) {
            const QList<TagCatalogue::TagItem> items = TagCatalogue::items(list);
            const QList<QAction *> actions = tc->tagItems(list);
            QCOMPARE(actions.size(), items.size());
            for (int i = 0; i < items.size(); ++i) {
                // The name is the list's own name plus the position, as in mnuTagsModList_0 for
                // the first text modifier.
                QCOMPARE(actions.at(i)->objectName(), TagCatalogue::listName(list) + QStringLiteral("_%1").arg(i));
                // The catalogue marks a separator by an empty caption, so a separator action is
                // compared as an empty string.
                QCOMPARE(actions.at(i)->isSeparator() ? QString() : visibleCaption(actions.at(i)), items.at(i).caption);
            }
        }
    }

    void scriptsMenuInOrder()
    {
        QCOMPARE(captions(main->menu(QStringLiteral("mnuScripts"))), (QStringList{"Script Tags", "Drop Menus"}));
        TagCommands *tc = main->tagCommands();
        QCOMPARE(captions(main->findChild<QMenu *>(QStringLiteral("mnuScriptsTags"))),
                 (QStringList{"JavaScript", "VB Script", "Style", "Applet", "Object", "Embed"}));
        QCOMPARE(captions(main->findChild<QMenu *>(QStringLiteral("mnuScriptsDrops"))),
                 (QStringList{"w/Redirect", "above w/ GO button", "w/ New Window Option", "Dynamic Duel-Combo"}));
        // The position in scriptTagActions is also the index passed to scriptTagText, so the order
        // here decides which text an item inserts.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(tc->scriptTagActions.at(i)->objectName(), QStringLiteral("mnuScriptTags_%1").arg(i));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(tc->dropMenuActions.at(i)->objectName(), QStringLiteral("mnuScriptDrops_%1").arg(i));
    }

    // Each item inserts its own entry's text (the texts themselves are checked against
    // the catalogue's tables in the catalogue's test).
    void everyItemInsertsItsEntry()
    {
        TagCommands *tc = main->tagCommands();
        // A failed QCOMPARE inside the lambda returns from the lambda alone, so one wrong entry
        // does not keep the others from being tried.
        auto check = [&](QAction *a, const QString &expected) {
            // The caret stands between the two brackets, so text that lands in the wrong place or
            // swallows a neighbour shows up in the comparison.
            prepare(QStringLiteral("[]"), 1);
            a->trigger();
            QCOMPARE(pad->text(), QStringLiteral("[") + lf(expected) + QStringLiteral("]"));
            // A pair of tags leaves the caret between the two; any other entry after itself.
            const auto pair = TypingHelp::splitTagPair(expected);
            // For <b></b> the opening part has 3 characters, so the caret ends at 1 + 3 = 4.
            // Lengths are taken after lf(), since a CR LF counts as two characters in the
            // catalogue but as one in the page.
            QCOMPARE(pad->selStart(), 1 + int(lf(pair ? pair->open : expected).size()));
            // Some entries have an empty text; triggering them must leave the page unmodified.
            QCOMPARE(page->modified(), !expected.isEmpty());
        };
        for (TagList list : allLists) {
            const QList<QAction *> actions = tc->tagItems(list);
            for (int i = 0; i < actions.size(); ++i) {
                // Separators insert nothing, and the font size item asks a question first;
                // fontSizePrompt tests that one.
                if (actions.at(i)->isSeparator() || (list == TagList::Font && i == TagCatalogue::fontSizeIndex))
                    continue;
                check(actions.at(i), TagCatalogue::text(list, i));
            }
        }
        check(tc->imageAction, TagCatalogue::imageTag());
        check(tc->anchorAction, TagCatalogue::anchorTag());
        check(tc->definitionListAction, TagCatalogue::definitionListTag());
        for (int i = 0; i < 6; ++i)
            check(tc->scriptTagActions.at(i), ScriptSnippets::scriptTagText(i));
        for (int i = 0; i < 4; ++i)
            check(tc->dropMenuActions.at(i), ScriptSnippets::dropMenuScript(ScriptSnippets::dropMenuKind(i)));
        // None of the items tried here may open a dialog.
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void insertionRule_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        // The caret lands after the wrapped word: 4 before it, then 3 + 4 + 4 for <b>, word and
        // </b>, which makes 15.
        QTest::newRow("bold wraps the selected word, caret after the closing tag")
            << "mnuTagsModList_0" << "one word two" << 4 << 4 << "one <b>word</b> two" << 15;
        QTest::newRow("bold at the caret, caret between the pair")
            << "mnuTagsModList_0" << "one  two" << 4 << 0 << "one <b></b> two" << 7;
        // The caret stands on the empty line: <HTML> has 6 characters and the line break 1.
        QTest::newRow("html at the caret, caret on the line between")
            << "mnuTagsBasicList_0" << "" << 0 << 0 << "<HTML>\n\n</HTML>" << 7;
        QTest::newRow("html around a selection")
            << "mnuTagsBasicList_0" << "<p>x</p>" << 0 << 8 << "<HTML>\n<p>x</p>\n</HTML>" << 23;
        // 2 characters before the table, 16 for the opening tags and their line break, 1 for the b
        // and 20 for the closing part give 39.
        QTest::newRow("nested table around a selection")
            << "mnutagsTableList_0" << "a b c" << 2 << 1 << "a <TABLE><TR><TD>\nb\n</TD></TR>\n</TABLE> c" << 39;
        QTest::newRow("anchor wraps") << "mnuTagsHref" << "see here" << 4 << 4 << "see <A HREF=\"\">here</A>" << 23;
        // A text that is no tag pair has nowhere to put the selection, so it replaces it: "word"
        // is gone and the caret stands after <HR>, at 4 + 4 = 8.
        QTest::newRow("rule replaces the selection") << "mnuTagsRuleList_0" << "one word two" << 4 << 4
                                                     << "one <HR> two" << 8;
        QTest::newRow("entity replaces the selection") << "mnuTagsSpecialChar_1" << "a-b" << 1 << 1 << "a&nbsp;b" << 7;
        // Although it begins and ends with a tag, the skeleton is not treated as a pair: the caret
        // goes to its end, 1 + 54 = 55.
        QTest::newRow("javascript: five lines, caret after the script")
            << "mnuScriptTags_0" << "x" << 1 << 0 << "x<SCRIPT LANGUAGE=\"JavaScript\">\n<!--//\n\n//-->\n</SCRIPT>" << 55;
        // Entries with an empty text must not act as a replacement, which would delete the
        // selected words.
        QTest::newRow("applet changes nothing, selection kept")
            << "mnuScriptTags_3" << "keep me" << 0 << 4 << "keep me" << 0;
        QTest::newRow("object changes nothing") << "mnuScriptTags_4" << "keep me" << 2 << 3 << "keep me" << 2;
        QTest::newRow("embed changes nothing") << "mnuScriptTags_5" << "keep me" << 5 << 0 << "keep me" << 5;
    }
    void insertionRule()
    {
        QFETCH(QString, item);
        QFETCH(QString, before);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, after);
        QFETCH(int, caret);
        prepare(before, selStart, selLength);
        QAction *a = main->findChild<QAction *>(item);
        QVERIFY(a);
        a->trigger();
        QCOMPARE(pad->text(), after);
        QCOMPARE(pad->selStart(), caret);
        const bool changed = after != before;
        // After a change nothing stays selected; without one the old selection has to survive,
        // caret included.
        QCOMPARE(pad->selLength(), changed ? 0 : selLength);
        QCOMPARE(page->modified(), changed);
        // One step: Undo gives back the text as it was.
        if (changed) {
            // A single undo has to bring back both the selected text and the state before the
            // tags, so the insertion has to be one edit, not a deletion followed by an insertion.
            pad->undo();
            QCOMPARE(pad->text(), before);
        }
    }

    void dropMenusLineCounts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("emptyLines");
        QTest::newRow("w/Redirect") << 0 << 6 << QList<int>{};
        QTest::newRow("above w/ GO button") << 1 << 9 << QList<int>{};
        QTest::newRow("w/ New Window Option") << 2 << 19 << QList<int>{};
        // Empty lines are listed by number, counted from 1, so a blank line that moves is noticed
        // even when the total stays 47.
        QTest::newRow("Dynamic Duel-Combo") << 3 << 47 << QList<int>{13, 23, 27, 32};
    }
    void dropMenusLineCounts()
    {
        QFETCH(int, index);
        QFETCH(int, lines);
        QFETCH(QList<int>, emptyLines);
        // The page starts empty, so its line count is that of the script alone.
        prepare(QString());
        main->tagCommands()->dropMenuActions.at(index)->trigger();
        QCOMPARE(pad->lineCount(), lines);
        QList<int> empty;
        for (int line = 0; line < pad->lineCount(); ++line)
            if (pad->getLine(line).isEmpty())
                empty << line + 1;
        QCOMPARE(empty, emptyLines);
        // Drop menus are inserted whole, with the caret after the last character and not between
        // an opening and a closing tag.
        QCOMPARE(pad->selStart(), pad->textLength());
    }

    void fontSizePrompt_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("refused");
        QTest::newRow("3") << std::optional<QString>(QStringLiteral("3")) << "<FONT size=3></FONT>" << false;
        QTest::newRow("12 as typed") << std::optional<QString>(QStringLiteral("12")) << "<FONT size=12></FONT>" << false;
        QTest::newRow("8") << std::optional<QString>(QStringLiteral("8")) << "" << true;
        QTest::newRow("0") << std::optional<QString>(QStringLiteral("0")) << "" << true;
        QTest::newRow("leading blank") << std::optional<QString>(QStringLiteral(" 3")) << "" << true;
        // An empty answer and a cancelled dialog are different values, a string without characters
        // and no string at all, yet both have to end quietly, without the out-of-range message.
        QTest::newRow("empty") << std::optional<QString>(QString()) << "" << false;
        QTest::newRow("cancelled") << std::optional<QString>() << "" << false;
    }
    void fontSizePrompt()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, inserted);
        QFETCH(bool, refused);
        prepare(QStringLiteral("a word b"), 2, 4);
        // The answer is in place before the trigger, because the prompt is asked and answered
        // while trigger() is still running.
        scriptedPrompter().inputAnswers = {answer};
        // Item 1 of the Font list is "_w/Size", the one that everyItemInsertsItsEntry leaves out.
        main->tagCommands()->tagItems(TagList::Font).at(1)->trigger();

        const QList<ScriptedPrompter::Call> calls = scriptedPrompter().calls;
        // A refused size gives two calls, the question and then the message. The question is not
        // asked again.
        QCOMPARE(calls.size(), refused ? 2 : 1);
        QCOMPARE(calls.at(0).kind, ScriptedPrompter::Call::Input);
        QCOMPARE(calls.at(0).input.title, QStringLiteral("Font Size"));
        QCOMPARE(calls.at(0).input.prompt, QStringLiteral("Type in  number below between 1 and 7."));
        QCOMPARE(calls.at(0).input.defaultText, QString());
        if (refused) {
            QCOMPARE(calls.at(1).kind, ScriptedPrompter::Call::Message);
            QCOMPARE(calls.at(1).title, QStringLiteral("Size out of range..."));
            QCOMPARE(calls.at(1).text,
                     QStringLiteral("You will have to try again.\nRemember to enter a number between 1 and 7."));
            QCOMPARE(calls.at(1).buttons, MsgButtons::Ok);
            QCOMPARE(calls.at(1).icon, MsgIcon::Information);
        }
        // Without a tag the page must be as it was, the selected word included, so the user can
        // try again at once.
        if (inserted.isEmpty()) {
            QCOMPARE(pad->text(), QStringLiteral("a word b"));
            QCOMPARE(pad->selText(), QStringLiteral("word"));
            QVERIFY(!page->modified());
        } else {
            // The tag pair goes around the selected word.
            const auto pair = TypingHelp::splitTagPair(inserted);
            // Checked before pair is dereferenced below, as a text that cannot be split gives no
            // value.
            QVERIFY(pair);
            // For the answer 3 the result is "a <FONT size=3>word</FONT> b".
            QCOMPARE(pad->text(), QStringLiteral("a ") + pair->open + QStringLiteral("word") + pair->close
                                      + QStringLiteral(" b"));
            QVERIFY(page->modified());
        }
    }

    void dateOnTheFourthHasTwoDigitDay()
    {
        // A default-constructed QLocale takes over the current default, so this keeps the setting
        // to be restored below.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        FixedClock clock(QDateTime(QDate(1999, 9, 4), QTime(8, 30)));
        const Services &real = testServices();
        // Opens the window again, after init(), with the same services except for the clock, which
        // now stands at 4 September 1999.
        QVERIFY(open(Services{real.prompter, real.settings, clock, real.browser, real.transfers, real.keyring, real.sites, real.store}));
        prepare(QStringLiteral("Updated: "), 9);
        main->tagCommands()->dateAction->trigger();
        // The default locale belongs to the whole process. It is restored before the comparisons,
        // because a failing QCOMPARE returns at once and would leave later tests with English
        // month names.
        QLocale::setDefault(saved);
        QCOMPARE(pad->text(), QStringLiteral("Updated: September 04, 1999"));
        QCOMPARE(pad->selStart(), pad->textLength());
    }

    void tagsMenuPopsUpInThePage_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("call") << 0;
        QTest::newRow("right button") << 1;
        QTest::newRow("Ctrl+T") << 2;
        QTest::newRow("Ctrl+Alt+T") << 3;
    }
    void tagsMenuPopsUpInThePage()
    {
        QFETCH(int, how);
        main->show();
        // Key presses and popups need a window that is really on screen, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        pad->setFocus();
        const QString before = pad->text();
        // Shows that the menu is closed at the start, so that its appearing below is the effect of
        // the chosen way of calling it.
        QVERIFY(!main->menu(QStringLiteral("mnuTags"))->isVisible());
        switch (how) {
        case 0: main->tagCommands()->popupTags(main->mapToGlobal(QPoint(40, 40))); break;
        // A text control built on a scroll area gets mouse events in its viewport and key events
        // in the widget itself, hence the different targets in these cases.
        case 1: QTest::mouseClick(pad->viewport(), Qt::RightButton, {}, QPoint(10, 10)); break;
        case 2: QTest::keyClick(pad->widget(), Qt::Key_T, Qt::ControlModifier); break;
        case 3: QTest::keyClick(pad->widget(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier); break;
        }
        // The menu may open only after further events have been handled, so the check is repeated
        // until it succeeds or times out.
        QTRY_VERIFY(main->menu(QStringLiteral("mnuTags"))->isVisible());
        // The menu-bar menu itself has to open as a popup window of its own, not as a widget
        // embedded in the page.
        QVERIFY(main->menu(QStringLiteral("mnuTags"))->isWindow());
        // Closed by hand, so that an open popup does not hold on to the input while the window is
        // being closed.
        main->menu(QStringLiteral("mnuTags"))->hide();
        // The keys are consumed: nothing reaches the text.
        QCOMPARE(pad->text(), before);
    }

    void droppedPictureBecomesImageTag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Width and height differ in each row, so exchanged values would be noticed.
        QTest::newRow("gif") << "logo.gif" << gif(640, 480) << 640 << 480;
        QTest::newRow("baseline jpeg") << "photo.jpg" << jpeg(320, 200) << 320 << 200;
        QTest::newRow("progressive jpeg") << "prog.jpeg" << jpeg(120, 90, true) << 120 << 90;
        // The extension in capitals has to reach the tag unchanged, since file names can be
        // case-sensitive where the page is served.
        QTest::newRow("exif jpeg") << "camera.JPG" << exifJpeg(300, 200) << 300 << 200;
        QTest::newRow("png") << "icon.png" << encoded(picture(33, 17), "png") << 33 << 17;
    }
    void droppedPictureBecomesImageTag()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, width);
        QFETCH(int, height);
        // The picture lies in a folder called pics, yet the tag has to say images/: just the file
        // name is taken from the path.
        const QString path = writeFixture(QStringLiteral("pics/") + name, content);
        // The selection covers OLD, characters 3 to 5, which the tag has to replace.
        prepare(QStringLiteral("<p>OLD</p>"), 3, 3);
        dropFiles({path});
        const QString tag = imgTag(name, width, height);
        QCOMPARE(pad->text(), QStringLiteral("<p>") + tag + QStringLiteral("</p>"));
        // The caret ends right after the tag: 3 characters for <p> plus the tag's length.
        QCOMPARE(pad->selStart(), 3 + int(tag.size()));
        QVERIFY(page->modified());
        QCOMPARE(QApplication::clipboard()->text(), tag);
        // arg() applies to the literal alone, not to the joined text, so a percent sign in the
        // file name would stay as it is.
        QCOMPARE(main->statusLabel()->text(), name + QStringLiteral("    %1 bytes").arg(content.size()));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void twoFilesDroppedTogetherGiveTwoTags()
    {
        const QString a = writeFixture(QStringLiteral("logo.gif"), gif(640, 480));
        const QString b = writeFixture(QStringLiteral("bar.gif"), gif(12, 3));
        prepare(QString());
        dropFiles({a, b});
        const QString last = imgTag(QStringLiteral("bar.gif"), 12, 3);
        // The tags follow one another in drop order with nothing between them, so each insertion
        // has to leave the caret behind its own tag.
        QCOMPARE(pad->text(), imgTag(QStringLiteral("logo.gif"), 640, 480) + last);
        // The clipboard and the status line have room for one picture, and the last one dropped
        // wins.
        QCOMPARE(QApplication::clipboard()->text(), last);
        QCOMPARE(main->statusLabel()->text(), QStringLiteral("bar.gif    %1 bytes").arg(gif(12, 3).size()));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString bitmap = QStringLiteral("File read as a BitMap. Try a GIF or a JPEG.");
        const QString unknown = QStringLiteral("Unknown or unrecognized file type...");
        QTest::newRow("bitmap") << "pic.bmp" << encoded(picture(8, 8), "bmp") << bitmap;
        QTest::newRow("text") << "notes.txt" << QByteArray("hello\r\n") << unknown;
        // The first 6 bytes of a good GIF are exchanged for the same signature with small letters:
        // signatures are compared with regard to case, and the .gif extension does not help.
        QTest::newRow("gif in lower case") << "odd.gif" << QByteArray("gif89a").append(gif(4, 4).mid(6)) << unknown;
        QTest::newRow("jpeg without frame header") << "cut.jpg" << jpeg(64, 64).left(100) << unknown;
        // The length 15 is given because the data contains a zero byte, at which a plain C string
        // would end. The bytes start with BM, yet the expected message is the one for unknown
        // types, so JFIF outweighs the bitmap mark.
        QTest::newRow("bitmap holding JFIF, without frame") << "odd.bmp" << QByteArray("BM....JFIF\0....", 15) << unknown;
        // 12 bytes hold the 8-byte PNG signature and the length of the first chunk, but not its
        // type or the size of the picture.
        QTest::newRow("png without header chunk") << "cut.png" << encoded(picture(5, 5), "png").left(12) << unknown;
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = writeFixture(name, content);
        prepare(QStringLiteral("abc"), 1, 1);
        // A known text in the status line shows whether a refused file overwrites it.
        main->statusLabel()->setText(QStringLiteral("before"));
        dropFiles({path});
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call call = scriptedPrompter().calls.first();
        QCOMPARE(call.title, QStringLiteral("Pelmora...OLE Note."));
        QCOMPARE(call.text, message);
        QCOMPARE(call.buttons, MsgButtons::Ok);
        QCOMPARE(call.icon, MsgIcon::None);
        QCOMPARE(pad->text(), QStringLiteral("abc"));
        QVERIFY(!page->modified());
        QCOMPARE(main->statusLabel()->text(), QStringLiteral("before"));
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    // Reading a pipe waits for a writer that never comes: anything but a regular file is
    // an unknown type, at once.
    void droppedPipeIsAnUnknownType()
    {
        const QString fifo = testRootFolder() + QStringLiteral("/pipe.gif");
        // Created with the name of a GIF, so that neither the name nor the extension can be the
        // reason for the refusal. encodeName turns the path into the form that the system call
        // expects.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        prepare(QStringLiteral("abc"), 1, 1);
        dropFiles({fifo});
        QCOMPARE(scriptedPrompter().messageTexts(), QStringList{QStringLiteral("Unknown or unrecognized file type...")});
        QCOMPARE(pad->text(), QStringLiteral("abc"));
        QFile::remove(fifo);
    }

    void refusedFileDoesNotStopTheNext()
    {
        const QString bmp = writeFixture(QStringLiteral("a.bmp"), encoded(picture(8, 8), "bmp"));
        // This path is not written to disk, so it stands for a file that vanished between the drag
        // and the drop.
        const QString missing = testRootFolder() + QStringLiteral("/gone.gif");
        const QString good = writeFixture(QStringLiteral("b.gif"), gif(7, 9));
        prepare(QString());
        dropFiles({bmp, missing, good});
        // Each refused file has its own message, in drop order, and the picture after them is
        // still inserted.
        QCOMPARE(scriptedPrompter().messageTexts(),
                 (QStringList{"File read as a BitMap. Try a GIF or a JPEG.", "Unknown or unrecognized file type..."}));
        QCOMPARE(pad->text(), imgTag(QStringLiteral("b.gif"), 7, 9));
    }

    // A source told Move deletes what it gave: another page's selected text, or the file
    // itself after a Shift-drag from a file manager.
    void dropsOnlyEverCopy_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<Qt::DropAction>("told");
        QTest::newRow("shift-dragged picture: copy") << true << Qt::CopyAction;
        // Here the drop itself is refused, so a source that would delete its text on a move is
        // told that nothing was taken.
        QTest::newRow("text from another page: ignored") << false << Qt::IgnoreAction;
    }
    void dropsOnlyEverCopy()
    {
        QFETCH(bool, picture);
        QFETCH(Qt::DropAction, told);
        prepare(QString());
        QMimeData data;
        if (picture)
            data.setUrls({QUrl::fromLocalFile(writeFixture(QStringLiteral("logo.gif"), gif(4, 4)))});
        else
            data.setText(QStringLiteral("selected words"));
        // The source offers both actions and Shift asks for a move, so the answer depends on the
        // page and not on what is possible.
        QCOMPARE(drop(&data, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier), told);
        QCOMPARE(pad->text().isEmpty(), !picture);
    }

    void dropWithoutFilesIsUnknownObject_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("text from another program") << 0;
        QTest::newRow("web link") << 1;
        QTest::newRow("nothing") << 2;
    }
    void dropWithoutFilesIsUnknownObject()
    {
        QFETCH(int, kind);
        prepare(QStringLiteral("abc"), 1, 1);
        QMimeData data;
        if (kind == 0)
            data.setText(QStringLiteral("dragged words"));
        // A link with a web address is a URL but no local file, so it counts as a drop without
        // files even though its path ends in .gif.
        if (kind == 1)
            data.setUrls({QUrl(QStringLiteral("https://example.com/logo.gif"))});
        drop(&data);
        // Enter, move and drop all reach the page, yet the message may appear just once.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call call = scriptedPrompter().calls.first();
        QCOMPARE(call.title, QStringLiteral("Pelmora"));
        QCOMPARE(call.text, QStringLiteral("Unknown Object"));
        QCOMPARE(call.buttons, MsgButtons::Ok);
        QCOMPARE(call.icon, MsgIcon::None);
        QCOMPARE(pad->text(), QStringLiteral("abc"));
        QVERIFY(!page->modified());
    }
};

// As this class lives in a .cpp file too, its moc output follows the class and the main function.
PELMORA_TEST_MAIN(TagCommandsTest)
#include "tst_tag_commands.moc"
