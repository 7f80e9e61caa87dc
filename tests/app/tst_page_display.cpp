/*
 * Runs the program's main window with real page files and synthetic keys and checks what a page
 * shows: style names, colours, folds, margins, status labels, completion lists and menu actions.
 * Before each test row the stored display options are removed and a new ProgramWindow is built;
 * openFile() and newPage() then put a page in it, unmodified and painted once. Styling and several
 * labels catch up in the event loop, so tests either force styling with styleAll() or wait with
 * the QTRY macros. The test settings are shared and outlive the window, which is how stored
 * options are checked.
 */
#include "app/ProgramWindow.h"
#include "authoring/FindReplaceCommands.h"
#include "core/common/Services.h"
#include "core/files/DisplayOptions.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "files/TemplateCommands.h"
#include "core/authoring/TagCatalogue.h"
#include "shell/PageEditor.h"
#include "shell/PageFiles.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include <memory>
#include <sys/resource.h>

namespace {
// The process's address space now, in bytes (0 when it cannot be told).
rlim_t addressSpaceNow()
{
    // Reads the VmSize line that Linux keeps for the running process. mid(7) drops the label, and
    // the first word left is a count of kilobytes: "VmSize: 123456 kB" gives 123456 * 1024 =
    // 126418944. pageWithoutRoomIsNotOpenedInPart() fails on 0 instead of setting a limit from it.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

// A caption as shown: the access key's "&" left out, "&&" shown as "&".
QString shown(const QString &caption)
{
    // The doubled signs are parked as character 1 first, or removing the single "&" would take
    // them too: "&Find && Replace" ends as "Find & Replace".
    QString t = caption;
    return t.replace(QLatin1String("&&"), QString(QChar(1))).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
}
} // namespace

// The page as shown: colouring by type with the engine's lexers, the display aids of the
// Options menu, the status line following the caret, and the typing help.
class PageDisplayTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;

    // Returns null as soon as writing, loading or showing fails, so callers check the pointer
    // before using it. The modified mark is cleared after the load, so a test that finds it set
    // knows something later did it.
    PageWindow *openFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = testRootFolder() + QLatin1Char('/') + name;
        if (!writeFileBytes(path, bytes))
            return nullptr;
        PageWindow *page = main->workspace().addPage();
        if (!PageFiles::load(*page, path))
            return nullptr;
        page->setFilePath(path);
        page->show();
        page->setModified(false);
        if (!QTest::qWaitForWindowExposed(main.get()))
            return nullptr;
        // repaint() draws before it returns instead of waiting for the event loop;
        // largePageStyledWhileIdle() reads the colours of the first line right after this.
        page->editor()->viewport()->repaint();
        return page;
    }
    PageWindow *newPage(const QString &text)
    {
        // The page comes from the New command and has no file behind it. The text set here stands
        // for existing content, so the modified mark is cleared as after a load.
        PageWindow *page = main->fileCommands()->newDocument();
        page->editor()->setText(text);
        page->setModified(false);
        page->editor()->viewport()->repaint();
        return page;
    }
    static void typeText(PageEditor *pad, const QString &text)
    {
        // One key event for each character, as the typing help (indentation, closing tags, the
        // completion list) acts on single keys. A line break goes as Return, which the editor may
        // use to take a list entry instead of breaking the line.
        for (const QChar c : text) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(pad->widget(), Qt::Key_Return);
            else
                QTest::keyClicks(pad->widget(), QString(c));
        }
    }

