// The page styler's logic on its own: styles at chosen places of small fixtures (an HTML5
// page with its CSS and JavaScript, a modern script, a style sheet), fold depths, and a
// restart from any line giving what one pass gives.
#include "core/authoring/PageLexer.h"
#include "support/CoreTestMain.h"

#include <QFile>
#include <QtTest>

using namespace PageLexer;

Q_DECLARE_METATYPE(PageLexer::Kind)

namespace {

QByteArray fixture(const QString &name)
{
    QFile f(QFINDTESTDATA(QStringLiteral("pages/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Kind kindOf(const QString &name)
{
    return name.endsWith(QLatin1String(".css")) ? Kind::Css
        : name.endsWith(QLatin1String(".js"))   ? Kind::JavaScript
                                                : Kind::Html;
}

QByteArray stylesOf(const QByteArray &text, Kind kind, QList<Line> *lines = nullptr)
{
    QByteArray styles(text.size(), char(-1));
    const QList<Line> result = style(text, startState(kind), styles.data());
    if (lines)
        *lines = result;
    return styles;
}

} // namespace

class PageLexerTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row: the fixture, a text in it (its n-th occurrence), the bytes of it to look at
    // (all by default) and the style each of them must have.
    void stylesAtChosenPlaces_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("expected");
        const auto row = [](const char *file, const char *needle, Style expected, int occurrence = 1, int offset = 0,
                            int span = -1) {
            QTest::addRow("%s: %s #%d+%d", file, needle, occurrence, offset)
                << QString::fromLatin1(file) << QByteArray(needle) << occurrence << offset << span << int(expected);
        };
        // HTML5 elements and today's attributes are known; others stand out.
        row("modern.html", "header", Tag);
        row("modern.html", "<nav>", Tag);
        row("modern.html", "footer", Tag);
        row("modern.html", "my-card", Tag);
        row("modern.html", "blink", UnknownTag);
        row("modern.html", "lang", Attribute);
        row("modern.html", "data-id", Attribute);
        row("modern.html", "bogus", UnknownAttribute);
        row("modern.html", "\"en\"", AttributeValue);
        row("modern.html", "&amp;", Entity);
        row("modern.html", "comment", Comment);
        row("modern.html", "DOCTYPE", Declaration);
        row("modern.html", "Skip", Text);
        // CSS in <style>.
        row("modern.html", "body", CssSelector);
        row("modern.html", "color", CssProperty);
        row("modern.html", "#333", CssNumber);
        row("modern.html", "auto", CssValue);
        row("modern.html", ".card", CssClass);
        row("modern.html", "::before", CssPseudo);
        row("modern.html", "\"x\"", CssString);
        row("modern.html", "colr", CssUnknownProperty);
        row("modern.html", "!important", CssImportant);
        row("modern.html", "@media", CssAtRule);
        row("modern.html", "nav", CssSelector);
        row("modern.html", "padding", CssProperty);
        row("modern.html", "4px", CssNumber);
        // CSS in style="…", JavaScript in on…="…".
        row("modern.html", "font-weight", CssProperty);
        row("modern.html", "bold", CssValue);
        row("modern.html", "go", JsDefault);
        row("modern.html", "'x'", JsString);
        // JavaScript in <script>: a regular expression is no division.
        row("modern.html", "const", JsKeyword);
        row("modern.html", "/ab+c/gi", JsRegex);
        row("modern.html", "total / 2", JsOperator, 1, 6, 1);
        row("modern.html", "total / 2", JsNumber, 1, 8, 1);
        row("modern.html", "let", JsKeyword);
        row("modern.html", "`Hello ${", JsTemplate);
        row("modern.html", "name", JsDefault, 1);
        row("modern.html", "and on`", JsTemplate);

        row("modern.js", "import", JsKeyword);
        row("modern.js", "from", JsKeyword);
        row("modern.js", "\"./a.js\"", JsString);
        for (const char *k : {"export", "default", "class", "extends", "static", "async", "await", "of", "=>"})
            row("modern.js", k, JsKeyword);
        row("modern.js", "HTMLElement", JsDefault);
        row("modern.js", "/ 2 /", JsOperator, 1, 0, 1);
        row("modern.js", "/ 2 /", JsOperator, 1, 4, 1);
        row("modern.js", "/[/]+\\d/g", JsRegex);
        row("modern.js", "json", JsDefault);
        row("modern.js", "comment */", JsComment);
        row("modern.js", "let", JsKeyword);
        row("modern.js", "`a ${", JsTemplate);
        row("modern.js", "{b", JsDefault, 1, 1);
        row("modern.js", "} d`", JsTemplate);
        row("modern.js", "1e3", JsNumber);
        row("modern.js", "'it\\'s'", JsString);
        // Templates inside a template's ${…}, also across lines, and a "}" in a string there.
        row("modern.js", "<li class=\"", JsTemplate);
        row("modern.js", "kind", JsDefault);
        row("modern.js", "\">", JsTemplate);
        row("modern.js", "</li>`", JsTemplate);
        row("modern.js", "join", JsDefault);
        row("modern.js", "</ul> done`", JsTemplate);
        row("modern.js", "name}", JsDefault, 1, 0, 4);
        row("modern.js", "</b>`", JsTemplate);
        row("modern.js", "\"\"", JsString);
        row("modern.js", "} after</div>`", JsTemplate);
        row("modern.js", "\"}\"", JsString);
        row("modern.js", "`y`", JsTemplate);
        row("modern.js", "} z`", JsTemplate);

        row("modern.css", "/* theme */", CssComment);
        row("modern.css", ":root", CssPseudo);
        row("modern.css", "--accent", CssProperty);
        row("modern.css", "#c00", CssNumber);
        row("modern.css", ":hover", CssPseudo);
        row("modern.css", ".btn", CssClass);
        row("modern.css", "#go", CssClass);
        row("modern.css", "span", CssSelector);
        row("modern.css", "transition", CssProperty);
        row("modern.css", ".2s", CssNumber);
        row("modern.css", "ease-in", CssValue);
        row("modern.css", "@media", CssAtRule);
        row("modern.css", ".grid", CssClass);
        row("modern.css", "grid-template-columns", CssProperty);
        row("modern.css", "1fr", CssNumber);
    }
    void stylesAtChosenPlaces()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, needle);
        QFETCH(int, occurrence);
        QFETCH(int, offset);
        QFETCH(int, span);
        QFETCH(int, expected);
        const QByteArray text = fixture(file);
        QVERIFY(!text.isEmpty());
        qsizetype at = -1;
        for (int k = 0; k < occurrence; ++k)
            at = text.indexOf(needle, at + 1);
        QVERIFY2(at >= 0, needle.constData());
        const QByteArray styles = stylesOf(text, kindOf(file));
        const qsizetype end = span < 0 ? at + needle.size() : at + offset + span;
        for (qsizetype k = at + offset; k < end; ++k)
            QVERIFY2(int(styles.at(k)) == expected,
                     qPrintable(QStringLiteral("byte %1 ('%2') has style %3").arg(k).arg(QChar(text.at(k))).arg(int(styles.at(k)))));
    }

