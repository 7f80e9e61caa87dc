/*
 * Checks the texts that the authoring core hands out: HTML tags by list and index, script
 * skeletons, drop menus and dates, along with the codes and geometry of the web colour chart.
 * Table-driven checks come in pairs: Qt Test calls the _data slot first, then runs its partner
 * once per row, and QFETCH reads the row's columns by name. Longer expected texts are written as
 * piece strings, which expandPieces turns into the full text before the comparison. The class has
 * no fields, so no row relies on an earlier one.
 */
#include "CatalogueTables.h"
#include "PieceNotation.h"
#include "core/authoring/TagCatalogue.h"
#include "core/authoring/WebColors.h"
#include "core/authoring/ScriptSnippets.h"
#include "support/CoreTestMain.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QtTest>

using TagCatalogue::TagList;
// Registers the verdict with Qt's meta-type system, which addColumn and QFETCH use to store and
// read row values in fontSizeAnswers.
Q_DECLARE_METATYPE(TagCatalogue::FontSizeVerdict)

class TagCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    // Every array entry: caption and inserted text. An empty caption is a separator.
    void entriesInsertTheirText_data()
    {
        addTagEntryRows();
    }
    void entriesInsertTheirText()
    {
        QFETCH(TagList, list);
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, pieces);
        const QList<TagCatalogue::TagItem> items = TagCatalogue::items(list);
        // A failed QVERIFY returns from the slot, so items.at(index) below is not reached with an
        // index past the end.
        QVERIFY(index < items.size());
        QCOMPARE(items.at(index).caption, caption);
        QCOMPARE(TagCatalogue::text(list, index), expandPieces(pieces));
    }

    void arraysHoldExactlyTheirEntries_data()
    {
        QTest::addColumn<TagList>("list");
        QTest::addColumn<int>("count");
        QTest::newRow("Basic") << TagList::Basic << 4;
        QTest::newRow("BodyInc") << TagList::BodyInc << 5;
        QTest::newRow("Mod") << TagList::Mod << 6;
        QTest::newRow("Font") << TagList::Font << 5;
        QTest::newRow("Rule") << TagList::Rule << 6;
        QTest::newRow("Align") << TagList::Align << 4;
        QTest::newRow("Table") << TagList::Table << 2;
        QTest::newRow("FSet") << TagList::FSet << 4;
        QTest::newRow("Frame") << TagList::Frame << 4;
        QTest::newRow("Form") << TagList::Form << 7;
        QTest::newRow("Input") << TagList::Input << 8;
        QTest::newRow("Ls") << TagList::Ls << 3;
        QTest::newRow("Ol") << TagList::Ol << 5;
        QTest::newRow("SpecialChar") << TagList::SpecialChar << 7;
    }
    void arraysHoldExactlyTheirEntries()
    {
        QFETCH(TagList, list);
        QFETCH(int, count);
        // Separators count as entries too. With Basic at 4, the valid indexes are 0 to 3, and
        // text(list, 4) must already be empty.
        QCOMPARE(TagCatalogue::items(list).size(), count);
        // An index outside the array inserts nothing.
        QCOMPARE(TagCatalogue::text(list, count), QString());
        QCOMPARE(TagCatalogue::text(list, -1), QString());
    }

    void selectListsHaveEightOptionsAndListsFiveItems()
    {
        // Entry 5 of Form is the plain SELECT. Its 10 lines are the opening line, 8 options and
        // the closing tag.
        const QStringList select = TagCatalogue::text(TagList::Form, 5).split(QStringLiteral("\r\n"));
        QCOMPARE(select.size(), 10);
        // filter() matches substrings, so text after the option's first ### does not matter here.
        QCOMPARE(select.filter(QStringLiteral("<OPTION VALUE=\"###\">###")).size(), 8);
        QCOMPARE(select.last(), QStringLiteral("</SELECT>"));
        // The ordered list has 7 lines: 5 items between an opening and a closing line. Unlike
        // filter(), count() compares whole strings, so each item line must be three blanks and
        // <LI> with nothing after it.
        const QStringList list = TagCatalogue::text(TagList::Ol, 0).split(QStringLiteral("\r\n"));
        QCOMPARE(list.size(), 7);
        QCOMPARE(list.count(QStringLiteral("   <LI>")), 5);
    }

    void singleEntries()
    {
        checkSingleEntries();
    }

    void fontSizeAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<TagCatalogue::FontSizeVerdict>("verdict");
        using V = TagCatalogue::FontSizeVerdict;
        QTest::newRow("3") << QStringLiteral("3") << V::Accepted;
        QTest::newRow("1") << QStringLiteral("1") << V::Accepted;
        QTest::newRow("7") << QStringLiteral("7") << V::Accepted;
        // These rows fix the rule that the first character decides: "12" passes by its 1, "7a" by
        // its 7 and "3 " by its 3, while " 3" fails on the blank.
        QTest::newRow("12 as typed") << QStringLiteral("12") << V::Accepted;
        QTest::newRow("7a as typed") << QStringLiteral("7a") << V::Accepted;
        QTest::newRow("3 with trailing blank") << QStringLiteral("3 ") << V::Accepted;
        QTest::newRow("8") << QStringLiteral("8") << V::OutOfRange;
        QTest::newRow("0") << QStringLiteral("0") << V::OutOfRange;
        QTest::newRow("leading blank") << QStringLiteral(" 3") << V::OutOfRange;
        QTest::newRow("letter") << QStringLiteral("x") << V::OutOfRange;
        // An empty answer has a verdict of its own, apart from OutOfRange, so that a caller can
        // stay silent instead of reporting a wrong size.
        QTest::newRow("empty") << QString() << V::Empty;
    }
    void fontSizeAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(TagCatalogue::FontSizeVerdict, verdict);
        QCOMPARE(TagCatalogue::judgeFontSize(answer), verdict);
        // The tag takes the answer unaltered, so "7a" gives <FONT size=7a></FONT>. Refused and
        // empty answers have no tag to compare.
        if (verdict == TagCatalogue::FontSizeVerdict::Accepted)
            QCOMPARE(TagCatalogue::fontSizeTag(answer), QStringLiteral("<FONT size=") + answer + QStringLiteral("></FONT>"));
    }

    void dateHasMonthNameAndTwoDigitDay_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en, 4th") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(1999, 9, 4)
                                 << QStringLiteral("September 04, 1999");
        QTest::newRow("en, 31st") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2026, 12, 31)
                                  << QStringLiteral("December 31, 2026");
        // The locale supplies the month name alone; the order of month, two-digit day, comma and
        // year stays the same in German.
        QTest::newRow("de") << QLocale(QLocale::German, QLocale::Germany) << QDate(2026, 3, 4)
                            << QString::fromUtf8("März 04, 2026");
    }
    void dateHasMonthNameAndTwoDigitDay()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        // One minute before midnight shows that the time of day neither appears in the text nor
        // pushes the date to the next day.
        QCOMPARE(TagCatalogue::dateText(QDateTime(date, QTime(23, 59)), locale), expected);
    }

    void scriptSkeletons_data()
    {
        addScriptSkeletonRows();
    }
    void scriptSkeletons()
    {
        QFETCH(int, index);
        QFETCH(QString, pieces);
        QCOMPARE(ScriptSnippets::scriptTagText(index), expandPieces(pieces));
    }

    void dropMenusLineByLine_data()
    {
        addDropMenuRows();
    }
    void dropMenusLineByLine()
    {
        QFETCH(int, index);
        QFETCH(QString, kind);
        QFETCH(QStringList, lines);
        // A menu index leads to a kind, and the kind leads to the script; both steps are checked,
        // so a swapped kind is reported here and not as a wrong line.
        QCOMPARE(ScriptSnippets::dropMenuKind(index), kind);
        const QString u = ScriptSnippets::sampleLinkAddress();
        const QStringList got = ScriptSnippets::dropMenuScript(kind).split(QStringLiteral("\r\n"));
        // The sizes are compared first because a failure returns here, which keeps got.at(i) in
        // range in the loop below.
        QCOMPARE(got.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(got.at(i), expandPieces(lines.at(i), u));
        // One sample address, absolute, wherever a link stands.
        QVERIFY(u.startsWith(QLatin1String("http://")) || u.startsWith(QLatin1String("https://")));
        // Each "http" in the script has to be the start of the sample address. A second, different
        // address would raise the count of "http" above the count of u.
        const QString all = got.join(QLatin1Char('\n'));
        QCOMPARE(all.count(u), all.count(QLatin1String("http")));
    }

    void dropMenuOfUnknownKindIsEmpty()
    {
        // Kinds are matched exactly, and index 4 is one past the last of the four menus, 0 to 3.
        // Both give an empty string instead of an error.
        QCOMPARE(ScriptSnippets::dropMenuScript(QStringLiteral("DROP")), QString());
        QCOMPARE(ScriptSnippets::dropMenuKind(4), QString());
    }

    void colorCodesOfExampleCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("code");
        // The quotes belong to the code itself, so a cell's text can be put straight after an
        // attribute's equals sign.
        QTest::newRow("top left") << 0 << 0 << QStringLiteral("\"#000000\"");
        QTest::newRow("cell 11") << 0 << 11 << QStringLiteral("\"#3300FF\"");
        QTest::newRow("cell 78") << 6 << 6 << QStringLiteral("\"#990000\"");
        QTest::newRow("row 5 col 5") << 5 << 5 << QStringLiteral("\"#00FFFF\"");
        QTest::newRow("row 12 col 6") << 12 << 6 << QStringLiteral("\"#FF0000\"");
        QTest::newRow("row 17 col 0") << 17 << 0 << QStringLiteral("\"#CCFF00\"");
        QTest::newRow("bottom right") << 17 << 11 << QStringLiteral("\"#FFFFFF\"");
    }
    void colorCodesOfExampleCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, code);
        // Cells are numbered row by row, 12 to a row: row 6, column 6 is 6 * 12 + 6 = 78.
        QCOMPARE(WebColors::cellCode(row * 12 + column), code);
    }

    void all216CodesAreDistinctWebSafeCodes()
    {
        QSet<QString> seen;
        // Each colour channel is one of six digits written twice, which the back-references
        // enforce: "#3300FF" matches, "#3400FF" does not.
        const QRegularExpression form(QStringLiteral("^\"#([0369CF])\\1([0369CF])\\2([0369CF])\\3\"$"));
        for (int i = 0; i < WebColors::cellCount; ++i) {
            const QString code = WebColors::cellCode(i);
            QVERIFY2(form.match(code).hasMatch(), qPrintable(code));
            seen.insert(code);
        }
        // The pattern admits 6 * 6 * 6 = 216 codes, so 216 different ones mean that the chart
        // shows each of them.
        QCOMPARE(seen.size(), 216);
    }

    void gridGeometryInTwips()
    {
        // Column 11 and row 17 are the last of 12 columns and 18 rows, so the chart ends exactly
        // at their far edges, without a margin after them.
        QCOMPARE(WebColors::cellLeftTwips(11) + WebColors::cellSizeTwips, WebColors::chartWidthTwips);
        QCOMPARE(WebColors::cellTopTwips(17) + WebColors::cellSizeTwips, WebColors::chartHeightTwips);
        // At 96 dpi a pixel is 15 twips, so the first row starts 1 pixel down and the second
        // column 21 pixels in.
        QCOMPARE(WebColors::cellTopTwips(0), 15);
        QCOMPARE(WebColors::cellLeftTwips(1), 315);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it; without that the meta-object code would be missing at link time.
PELMORA_CORE_TEST_MAIN(TagCatalogueTest)
#include "tst_tag_catalogue.moc"