private slots:
    void init()
    {
        scriptedPrompter().clear();
        // Removed before the window is built, since a new window starts with the stored options:
        // newPagesAreHtmlAndColoursFollowTheOption() leaves Colors stored as 0, which would turn
        // the colours off for the tests after it.
        testServices().settings.remove(QStringLiteral("Display"), QString());
        testServices().settings.remove(QStringLiteral("font preferences"), QString());
        main = std::make_unique<ProgramWindow>(testServices());
        main->workspace().setTempPath(testRootFolder() + QStringLiteral("/temp/"));
        main->resize(900, 700);
        main->show();
    }
    void cleanup() { main.reset(); }

    void colouredByType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("markup"); // a character drawn in a colour of its own
        QTest::addColumn<int>("plain");  // a character in the text's colour
        QTest::addColumn<bool>("coloured");
        // The offsets count from 0: the opening tag fills 0 to 12, so 1 is the p of the tag and 15
        // the r of words. In the txt and dat rows the tag's p and the o of words must share one
        // colour.
        QTest::newRow("html") << "a.htm" << QByteArray("<p class=\"x\">words</p>") << 1 << 15 << true;
        QTest::newRow("php") << "a.php" << QByteArray("<p>hi</p>") << 1 << 4 << true;
        QTest::newRow("script in html") << "a.html" << QByteArray("<p>t</p><script>var n = 1;</script>") << 16 << 4
                                        << true;
        QTest::newRow("css") << "a.css" << QByteArray("h1 { color: red; }") << 5 << 2 << true;
        QTest::newRow("javascript") << "a.js" << QByteArray("var x = \"text\"; x") << 0 << 16 << true;
        QTest::newRow("txt") << "a.txt" << QByteArray("<p>words</p>") << 1 << 4 << false;
        QTest::newRow("unknown") << "a.dat" << QByteArray("<p>words</p>") << 1 << 4 << false;
    }
    void colouredByType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(int, markup);
        QFETCH(int, plain);
        QFETCH(bool, coloured);
        PageWindow *page = openFile(name, text);
        QVERIFY(page);
        PageEditor *pad = page->editor();
        pad->styleAll();
        QCOMPARE(pad->colorAt(markup) != pad->colorAt(plain), coloured);
        // The page itself is untouched by its colours.
        QCOMPARE(pad->utf8Text(), text);
        QVERIFY(!page->modified());
    }

    // The fixtures of the styler's own test, opened as pages: the engine holds the styles.
    void modernPagesReadBackFromTheEngine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QString>("style");
        const auto row = [](const char *file, const char *needle, const char *style) {
            QTest::addRow("%s: %s", file, needle) << QString::fromLatin1(file) << QByteArray(needle) << QString::fromLatin1(style);
        };
        row("modern.html", "<header", "Tag");
        row("modern.html", "bogus", "Unknown attribute");
        row("modern.html", "colr", "CSS unknown property");
        row("modern.html", "font-weight", "CSS property");
        row("modern.html", "'x'", "JavaScript string");
        row("modern.html", "/ab+c/gi", "JavaScript regular expression");
        row("modern.html", "`Hello", "JavaScript template");
        row("modern.js", "async", "JavaScript keyword");
        row("modern.js", "=>", "JavaScript keyword");
        row("modern.css", "@media", "CSS at-rule");
        row("modern.css", "ease-in", "CSS value");
    }
    void modernPagesReadBackFromTheEngine()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, needle);
        QFETCH(QString, style);
        QFile f(QFINDTESTDATA(QStringLiteral("../authoring/pages/") + file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        PageWindow *page = openFile(file, bytes);
        QVERIFY(page);
        PageEditor *pad = page->editor();
        pad->styleAll();
        // styleNameAt() counts in the decoded text, so the needle is searched there and not in the
        // bytes; its first occurrence is the one tested. The loop's needle.size() is a byte count
        // and fits only because the needles are ASCII.
        const int at = int(QString::fromUtf8(bytes).indexOf(QString::fromUtf8(needle)));
        QVERIFY(at >= 0);
        for (int k = at; k < at + needle.size(); ++k)
            QCOMPARE(pad->styleNameAt(k), style);
        // Equal only while the fixtures use plain LF breaks, as a CR LF pair comes back as one
        // byte.
        QCOMPARE(pad->utf8Text(), bytes);
    }

    // Style sheets and scripts fold too; a change restyles the lines after it; a match or a
    // finding inside a folded part (Find and Replace select it, Check Page goes to it) opens it.
    void foldingInStyleSheetsAndScripts()
    {
        PageWindow *css = openFile(QStringLiteral("f.css"),
                                   "a { color: red; }\n@media print {\n  .x {\n    color: blue;\n  }\n}\nb { }\n");
        QVERIFY(css);
        PageEditor *pad = css->editor();
        pad->styleAll();
        QVERIFY(pad->isFoldPoint(1) && pad->isFoldPoint(2));
        QVERIFY(!pad->isFoldPoint(0) && !pad->isFoldPoint(3));
        pad->foldAll();
        QVERIFY(!pad->lineShown(3));
        pad->select(pad->text().indexOf(QStringLiteral("blue")), 4);
        QVERIFY(pad->lineShown(3));
        QCOMPARE(pad->selText(), QStringLiteral("blue"));
        pad->foldAll();
        QVERIFY(!pad->lineShown(4));
        pad->goTo(4, 2);
        QVERIFY(pad->lineShown(4));

        // An opened comment runs over the lines below it.
        QCOMPARE(pad->styleNameAt(pad->text().indexOf(QStringLiteral("b {"))), QStringLiteral("CSS selector"));
        pad->setSelStart(pad->text().indexOf(QStringLiteral("@media")));
        pad->setFocus();
        QTest::keyClicks(pad->widget(), QStringLiteral("/*"));
        pad->styleAll();
        QCOMPARE(pad->styleNameAt(pad->text().indexOf(QStringLiteral("b {"))), QStringLiteral("CSS comment"));
        QVERIFY(!pad->isFoldPoint(1));

        PageWindow *js = openFile(QStringLiteral("f.js"), "function f() {\n  return 1;\n}\n");
        QVERIFY(js);
        js->editor()->styleAll();
        QVERIFY(js->editor()->isFoldPoint(0));
        QVERIFY(!js->editor()->isFoldPoint(1));
    }

    void newPagesAreHtmlAndColoursFollowTheOption()
    {
        PageWindow *page = newPage(QStringLiteral("<p>words</p>"));
        PageEditor *pad = page->editor();
        QCOMPARE(pad->language(), PageLanguage::Html);
        pad->styleAll();
        QVERIFY(pad->colorAt(1) != pad->colorAt(4));
        QAction *colors = main->action(QStringLiteral("mnuOptColors"));
        QVERIFY(colors && colors->isCheckable() && colors->isChecked());
        colors->trigger();
        QCOMPARE(testServices().settings.value(QStringLiteral("Display"), QStringLiteral("Colors"), QString()),
                 QStringLiteral("0"));
        pad->styleAll();
        QCOMPARE(pad->colorAt(1), pad->colorAt(4));
        QCOMPARE(pad->text(), QStringLiteral("<p>words</p>"));
        // Stored: a new window starts with the item clear and pages uncoloured.
        main = std::make_unique<ProgramWindow>(testServices());
        // init() set the temporary folder for the first window only. The assignment above has
        // destroyed that window, so page, pad and colors must not be used from here on.
        main->workspace().setTempPath(testRootFolder() + QStringLiteral("/temp/"));
        QVERIFY(!main->action(QStringLiteral("mnuOptColors"))->isChecked());
        PageEditor *again = newPage(QStringLiteral("<p>words</p>"))->editor();
        again->styleAll();
        QCOMPARE(again->colorAt(1), again->colorAt(4));
    }

    void readableOnLightAndDark_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void readableOnLightAndDark()
    {
        QFETCH(bool, dark);
        PageWindow *page = newPage(QStringLiteral("<p class=\"x\">words<!-- note --></p>"));
        PageEditor *pad = page->editor();
        QPalette pal = pad->widget()->palette();
        pal.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(255, 255, 255));
        pal.setColor(QPalette::Text, dark ? QColor(230, 230, 230) : QColor(0, 0, 0));
        pad->widget()->setPalette(pal);
        pad->styleAll();
        QCOMPARE(pad->paperColor(), pal.color(QPalette::Base));
        const double paper = pal.color(QPalette::Base).lightnessF();
        // The positions are the tag name, the attribute name, its quoted value, the text and the
        // inside of the comment, which starts at 18. Lightness runs from 0 to 1: the dark paper is
        // 30 / 255, about 0.12, so ink needs more than 0.42 there; on white it has to stay below
        // 0.7.
        for (int pos : {1, 3, 9, 14, 22}) {
            const double ink = pad->colorAt(pos).lightnessF();
            QVERIFY2(qAbs(ink - paper) > 0.3, qPrintable(QStringLiteral("position %1").arg(pos)));
        }
    }

    void fontForEveryStyleWithFixedFallback()
    {
        testServices().settings.setValue(QStringLiteral("font preferences"), QStringLiteral("font_Face"),
                                  QStringLiteral("No Such Face 7"));
        testServices().settings.setValue(QStringLiteral("font preferences"), QStringLiteral("font_Size"),
                                  QStringLiteral("15"));
        PageEditor *pad = newPage(QStringLiteral("<p>x</p>"))->editor();
        // The choice is kept; the text is drawn in the desktop's fixed-width face at its size.
        QCOMPARE(pad->font().family(), QStringLiteral("No Such Face 7"));
        QCOMPARE(pad->drawnFamily(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QCOMPARE(pad->textPointSize(), 15);
    }

    void lineNumbersSizedToTheLineCount()
    {
        PageEditor *pad = newPage(QStringLiteral("a\nb\nc"))->editor();
        const int few = pad->lineNumberMarginWidth();
        QVERIFY(few > 0);
        // 200000 breaks make 200001 lines, so the margin has to hold six digits instead of one.
        pad->setText(QString(200000, QLatin1Char('\n')));
        QVERIFY(pad->lineNumberMarginWidth() > few);
        main->action(QStringLiteral("mnuOptLineNumbers"))->trigger();
        QCOMPARE(pad->lineNumberMarginWidth(), 0);
        main->action(QStringLiteral("mnuOptLineNumbers"))->trigger();
        QVERIFY(pad->lineNumberMarginWidth() > few);

        // Typed lines count too.
        pad->setText(QString(98, QLatin1Char('\n')));
        // 98 breaks make 99 lines, the last count with two digits; the Return below makes it 100
        // and the margin needs a third. The width may follow a moment later, hence QTRY_VERIFY.
        const int twoDigits = pad->lineNumberMarginWidth();
        pad->setFocus();
        pad->setSelStart(pad->textLength());
        QTest::keyClick(pad->widget(), Qt::Key_Return);
        QCOMPARE(pad->lineCount(), 100);
        QTRY_VERIFY(pad->lineNumberMarginWidth() > twoDigits);
    }

    void displayAidsEachAnOption()
    {
        PageWindow *page = newPage(QStringLiteral("<div>\n<p>x</p>\n</div>"));
        PageEditor *pad = page->editor();
        QVERIFY(pad->currentLineShown());
        pad->styleAll();
        QVERIFY(pad->isFoldPoint(0));
        main->action(QStringLiteral("mnuOptCurrentLine"))->trigger();
        QVERIFY(!pad->currentLineShown());
        QVERIFY(!pad->displayOptions()[DisplayAid::CurrentLine]);
        main->action(QStringLiteral("mnuOptFolding"))->trigger();
        QVERIFY(!pad->displayOptions()[DisplayAid::Folding]);
        // Loaded afresh from the settings, this shows what was stored and not the page's own copy.
        // Brackets was not touched and stays on, so switching one aid must leave it alone.
        const DisplayOptions stored = DisplayOptions::load(testServices().settings);
        QVERIFY(!stored[DisplayAid::CurrentLine] && !stored[DisplayAid::Folding] && stored[DisplayAid::Brackets]);
        // A page opened later takes the stored state.
        QVERIFY(!newPage(QString())->editor()->currentLineShown());
        QStringList captions;
        for (const char *name : {"mnuOptColors", "mnuOptLineNumbers", "mnuOptCurrentLine", "mnuOptBrackets",
                                 "mnuOptTagPairs", "mnuOptFolding"}) {
            QAction *a = main->action(QString::fromLatin1(name));
            QVERIFY(a && a->isCheckable());
            QVERIFY(main->menu(QStringLiteral("mnuOpt"))->actions().contains(a));
            captions << shown(a->text());
        }
        QCOMPARE(captions, (QStringList{"Syntax Colors", "Line Numbers", "Highlight Current Line", "Match Brackets",
                                        "Match Tags", "Folding"}));
    }

    void statusLineFollowsTheCaret()
    {
        PageWindow *page = newPage(QStringLiteral("one\ntwo\nthree\nfour"));
        PageEditor *pad = page->editor();
        QLabel *label = main->lineLabel();
        pad->setFocus();
        QTest::keyClick(pad->widget(), Qt::Key_Down);
        // Lines are shown counted from 1, so one Down from the top reads 2. The label may be
        // brought up to date after the key is handled, so these checks wait.
        QTRY_COMPARE(label->text(), QStringLiteral("Current Line No: 2"));
        QTest::keyClick(pad->widget(), Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(label->text(), QStringLiteral("Current Line No: 4"));
        pad->find(QStringLiteral("three"));
        QTRY_COMPARE(label->text(), QStringLiteral("Current Line No: 3"));
        QCOMPARE(pad->text(), QStringLiteral("one\ntwo\nthree\nfour"));
    }

    // Match Brackets acts on the pages already open: off takes the marks away at once.
    void matchBracketsOffClearsOpenPages()
    {
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        PageWindow *page = newPage(QStringLiteral("(ab) x"));
        PageEditor *pad = page->editor();
        pad->setFocus();
        pad->setSelStart(0);
        // Draws the viewport into an image and reads one pixel just inside the top left corner of
        // the character's box, where background rather than ink is expected. Offset 3 is the
        // closing bracket; 5 is the x, which is no bracket and gives the colour to compare with.
        const auto backgroundAt = [pad](int pos) {
            const QImage shot = pad->viewport()->grab().toImage();
            const QRect r = pad->characterRect(pos);
            return QColor(shot.pixel(r.left() + 1, r.top() + 1));
        };
        QTRY_VERIFY(backgroundAt(3) != backgroundAt(5)); // the closing bracket marked
        main->action(QStringLiteral("mnuOptBrackets"))->trigger();
        QVERIFY(!pad->displayOptions()[DisplayAid::Brackets]);
        QTRY_COMPARE(backgroundAt(3), backgroundAt(5));
        main->action(QStringLiteral("mnuOptBrackets"))->trigger();
        // The caret goes away and comes back, because setting it to 0 where it already stands
        // would be no move that could set the marks again.
        pad->setSelStart(1);
        pad->setSelStart(0);
        QTRY_VERIFY(backgroundAt(3) != backgroundAt(5));
    }

    // Line and column are those of the page in front, also right after another comes forward.
    void statusFollowsTheActivePage()
    {
        QLabel *line = main->lineLabel();
        QLabel *column = main->columnLabel();
        PageWindow *first = newPage(QStringLiteral("one\ntwo\nthree"));
        first->editor()->goTo(2, 3);
        QTRY_COMPARE(line->text(), QStringLiteral("Current Line No: 3"));
        QCOMPARE(column->text(), QStringLiteral("Column: 4"));
        PageWindow *second = newPage(QStringLiteral("a\nbé"));
        // The caret stands after é, the second character of its line, so the column is 3; counting
        // UTF-8 bytes would give 4.
        second->editor()->goTo(1, 2);
        QTRY_COMPARE(line->text(), QStringLiteral("Current Line No: 2"));
        QCOMPARE(column->text(), QStringLiteral("Column: 3"));
        main->workspace().activatePage(first);
        // No waiting here: activatePage() has to bring both labels up to date before it returns,
        // although neither page's caret moved.
        QCOMPARE(line->text(), QStringLiteral("Current Line No: 3"));
        QCOMPARE(column->text(), QStringLiteral("Column: 4"));
        first->editor()->setFocus();
        QTest::keyClick(first->editor()->widget(), Qt::Key_Left);
        QTRY_COMPARE(column->text(), QStringLiteral("Column: 3"));
        main->workspace().activatePage(second);
        // Both pages are at column 3 now, so it is the line below that tells which page is
        // followed.
        QCOMPARE(column->text(), QStringLiteral("Column: 3"));
        QCOMPARE(line->text(), QStringLiteral("Current Line No: 2"));
        // The column sits beside the line, before the file actions.
        QVERIFY(column->geometry().left() >= line->geometry().right());
        QVERIFY(main->statusLabel()->geometry().left() > column->geometry().right());
        for (PageWindow *page : main->workspace().pages()) {
            page->setModified(false);
            page->close();
        }
        QCOMPARE(line->text(), QStringLiteral("No File Open"));
        QCOMPARE(column->text(), QString());
    }

    // The status strip stays along the bottom edge, below a panel docked there.
    void statusStripBelowEveryPanel()
    {
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const QList<QDockWidget *> panels = main->findChildren<QDockWidget *>();
        QVERIFY(!panels.isEmpty());
        QWidget *strip = main->findChild<QWidget *>(QStringLiteral("Picture3"));
        QVERIFY(strip);
        for (QDockWidget *panel : panels) {
            // addDockWidget() moves a panel that is docked elsewhere, so each one in turn gets the
            // bottom area; hide() at the end of the turn leaves the next panel measured without
            // it.
            main->addDockWidget(Qt::BottomDockWidgetArea, panel);
            panel->show();
            QTRY_VERIFY(panel->isVisible() && panel->height() > 0);
            const int panelBottom = panel->mapTo(main.get(), QPoint(0, panel->height())).y();
            const int stripTop = strip->mapTo(main.get(), QPoint(0, 0)).y();
            QVERIFY2(stripTop >= panelBottom, qPrintable(panel->objectName()));
            // Four pixels of slack: in a window 700 high the strip's lower edge has to be at 696
            // or further down.
            QVERIFY(strip->mapTo(main.get(), QPoint(0, strip->height())).y() >= main->height() - 4);
            panel->hide();
        }
    }

    void tagPairAroundTheCaret()
    {
        PageWindow *page = newPage(QStringLiteral("<div>\n  <p>x</p>\n</div>"));
        PageEditor *pad = page->editor();
        pad->setSelStart(2);
        // The pair holds the offsets where the two tags start: the div opens at 0 and closes at
        // 17, the p at 8 and 12. Offset 7 lies within the div but in no tag, and (-1, -1) stands
        // for no pair.
        QTRY_COMPARE(pad->highlightedTagPair(), qMakePair(0, 17));
        pad->setSelStart(10);
        QTRY_COMPARE(pad->highlightedTagPair(), qMakePair(8, 12));
        pad->setSelStart(7); // the blanks between
        QTRY_COMPARE(pad->highlightedTagPair(), qMakePair(-1, -1));
        // The marks are brought back first, so switching the option off has something to clear.
        pad->setSelStart(2);
        QTRY_COMPARE(pad->highlightedTagPair(), qMakePair(0, 17));
        main->action(QStringLiteral("mnuOptTagPairs"))->trigger();
        QCOMPARE(pad->highlightedTagPair(), qMakePair(-1, -1));
    }

    void autoIndentKeepsThePreviousIndentation()
    {
        PageEditor *pad = newPage(QString())->editor();
        pad->setFocus();
        // Only the second Return copies blanks, the four before the list item; the line before the
        // first Return has none.
        typeText(pad, QStringLiteral("<ul>\n    <li>a\nb"));
        QCOMPARE(pad->text(), QStringLiteral("<ul>\n    <li>a\n    b"));
        pad->undo();
        pad->undo();
        QVERIFY(!pad->text().contains(QLatin1Char('b')));
    }

    void slashClosesTheNearestOpenElement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // br takes no end tag and is passed over, so the nearest open element is P, closed in the
        // case it was written in. With nothing open, or in a page that is not HTML, the two typed
        // characters stay as they are.
        QTest::newRow("html") << "a.htm" << "<div><P>text<br>" << "<div><P>text<br></P>";
        QTest::newRow("nothing open") << "a.htm" << "<p>x</p>" << "<p>x</p></";
        QTest::newRow("txt page") << "a.txt" << "<p>x" << "<p>x</";
        QTest::newRow("css page") << "a.css" << "<p>x" << "<p>x</";
    }
    void slashClosesTheNearestOpenElement()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, after);
        PageWindow *page = openFile(name, before.toUtf8());
        QVERIFY(page);
        PageEditor *pad = page->editor();
        pad->setFocus();
        pad->setSelStart(pad->textLength());
        typeText(pad, QStringLiteral("</"));
        QCOMPARE(pad->text(), after);
        QCOMPARE(pad->selStart(), pad->textLength());
    }

    void completionListAfterTwoCharacters()
    {
        PageEditor *pad = newPage(QString())->editor();
        pad->setFocus();
        // The angle bracket does not count: with one letter there is no list, with the second it
        // opens, and it stays open for the third.
        typeText(pad, QStringLiteral("<s"));
        QVERIFY(!pad->completionListShown());
        typeText(pad, QStringLiteral("e"));
        QVERIFY(pad->completionListShown());
        typeText(pad, QStringLiteral("c"));
        QVERIFY(pad->completionListShown());
        // Enter takes the list's entry while it is open.
        QTest::keyClick(pad->widget(), Qt::Key_Return);
        QVERIFY(!pad->completionListShown());
        QCOMPARE(pad->text(), QStringLiteral("<section"));
        typeText(pad, QStringLiteral(" cl"));
        QVERIFY(pad->completionListShown());
        QTest::keyClick(pad->widget(), Qt::Key_Escape);
        QVERIFY(!pad->completionListShown());
        // With no list, Enter is a new line.
        QTest::keyClick(pad->widget(), Qt::Key_Return);
        QCOMPARE(pad->text(), QStringLiteral("<section cl\n"));
    }

    void tabTakesTheListsChoiceOnlyWhileItIsOpen()
    {
        PageEditor *pad = newPage(QString())->editor();
        pad->setFocus();
        typeText(pad, QStringLiteral("<artic"));
        QVERIFY(pad->completionListShown());
        QTest::keyClick(pad->widget(), Qt::Key_Tab);
        QCOMPARE(pad->text(), QStringLiteral("<article"));
        // With the list closed by the first Tab, the second indents by four blanks, not by a tab
        // character.
        QTest::keyClick(pad->widget(), Qt::Key_Tab);
        QCOMPARE(pad->text(), QStringLiteral("<article    "));
    }

    void cssPropertiesInStyleSheets()
    {
        PageWindow *page = openFile(QStringLiteral("s.css"), QByteArray("h1 {\n"));
        QVERIFY(page);
        PageEditor *pad = page->editor();
        pad->setFocus();
        pad->setSelStart(pad->textLength());
        typeText(pad, QStringLiteral("backg"));
        QVERIFY(pad->completionListShown());
        QTest::keyClick(pad->widget(), Qt::Key_Escape);
        // The two letters after the colon are as many as open a list in a tag, but they stand
        // where a value and not a property name goes.
        typeText(pad, QStringLiteral(": re"));
        QVERIFY(!pad->completionListShown());
    }

    void html5SubmenuAfterTheTagsEntries()
    {
        QMenu *html5 = main->findChild<QMenu *>(QStringLiteral("mnuTagsHtml5"));
        QVERIFY(html5);
        const QList<QAction *> tags = main->menu(QStringLiteral("mnuTags"))->actions();
        const qsizetype date = tags.indexOf(main->action(QStringLiteral("mnuTagsDate")));
        QVERIFY(date > 0);
        QVERIFY(tags.at(date + 1)->isSeparator());
        QCOMPARE(tags.at(date + 2), html5->menuAction());
        QStringList captions;
        for (QAction *a : html5->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : shown(a->text()));
        QCOMPARE(captions, (QStringList{"Document", "-", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5",
                                        "Heading 6", "Paragraph", "-", "Header", "Nav", "Main", "Section", "Article",
                                        "Aside", "Footer", "-", "Figure", "Picture", "Video", "Audio", "-",
                                        "Stylesheet Link"}));
        PageEditor *pad = newPage(QStringLiteral("Title"))->editor();
        pad->select(0, 5);
        // The number in the name is the position in the captions above, separators included: 0 is
        // Document, 1 a separator, 2 Heading 1 and 13 Section.
        main->action(QStringLiteral("mnuTagsHtml5List_2"))->trigger();
        QCOMPARE(pad->text(), QStringLiteral("<h1>Title</h1>"));
        pad->setSelStart(0);
        main->action(QStringLiteral("mnuTagsHtml5List_13"))->trigger();
        QCOMPARE(pad->text(), QStringLiteral("<section>\n\n</section><h1>Title</h1>"));
        // The opening tag takes offsets 0 to 8 and the break 9, so 10 is the empty line between
        // the tags, ready for typing.
        QCOMPARE(pad->selStart(), 10);
        pad->setText(QString());
        main->action(QStringLiteral("mnuTagsHtml5List_0"))->trigger();
        const QString doc = pad->text();
        QVERIFY(doc.startsWith(QLatin1String("<!DOCTYPE html>\n<html lang=\"en\">")));
        QVERIFY(doc.contains(QLatin1String("<meta charset=\"utf-8\">")));
        QVERIFY(doc.contains(QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")));
    }

    void html5PageTemplate()
    {
        QAction *item = main->action(QStringLiteral("mnuOptsTempHtml5"));
        QVERIFY(item);
        QCOMPARE(shown(item->text()), QStringLiteral("HTML5 Page"));
        QVERIFY(main->menu(QStringLiteral("mnuOptsTemp"))->actions().contains(item));
        item->trigger();
        PageWindow *page = main->workspace().activePage();
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("HTML5 Page"));
        // The catalogue's text goes through the editor's own line break rule first, so the
        // comparison does not hang on which breaks it was written with.
        QCOMPARE(page->editor()->text(), PageEditor::normalizeLineBreaks(TagCatalogue::html5Page()));
        QCOMPARE(page->editor()->language(), PageLanguage::Html);
        QVERIFY(!page->modified());
        QVERIFY(page->neverSaved());
    }

    // An edit restyles the page as a fresh opening of the changed text would, wherever the
    // restyling starts (the styler starts again from the last line before the edit that keeps
    // its state): a template and a comment running over many lines, edits on and near them.
    void editsRestyleAsAFreshPageWould_data()
    {
        // Lines count from 0, and the number written in a generated line is that line's own: the
        // template runs from 59 to 70, the comment from 120 to 140, and the script ends at 200. So
        // 65 lies in the template, and a comment opened at 100 runs past the start mark on 120 to
        // the end mark on 140.
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("lines"); // lines the edit replaces, from the start of line
        QTest::addColumn<QString>("insert");
        QTest::newRow("template closed early") << 65 << 0 << QStringLiteral("`");
        QTest::newRow("on a line that keeps its state") << 63 << 0 << QStringLiteral("x");
        QTest::newRow("just after it") << 64 << 0 << QStringLiteral("y ");
        QTest::newRow("lines inserted above") << 10 << 0 << QStringLiteral("\n\n\n");
        QTest::newRow("lines deleted across it") << 61 << 5 << QString();
        QTest::newRow("comment opened") << 100 << 0 << QStringLiteral("/*");
        QTest::newRow("script ended early") << 130 << 0 << QStringLiteral("</script>");
    }
    void editsRestyleAsAFreshPageWould()
    {
        QFETCH(int, line);
        QFETCH(int, lines);
        QFETCH(QString, insert);
        QByteArray text = "<!DOCTYPE html>\n<html>\n<body>\n<script>\n";
        for (int k = 4; k < 59; ++k)
            text += "  let a" + QByteArray::number(k) + " = " + QByteArray::number(k) + " / 2;\n";
        text += "  const t = `start\n";
        // The template lines carry comment marks and the comment lines carry backquotes, so
        // restyling from a wrong state gives other style names than the fresh page has.
        for (int k = 60; k < 70; ++k)
            text += "  template line " + QByteArray::number(k) + " ${x} /* no comment */\n";
        text += "  end`;\n";
        for (int k = 71; k < 120; ++k)
            text += k == 150 ? "  if (z) {\n" : "  f(" + QByteArray::number(k) + ");\n";
        text += "  /* a comment\n";
        for (int k = 121; k < 140; ++k)
            text += "  comment line " + QByteArray::number(k) + " `no template`\n";
        text += "  end */ let z = 1;\n";
        // The braces on 150 and 155 put a fold in the script after the places edited, for the fold
        // comparison at the end.
        for (int k = 141; k < 200; ++k)
            text += k == 150 ? "  if (z) {\n" : k == 155 ? "  }\n" : "  g(" + QByteArray::number(k) + ");\n";
        text += "</script>\n";
        for (int k = 201; k < 300; ++k)
            text += "<p class=\"c\">line " + QByteArray::number(k) + "</p>\n";
        text += "</body></html>\n";
        PageWindow *page = openFile(QStringLiteral("edited.html"), text);
        QVERIFY(page);
        PageEditor *pad = page->editor();
        // The edit must meet a page that is styled to its end; otherwise idle styling would still
        // pass over the lines and could hide a restyling that started wrongly or stopped early.
        QTRY_VERIFY(pad->fullyStyled());
        pad->select(pad->lineIndex(line), pad->lineIndex(line + lines) - pad->lineIndex(line));
        pad->setSelText(insert);
        pad->widget()->repaint();
        QTRY_VERIFY(pad->fullyStyled());

        PageWindow *fresh = openFile(QStringLiteral("fresh.html"), pad->utf8Text());
        QVERIFY(fresh);
        PageEditor *other = fresh->editor();
        QTRY_VERIFY(other->fullyStyled());
        const QString edited = pad->text();
        QCOMPARE(other->text(), edited);
        // The texts are equal by now, so one offset means the same character in both pages.
        // Comparing by hand lets the message name the place; QFAIL leaves at the first difference,
        // with the line counted from 0.
        for (int k = 0; k < edited.size(); ++k)
            if (pad->styleNameAt(k) != other->styleNameAt(k))
                QFAIL(qPrintable(QStringLiteral("at %1 (line %2): %3, a fresh page: %4")
                                     .arg(k).arg(edited.left(k).count(QLatin1Char('\n')))
                                     .arg(pad->styleNameAt(k), other->styleNameAt(k))));
        for (int k = 0; k < pad->lineCount(); ++k)
            QVERIFY2(pad->isFoldPoint(k) == other->isFoldPoint(k), qPrintable(QString::number(k)));
    }

    // A page the engine has no room for is not opened as a part of its file (saving that part
    // would cut the file short): it fails with the reason the file's own read gives.
    void pageWithoutRoomIsNotOpenedInPart()
    {
        const QString path = testRootFolder() + QStringLiteral("/huge.html");
        {
            // The inner block closes the file, and so writes out what is buffered, before it is
            // loaded.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray line = QByteArray(63, 'a') + '\n';
            // 64 bytes times 16384 is one mebibyte; 96 of them make a file twice the 48 mebibytes
            // of room granted below.
            const QByteArray mebibyte = line.repeated(16384);
            for (int i = 0; i < 96; ++i)
                QCOMPARE(f.write(mebibyte), mebibyte.size());
        }
        PageWindow *page = main->workspace().addPage();
        const rlim_t now = addressSpaceNow();
        QVERIFY(now > 0);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
        rlimit tight = old;
        tight.rlim_cur = now + 48 * 1024 * 1024; // room for the file's pieces, not for the page
        // A soft limit cannot go above the hard one, so setrlimit() would fail; the test is
        // skipped before the limit is changed.
        if (old.rlim_max != RLIM_INFINITY && old.rlim_max < tight.rlim_cur)
            QSKIP("the address space is limited below what the test needs");
        QCOMPARE(setrlimit(RLIMIT_AS, &tight), 0);
        QString reason;
        const bool loaded = PageFiles::load(*page, path, &reason);
        // The old limit comes back before the result is looked at, because a failing QVERIFY
        // returns from the test and the rest of the run would stay short of memory. Lowering only
        // rlim_cur is what allows raising it again.
        QCOMPARE(setrlimit(RLIMIT_AS, &old), 0);
        QVERIFY(!loaded);
        QCOMPARE(reason, QStringLiteral("Not enough memory to read ") + path);
        QCOMPARE(page->editor()->utf8Text(), QByteArray());
        QFile::remove(path);
    }

    // A large page shows before it is styled: the rest is styled while the program is idle.
    void largePageStyledWhileIdle()
    {
        QByteArray big;
        for (int i = 0; i < 60000; ++i)
            big += "<p class=\"c\">line " + QByteArray::number(i) + "</p>\r\n";
        PageWindow *page = openFile(QStringLiteral("big.htm"), big);
        QVERIFY(page);
        PageEditor *pad = page->editor();
        QVERIFY(!pad->fullyStyled());
        // Offset 1 is in the tag and 14 in the word after it; both are on the first line, which
        // must have its colours after the repaint in openFile() though the rest is waiting.
        QVERIFY(pad->colorAt(1) != pad->colorAt(14));
        // Another aid or another font keeps the lexer: nothing is styled all at once.
        main->action(QStringLiteral("mnuOptCurrentLine"))->trigger();
        QFont f = pad->font();
        f.setPointSize(17);
        pad->setFont(f);
        QCOMPARE(pad->textPointSize(), 17);
        QVERIFY(!pad->fullyStyled());
        // QTRY_VERIFY alone gives up after five seconds, and 60000 lines styled in idle time may
        // take longer.
        QTRY_VERIFY_WITH_TIMEOUT(pad->fullyStyled(), 20000);
        QCOMPARE(pad->utf8Text().size(), big.size() - 60000); // CR LF shown as one break
    }
};

PELMORA_TEST_MAIN(PageDisplayTest)
#include "tst_page_display.moc"
