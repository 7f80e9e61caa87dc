/*
 * Supplies the texts that the Tags menu puts into a page. build() holds the tables and makes the
 * asked one anew on each call; items() and text() both read it, so an entry has the same index in
 * either. The font size entry takes a longer way: its table text is empty, the typed answer goes
 * to judgeFontSize, and an accepted one to fontSizeTag. The image, anchor, definition list and
 * date texts stand outside the tables. No state is kept between calls.
 */
#include "core/authoring/TagCatalogue.h"

#include <QDateTime>
#include <QLocale>

namespace TagCatalogue {

namespace {

const QString NL = QStringLiteral("\r\n");

// A count of zero or less gives an empty text.
QString repeat(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Eight options, each with its own line break at the end, so the closing SELECT tag that follows
// starts on a new line.
QString selectOptions()
{
    return repeat(QStringLiteral("<OPTION VALUE=\"###\">###") + NL, 8);
}

// Gives seven lines: the opening tag, five items and the closing tag, with no break after the
// last. The caller must pass tags that belong together.
QString listOf(const QString &open, const QString &close)
{
    return open + NL + repeat(QStringLiteral("   <LI>") + NL, 5) + close;
}

// An entry's index is its place in the braces, separators included, so inserting or moving one
// changes what text() returns for those behind it. The switch has no default, which lets compilers
// warn when a new TagList value has no table here.
QList<TagItem> build(TagList list)
{
    switch (list) {
    case TagList::Basic:
        return {
            {QStringLiteral("Html"), QStringLiteral("<HTML>") + NL + NL + QStringLiteral("</HTML>")},
            {QStringLiteral("Head"), QStringLiteral("<HEAD>") + NL + NL + QStringLiteral("</HEAD>")},
            {QStringLiteral("Title"), QStringLiteral("<TITLE> </TITLE>")},
            {QStringLiteral("Body"), QStringLiteral("<BODY>") + NL + NL + QStringLiteral("</BODY>")},
        };
    case TagList::BodyInc:
        // These are attributes for a BODY tag that is already there, not tags. The leading blank
        // parts them from what stands before them.
        return {
            {QStringLiteral("Background"), QStringLiteral(" background=")},
            {QStringLiteral("bgColor"), QStringLiteral(" bgColor=")},
            {QStringLiteral("Text Color"), QStringLiteral(" text=")},
            {QStringLiteral("Link Colors"), QStringLiteral(" link=blue alink=red vlink=purple")},
            {QStringLiteral("Onload"), QStringLiteral(" onload=\"\"")},
        };
    case TagList::Mod:
        return {
            {QStringLiteral("Bold"), QStringLiteral("<b></b>")},
            {QStringLiteral("Italics"), QStringLiteral("<i></i>")},
            {QStringLiteral("Strong"), QStringLiteral("<strong></strong>")},
            {QStringLiteral("Underline"), QStringLiteral("<u></u>")},
            {QStringLiteral("Preformatted"), QStringLiteral("<pre></pre>")},
            {QStringLiteral("COMMENT"), QStringLiteral("<!--    -->")},
        };
    case TagList::Font:
        // The second entry must stay at index 1, the value of fontSizeIndex. Its text is empty
        // because the size is not known until the user answers; its caption is not empty, so it
        // does not count as a separator.
        return {
            {QStringLiteral("Plain <FONT>"), QStringLiteral("<FONT></FONT>")},
            {QStringLiteral("_w/Size"), QString()},
            {QStringLiteral("_w/Color"), QStringLiteral("<FONT color=></FONT>")},
            {QStringLiteral("_w/Face"), QStringLiteral("<FONT face=\"\"></FONT>")},
            {QStringLiteral("_w/All"), QStringLiteral("<FONT size= color= face=\"\"></FONT>")},
        };
    case TagList::Rule:
        return {
            {QStringLiteral("Plain <HR>"), QStringLiteral("<HR>")},
            {QStringLiteral("_w/Size"), QStringLiteral("<HR size=>")},
            {QStringLiteral("_w/Width"), QStringLiteral("<HR width=X>")},
            {QStringLiteral("_w/Color"), QStringLiteral("<HR color=>")},
            {QStringLiteral("_w/Align"), QStringLiteral("<HR align=>")},
            {QStringLiteral("_w/All"), QStringLiteral("<HR size= width= color= align=>")},
        };
    case TagList::Align:
        return {
            {QStringLiteral("Center"), QStringLiteral("<center></center>")},
            {QStringLiteral("Blockquote"), QStringLiteral("<blockquote></blockquote>")},
            {QStringLiteral("DIV"), QStringLiteral("<DIV ID=\"\"></DIV>")},
            {QStringLiteral("Span"), QStringLiteral("<span ID=\"\"></span>")},
        };
    case TagList::Table:
        return {
            {QStringLiteral("Table"),
             QStringLiteral("<TABLE><TR><TD>") + NL + NL + QStringLiteral("</TD></TR>") + NL + QStringLiteral("</TABLE>")},
            {QStringLiteral("_w/No Border"),
             QStringLiteral("<TABLE border=0 cellpadding=0 cellspacing=0 width=100%>") + NL + QStringLiteral("  <TR>")
                 + NL + QStringLiteral("    <TD></TD>") + NL + QStringLiteral("  </TR>") + NL
                 + QStringLiteral("</TABLE>")},
        };
    case TagList::FSet:
        // The two repeated frames match the two columns in COLS, "100,*"; change both together.
        // The empty entry is a separator and takes index 2, so the noframes entry has index 3.
        return {
            {QStringLiteral("Frameset"), QStringLiteral("<FRAMESET>") + NL + QStringLiteral("</FRAMESET>")},
            {QStringLiteral("_w/No Border"),
             QStringLiteral("<FRAMESET COLS=\"100,*\" FRAMEBORDER=0 FRAMESPACING=0 BORDER=0>") + NL
                 + repeat(QStringLiteral("    <FRAME SRC=\"\" NAME=\"\">") + NL, 2) + QStringLiteral("</FRAMESET>")},
            {QString(), QString()},
            {QStringLiteral("<noframes>"), QStringLiteral("<NOFRAMES></NOFRAMES>")},
        };
    case TagList::Frame:
        // Only the first entry is a tag; the other three are attributes with a leading blank, to
        // go inside one.
        return {
            {QStringLiteral("Frame"), QStringLiteral("<FRAME SRC=\"\" NAME=\"\">") + NL + QStringLiteral("</FRAME>")},
            {QStringLiteral("Margins"), QStringLiteral(" MARGINWIDTH=\"\"  MARGINHEIGHT=\"\"")},
            {QStringLiteral("No Scroll"), QStringLiteral(" SCROLLING=\"NO\"")},
            {QStringLiteral("NORESIZE"), QStringLiteral(" NORESIZE")},
        };
    case TagList::Form:
        // Separators take indexes 2 and 4, so TextArea is 3, Select 5 and the multiple one 6.
        return {
            {QStringLiteral("Use GET"),
             QStringLiteral("<FORM NAME=\"\" METHOD=\"GET\" ACTION=\"\">") + NL + NL + QStringLiteral("</FORM>")},
            {QStringLiteral("Use POST"),
             QStringLiteral("<FORM NAME=\"\" METHOD=\"POST\" ACTION=\"\">") + NL + NL + QStringLiteral("</FORM>")},
            {QString(), QString()},
            {QStringLiteral("TextArea"),
             QStringLiteral("<TEXTAREA NAME=\"\" COLS=\"40\" ROWS=\"6\" WRAP=\"VIRTUAL\">") + NL
                 + QStringLiteral("</TEXTAREA>")},
            {QString(), QString()},
            {QStringLiteral("Select"), QStringLiteral("<SELECT NAME=\"\">") + NL + selectOptions() + QStringLiteral("</SELECT>")},
            {QStringLiteral("_w/Multiple"),
             QStringLiteral("<SELECT MULTIPLE NAME=\"\" SIZE=\"3\">") + NL + selectOptions() + QStringLiteral("</SELECT>")},
        };
    case TagList::Input:
        return {
            {QStringLiteral("Text"), QStringLiteral("<INPUT TYPE=\"TEXT\" NAME=\"\" SIZE=\"24\" MAXLENGTH=\"80\">")},
            {QStringLiteral("Hidden"), QStringLiteral("<INPUT TYPE=\"HIDDEN\" NAME=\"\" VALUE=\"\">")},
            {QStringLiteral("Radio"), QStringLiteral("<INPUT TYPE=\"RADIO\" NAME=\"\" VALUE=\"\">")},
            {QStringLiteral("Checkbox"), QStringLiteral("<INPUT TYPE=\"CHECKBOX\" NAME=\"\" VALUE=\"YES\">")},
            {QStringLiteral("Password"), QStringLiteral("<INPUT TYPE=\"PASSWORD\" NAME=\"\" SIZE=\"24\" MAXLENGTH=\"80\">")},
            {QStringLiteral("File"),
             QStringLiteral("<INPUT TYPE=\"FILE\" NAME=\"\" ACCEPT=\"filetype/*\" SIZE=\"24\" MAXLENGTH=\"120\">")},
            {QStringLiteral("Reset"), QStringLiteral("<INPUT TYPE=\"RESET\" VALUE=\"Clear Form\">")},
            {QStringLiteral("Submit"), QStringLiteral("<INPUT TYPE=\"SUBMIT\" VALUE=\"Submit\">")},
        };
    case TagList::Ls:
        return {
            {QStringLiteral("Dots"), listOf(QStringLiteral("<UL type=disc>"), QStringLiteral("</UL>"))},
            {QStringLiteral("Circles"), listOf(QStringLiteral("<UL type=circle>"), QStringLiteral("</UL>"))},
            {QStringLiteral("Squares"), listOf(QStringLiteral("<UL type=square>"), QStringLiteral("</UL>"))},
        };
    case TagList::Ol:
        return {
            {QStringLiteral("Numbers"), listOf(QStringLiteral("<OL>"), QStringLiteral("</OL>"))},
            {QStringLiteral("Capitol Letters"), listOf(QStringLiteral("<OL type=A>"), QStringLiteral("</OL>"))},
            {QStringLiteral("LCase Letters"), listOf(QStringLiteral("<OL type=a>"), QStringLiteral("</OL>"))},
            {QStringLiteral("Cap. Roman Numerals"), listOf(QStringLiteral("<OL type=I>"), QStringLiteral("</OL>"))},
            {QStringLiteral("LCase Roman Numerals"), listOf(QStringLiteral("<OL type=i>"), QStringLiteral("</OL>"))},
        };
    case TagList::SpecialChar:
        // The texts are entities and not the characters themselves, so that a "less than" shows in
        // the page and does not open a tag.
        return {
            {QStringLiteral("quote"), QStringLiteral("&quot;")},
            {QStringLiteral("space"), QStringLiteral("&nbsp;")},
            {QStringLiteral("less than"), QStringLiteral("&lt;")},
            {QStringLiteral("greater than"), QStringLiteral("&gt;")},
            {QStringLiteral("amperstand"), QStringLiteral("&amp;")},
            {QStringLiteral("copyright"), QStringLiteral("&copy;")},
            // The registered sign, as the menu has always inserted.
            {QStringLiteral("trademark"), QStringLiteral("&reg;")},
        };
    }
    // Reached only by a value that is not one of the enumerators, such as a number cast to
    // TagList; the result is an empty list.
    return {};
}

} // namespace

QList<TagItem> items(TagList list)
{
    return build(list);
}

QString listName(TagList list)
{
    switch (list) {
    case TagList::Basic: return QStringLiteral("mnuTagsBasicList");
    case TagList::BodyInc: return QStringLiteral("mnuTagsBodyInc");
    case TagList::Mod: return QStringLiteral("mnuTagsModList");
    case TagList::Font: return QStringLiteral("mnuTagsFontList");
    case TagList::Rule: return QStringLiteral("mnuTagsRuleList");
    case TagList::Align: return QStringLiteral("mnuTagsAlignList");
    // Spelt with a small t in "mnutags", unlike the other names, so a lookup that minds letter
    // case must use exactly this form.
    case TagList::Table: return QStringLiteral("mnutagsTableList");
    case TagList::FSet: return QStringLiteral("mnuTagsFSetList");
    case TagList::Frame: return QStringLiteral("mnuTagsFrameList");
    case TagList::Form: return QStringLiteral("mnuTagsFormList");
    case TagList::Input: return QStringLiteral("mnuTagsInputList");
    case TagList::Ls: return QStringLiteral("mnuTagsLsList");
    case TagList::Ol: return QStringLiteral("mnuTagsOlList");
    case TagList::SpecialChar: return QStringLiteral("mnuTagsSpecialChar");
    }
    return QString();
}

// The range is tested first because QList::at requires a valid index. The entry's text is returned
// by value, so it outlives the list built for this call.
QString text(TagList list, int index)
{
    const QList<TagItem> all = build(list);
    if (index < 0 || index >= all.size())
        return QString();
    return all.at(index).text;
}

// The empty answer has to be ruled out before at(0) is read. "0", "8", "+1" and " 3" with a
// leading blank are all OutOfRange, since none begins with a digit from 1 to 7.
FontSizeVerdict judgeFontSize(const QString &answer)
{
    if (answer.isEmpty())
        return FontSizeVerdict::Empty;
    // Only the first character counts: "12" and "7a" go in as typed.
    const char16_t first = answer.at(0).unicode();
    return (first >= u'1' && first <= u'7') ? FontSizeVerdict::Accepted : FontSizeVerdict::OutOfRange;
}

// Puts the answer in unquoted and unchanged, so "3" gives size=3. It makes no check of its own;
// the answer should have been Accepted by judgeFontSize first.
QString fontSizeTag(const QString &answer)
{
    return QStringLiteral("<FONT size=") + answer + QStringLiteral("></FONT>");
}

QString imageTag()
{
    return QStringLiteral("<IMG SRC=\"\" NAME=\"\" width=X height=Y border=0 alt=\"\">");
}

QString anchorTag()
{
    return QStringLiteral("<A HREF=\"\"></A>");
}

// The hint is an HTML comment: it goes into the page's source, but a browser does not show it.
QString definitionListTag()
{
    return QStringLiteral("<DL>  <!-- List an item after <DT>, subitem after <DD> -->") + NL + QStringLiteral("    <DT>")
        + NL + QStringLiteral("        <DD>") + NL + QStringLiteral("</DL>");
}

// Uses the date part of the moment as it stands, without changing its time zone. The locale does
// the formatting because the month name must be in its language; dd pads the day to two digits, so
// the fifth of March begins "March 05," in English.
QString dateText(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.date(), QStringLiteral("MMMM dd, yyyy"));
}

} // namespace TagCatalogue
