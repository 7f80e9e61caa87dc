/*
 * Checks the help given while typing: the language a file name stands for, the stored display
 * switches, the element still open at the cursor, completion, and how tag pairs are matched and
 * split. Functions ending in _data fill a table, and Qt Test runs the function of the same name
 * without that ending once per row. Most inputs are plain bytes, often just the text before the
 * cursor, so no editor widget is needed. The settings test is the one that writes stored state,
 * and it puts back the values it changed.
 */
#include "core/common/Services.h"
#include "core/authoring/HtmlVocabulary.h"
#include "core/authoring/PageLanguage.h"
#include "core/authoring/TypingHelp.h"
#include "core/files/DisplayOptions.h"
#include "core/files/EditorSettings.h"
#include "support/CoreTestMain.h"

#include <QtTest>

using namespace TypingHelp;

// Qt Test keeps table cells as QVariant values, and the completion table has a column of this
// enum. The PageLanguage columns get by without this because they hold int.
Q_DECLARE_METATYPE(CompletionKind)

class TypingHelpTest : public QObject
{
    Q_OBJECT

private slots:
    void languageByType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("language");
        // Server page types count as HTML, and the capitals in b.HTML show that the case of the
        // suffix does not matter.
        for (const char *p : {"/a/index.htm", "/a/b.HTML", "x.shtml", "x.asp", "x.php"})
            QTest::newRow(p) << QString::fromLatin1(p) << int(PageLanguage::Html);
        QTest::newRow("css") << "/s/site.CSS" << int(PageLanguage::Css);
        QTest::newRow("js") << "app.js" << int(PageLanguage::JavaScript);
        QTest::newRow("txt") << "notes.txt" << int(PageLanguage::Plain);
        QTest::newRow("unknown") << "data.xyz" << int(PageLanguage::Plain);
        // Without a dot there is no suffix to look up, so the result is the same as for an unknown
        // one.
        QTest::newRow("no type") << "README" << int(PageLanguage::Plain);
    }
    void languageByType()
    {
        QFETCH(QString, path);
        QFETCH(int, language);
        QCOMPARE(int(languageForPath(path)), language);
    }

    void displayOptionsStoredOnByDefault()
    {
        const EditorSettings &settings = testServices().settings;
        // The comparison below is about defaults, so Display values stored earlier must be gone
        // before the first load.
        settings.remove(QStringLiteral("Display"), QString());
        DisplayOptions all;
        QCOMPARE(DisplayOptions::load(settings), all);
        QVERIFY(setDisplayAid(settings, DisplayAid::TagPairs, false));
        const DisplayOptions loaded = DisplayOptions::load(settings);
        QVERIFY(!loaded[DisplayAid::TagPairs]);
        // Switching one aid off must leave the others as they were.
        QVERIFY(loaded[DisplayAid::Colors] && loaded[DisplayAid::Folding]);
        QVERIFY(setDisplayAid(settings, DisplayAid::TagPairs, true));
        // An aid stored as on and one never stored read the same, so the result equals the
        // defaults again.
        QCOMPARE(DisplayOptions::load(settings), all);

        QCOMPARE(storedViewMode(settings), PageViewMode::Windows);
        QVERIFY(storeViewMode(settings, PageViewMode::Tabs));
        QCOMPARE(storedViewMode(settings), PageViewMode::Tabs);
        // Going back to Windows shows that a stored mode can be overwritten, and leaves the mode
        // as the test found it.
        QVERIFY(storeViewMode(settings, PageViewMode::Windows));
        QCOMPARE(storedViewMode(settings), PageViewMode::Windows);
    }

    // The expected name is that of the innermost element not yet closed at the end of the bytes,
    // empty when there is none.
    void nearestOpen_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("none") << QByteArray("plain text") << QByteArray();
        QTest::newRow("one") << QByteArray("<p>text") << QByteArray("p");
        QTest::newRow("nested, closed inner") << QByteArray("<div><p>a</p><b>b</b>") << QByteArray("div");
        // The </td> closes <TD> although the case differs, and TR is then returned as it was
        // written.
        QTest::newRow("letter case kept") << QByteArray("<TABLE><TR><TD>x</td>") << QByteArray("TR");
        // The > inside the quoted src must not end the img tag, and x-y is closed by its own
        // slash, so li stays innermost.
        QTest::newRow("void and self-closed open nothing")
            << QByteArray("<ul><li><br><img src=\"a>b\"><x-y/>") << QByteArray("li");
        QTest::newRow("comment and doctype skipped")
            << QByteArray("<!DOCTYPE html><section><!-- <div> -->") << QByteArray("section");
        QTest::newRow("server block skipped") << QByteArray("<em><?php echo '<div>'; ?>") << QByteArray("em");
        // The < in "a < b" is script text and opens nothing; script itself is still open.
        QTest::newRow("inside a script") << QByteArray("<body><script>if (a < b) {") << QByteArray("script");
        QTest::newRow("after a script") << QByteArray("<body><script>x='<p>'</script>") << QByteArray("body");
        // A closing tag without an open partner must not take main off the list of open elements.
        QTest::newRow("stray close ignored") << QByteArray("<main></span>") << QByteArray("main");
        QTest::newRow("all closed") << QByteArray("<p><b>x</b></p>") << QByteArray();
    }
    void nearestOpen()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, name);
        QCOMPARE(nearestOpenElement(before), name);
    }

    void completion_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("language");
        QTest::addColumn<CompletionKind>("kind");
        QTest::addColumn<QByteArray>("prefix");
        const int html = int(PageLanguage::Html);
        const int css = int(PageLanguage::Css);
        // Completion starts at two letters. Where nothing is offered the prefix is empty too, not
        // the letter typed.
        QTest::newRow("one letter is too few") << QByteArray("<p") << html << CompletionKind::None << QByteArray();
        QTest::newRow("element") << QByteArray("x <se") << html << CompletionKind::Element << QByteArray("se");
        QTest::newRow("attribute") << QByteArray("<a hr") << html << CompletionKind::Attribute << QByteArray("hr");
        // The quote is still open, so "cl" belongs to the value although it follows a space as an
        // attribute name would.
        QTest::newRow("inside a value") << QByteArray("<a title=\"on cl") << html << CompletionKind::None
                                        << QByteArray();
        QTest::newRow("text") << QByteArray("<p>hello") << html << CompletionKind::None << QByteArray();
        // The page language is HTML here; the open style element is what switches to CSS
        // properties.
        QTest::newRow("css in a style element")
            << QByteArray("<style>p { co") << html << CompletionKind::CssProperty << QByteArray("co");
        QTest::newRow("css after a style element") << QByteArray("<style>p{}</style> co") << html
                                                   << CompletionKind::None << QByteArray();
        // The semicolon ends the declaration, so a property name is expected again. After a colon,
        // as in the next row, a value is being typed and nothing is offered.
        QTest::newRow("css file") << QByteArray("h1 {\n  color: red;\n  ma") << css << CompletionKind::CssProperty
                                  << QByteArray("ma");
        QTest::newRow("css value") << QByteArray("h1 { color: re") << css << CompletionKind::None << QByteArray();
        // The same kind of bytes gives an element in HTML, so the language alone decides here.
        QTest::newRow("plain") << QByteArray("<se") << int(PageLanguage::Plain) << CompletionKind::None
                               << QByteArray();
    }
    void completion()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, language);
        QFETCH(CompletionKind, kind);
        QFETCH(QByteArray, prefix);
        const Completion c = completionAt(before, PageLanguage(language));
        QCOMPARE(c.kind, kind);
        QCOMPARE(c.prefix, prefix);
    }

    void completionNamesFromTheData()
    {
        // The whole list is compared, so adding an element that starts with "se" to the vocabulary
        // means changing this line.
        QCOMPARE(completionNames(CompletionKind::Element, "se"), (QStringList{"search", "section", "select"}));
        // The prefix matches in any case, while the names come back in lower case.
        QCOMPARE(completionNames(CompletionKind::Element, "FIG"), (QStringList{"figcaption", "figure"}));
        QVERIFY(completionNames(CompletionKind::Attribute, "hr").contains(QStringLiteral("href")));
        QVERIFY(completionNames(CompletionKind::CssProperty, "grid-t").contains(QStringLiteral("grid-template-areas")));
        QVERIFY(completionNames(CompletionKind::None, "a").isEmpty());
        for (const QStringList *list : {&HtmlVocabulary::elements(), &HtmlVocabulary::attributes(),
                                        &HtmlVocabulary::cssProperties()}) {
            // The vocabulary lists must be kept in sorted order. Comparing with a sorted copy
            // catches a name added in the wrong place.
            QStringList sorted = *list;
            sorted.sort();
            QCOMPARE(*list, sorted);
        }
        QVERIFY(HtmlVocabulary::isVoidElement(u"BR"));
        QVERIFY(!HtmlVocabulary::isVoidElement(u"p"));
    }

    // A range is start and end of the opening tag, then of the closing tag, with ends exclusive.
    // In the page below <div> is 0 to 5, the outer <p> 5 to 8, the inner one 9 to 12, and the
    // closing tags start at 13, 17 and 21.
    void tagPair_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QList<int>>("range"); // empty: no pair
        const QByteArray page("<div><p>a<p>b</p></p></div>");
        QTest::newRow("on the start tag") << page << 1 << QList<int>{0, 5, 21, 27};
        QTest::newRow("at its '<'") << page << 0 << QList<int>{0, 5, 21, 27};
        // Position 8 is the letter after <p>, yet a cursor right behind a tag still counts as on
        // it.
        QTest::newRow("just after the start tag") << page << 8 << QList<int>{5, 8, 17, 21};
        // The inner p takes the first </p>, at 13; the outer one must skip it and take the one at
        // 17.
        QTest::newRow("nested same name") << page << 10 << QList<int>{9, 12, 13, 17};
        QTest::newRow("on the end tag") << page << 24 << QList<int>{0, 5, 21, 27};
        QTest::newRow("in text") << QByteArray("<b>some text</b>") << 6 << QList<int>{};
        QTest::newRow("void element") << QByteArray("<br><p></p>") << 2 << QList<int>{};
        QTest::newRow("letter case ignored") << QByteArray("<P>x</p>") << 1 << QList<int>{0, 3, 4, 8};
        QTest::newRow("no partner") << QByteArray("<div><p>") << 2 << QList<int>{};
        QTest::newRow("comment") << QByteArray("<!-- x --><b></b>") << 2 << QList<int>{};
        // Searching back from the last </b>, the one inside the comment (3 to 16) must not count
        // as another closing tag to be paired first.
        QTest::newRow("end tag skips a commented one") << QByteArray("<b><!-- </b> --></b>") << 17 << QList<int>{0, 3, 16, 20};
    }
    void tagPair()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, pos);
        QFETCH(QList<int>, range);
        const auto match = matchTagPair(text, pos);
        if (range.isEmpty()) {
            QVERIFY(!match);
            return;
        }
        QVERIFY(match);
        // The inner parentheses keep the macro from taking the commas between the braces as
        // argument separators.
        QCOMPARE((QList<int>{int(match->openStart), int(match->openEnd), int(match->closeStart), int(match->closeEnd)}),
                 range);
    }

    void tagPairLooksNoFurtherThanItsReach()
    {
        const QByteArray text = "<div>" + QByteArray(5000, 'x') + "</div>";
        QVERIFY(matchTagPair(text, 1));
        // The closing tag starts at 5005, within the default reach but beyond a limit of 1000.
        QVERIFY(!matchTagPair(text, 1, 1000));
    }

    void splitPair_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("open"); // empty: a single entry
        QTest::addColumn<QString>("close");
        QTest::newRow("bold") << "<b></b>" << "<b>" << "</b>";
        QTest::newRow("anchor") << "<A HREF=\"\"></A>" << "<A HREF=\"\">" << "</A>";
        QTest::newRow("quoted >") << "<span title=\"a>b\"></span>" << "<span title=\"a>b\">" << "</span>";
        // The cut falls between the two breaks, so each half keeps one and the cursor lands on a
        // line of its own.
        QTest::newRow("blank line between") << "<HTML>\r\n\r\n</HTML>" << "<HTML>\r\n" << "\r\n</HTML>";
        QTest::newRow("nested") << "<TABLE><TR><TD>\r\n\r\n</TD></TR>\r\n</TABLE>" << "<TABLE><TR><TD>\r\n"
                                << "\r\n</TD></TR>\r\n</TABLE>";
        // A single break goes with the opening half, leaving the closing tag at the start of its
        // line.
        QTest::newRow("one break") << "<FRAMESET>\r\n</FRAMESET>" << "<FRAMESET>\r\n" << "</FRAMESET>";
        QTest::newRow("rule") << "<HR size=>" << "" << "";
        QTest::newRow("entity") << "&nbsp;" << "" << "";
        QTest::newRow("comment") << "<!--    -->" << "" << "";
        // Something other than breaks stands between the outer tags, so the entry stays whole.
        QTest::newRow("list with items") << "<UL>\r\n   <LI>\r\n</UL>" << "" << "";
        QTest::newRow("text inside") << "<TITLE> x </TITLE>" << "" << "";
        QTest::newRow("unbalanced") << "<b></i>" << "" << "";
        QTest::newRow("attribute text") << " onload=\"\"" << "" << "";
    }
    void splitPair()
    {
        QFETCH(QString, entry);
        QFETCH(QString, open);
        QFETCH(QString, close);
        const auto split = splitTagPair(entry);
        // An empty open column means that no split is expected; the two halves are then not
        // compared.
        QCOMPARE(bool(split), !open.isEmpty());
        if (split) {
            QCOMPARE(split->open, open);
            QCOMPARE(split->close, close);
        }
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
PELMORA_CORE_TEST_MAIN(TypingHelpTest)
#include "tst_typing_help.moc"