    // Lines that open a part fold it: elements, rule blocks, braces of a script.
    void foldHeaders_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("headers"); // 0-based lines
        QTest::newRow("html") << "modern.html" << QList<int>{1, 2, 3, 9, 15};
        QTest::newRow("js") << "modern.js" << QList<int>{1, 2, 11};
        QTest::newRow("css") << "modern.css" << QList<int>{3};
    }
    void foldHeaders()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, headers);
        const QByteArray text = fixture(file);
        QList<Line> lines;
        stylesOf(text, kindOf(file), &lines);
        QList<int> found;
        int before = foldDepth(startState(kindOf(file)));
        for (int k = 0; k < lines.size(); ++k) {
            if (lines.at(k).depthEnd > qMin(before, lines.at(k).depthMin))
                found.append(k);
            before = lines.at(k).depthEnd;
        }
        QCOMPARE(found, headers);
        // Everything opened is closed by the end.
        QCOMPARE(lines.last().depthEnd, 0);
    }

    // A change restyles from its own line on: starting at any line with the state the line
    // before ended in gives what one pass over the whole text gives.
    void anyLineRestartsFromTheStateBefore_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : {"modern.html", "modern.js", "modern.css"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void anyLineRestartsFromTheStateBefore()
    {
        QFETCH(QString, file);
        const QByteArray text = fixture(file);
        QList<Line> lines;
        const QByteArray whole = stylesOf(text, kindOf(file), &lines);
        qsizetype lineStart = 0;
        int state = startState(kindOf(file));
        for (const Line &line : lines) {
            const qsizetype end = text.indexOf('\n', lineStart);
            const qsizetype next = end < 0 ? text.size() : end + 1;
            QByteArray part(next - lineStart, char(-1));
            const QList<Line> one = style(QByteArrayView(text).sliced(lineStart, next - lineStart), state, part.data());
            QCOMPARE(one.size(), 1);
            QCOMPARE(part, whole.mid(lineStart, next - lineStart));
            QCOMPARE(one.first().endState, line.endState);
            state = line.endState;
            lineStart = next;
        }
    }

    // The HTML around a script or style sheet wins: "</script>" ends a string, a comment or
    // a template; the attribute's quote ends the handler's code.
    void htmlEndsEmbeddedCode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("string") << QByteArray("<script>var s = \"a</script><p>x</p>") << QByteArray("<p>");
        QTest::newRow("template") << QByteArray("<script>`a\nb</script><p>x</p>") << QByteArray("<p>");
        QTest::newRow("comment") << QByteArray("<script>/* a</SCRIPT ><p>x</p>") << QByteArray("<p>");
        QTest::newRow("style comment") << QByteArray("<style>/* a</style><p>x</p>") << QByteArray("<p>");
        QTest::newRow("handler") << QByteArray("<a onclick=\"f('x\" href=\"y\">x</a>") << QByteArray("href");
        QTest::newRow("style attribute") << QByteArray("<a style=\"color: 'x\" href=\"y\">x</a>") << QByteArray("href");
    }
    void htmlEndsEmbeddedCode()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, after);
        const QByteArray styles = stylesOf(text, Kind::Html);
        const qsizetype at = text.lastIndexOf(after);
        QCOMPARE(int(styles.at(at + 1)), int(after == "href" ? Attribute : Tag));
        QCOMPARE(int(styles.at(text.indexOf("x</"))), int(Text));
    }

    // Every byte gets a style, also the bytes of other scripts' characters and odd input.
    void everyByteStyled()
    {
        QByteArray text = "<p title=\"é\">€ 😀</p><script>'\xff\x01 /</script><style>a{b:\xc3}</style><";
        for (int b = 0; b < 256; ++b)
            text += char(b);
        const QByteArray styles = stylesOf(text, Kind::Html);
        for (qsizetype k = 0; k < styles.size(); ++k)
            QVERIFY(styles.at(k) >= 0 && styles.at(k) < StyleCount);
    }
};

PELMORA_CORE_TEST_MAIN(PageLexerTest)
#include "tst_page_lexer.moc"
