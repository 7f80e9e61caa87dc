/*
 * Supplies the expected texts for the tests of TagCatalogue, written by hand so that they do not
 * come from the code under test. The texts are in piece notation: quoted parts are literal, Q
 * stands where the HTML has a double quote, NL where a line ends, and a number with x repeats the
 * group in brackets. expandPieces() turns this into the real text. Three functions fill data
 * tables and belong in a test's _data function, whose test fetches the columns by the names given
 * here; checkSingleEntries() compares directly.
 */
#include "CatalogueTables.h"

#include "PieceNotation.h"
#include "core/authoring/TagCatalogue.h"

#include <QtTest>

// The expected texts, typed in from the catalogue's tables in their piece notation.
// Kept apart from the test class: raw strings holding ")" confuse moc.

using TagCatalogue::TagList;

// One row for each catalogue entry, found by its list and its index in that list, counted from 0.
// An entry added to, removed from or moved within a list changes the indexes of those after it,
// and the rows here have to follow.
void addTagEntryRows()
{
    QTest::addColumn<TagList>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pieces");
    // The row's tag is made of the list's name and the index, so a failure names the entry to look
    // up.
    auto row = [](TagList list, int index, const char *caption, const char *pieces) {
        QTest::addRow("%s_%d", qPrintable(TagCatalogue::listName(list)), index)
            << list << index << QString::fromUtf8(caption) << QString::fromUtf8(pieces);
    };
    // With ~ in the delimiter, the raw string ends only at )~" and can hold quotes and brackets as
    // they are.
    row(TagList::Basic, 0, "Html", R"~("<HTML>" NL NL "</HTML>")~");
    row(TagList::Basic, 1, "Head", R"~("<HEAD>" NL NL "</HEAD>")~");
    row(TagList::Basic, 2, "Title", R"~("<TITLE> </TITLE>")~");
    row(TagList::Basic, 3, "Body", R"~("<BODY>" NL NL "</BODY>")~");

    // These are attributes to be put into an existing tag, and each begins with a blank to set it
    // apart from what stands before it.
    row(TagList::BodyInc, 0, "Background", R"~(" background=")~");
    row(TagList::BodyInc, 1, "bgColor", R"~(" bgColor=")~");
    row(TagList::BodyInc, 2, "Text Color", R"~(" text=")~");
    row(TagList::BodyInc, 3, "Link Colors", R"~(" link=blue alink=red vlink=purple")~");
    // Two Q in a row make an empty pair of quotes, giving onload="" with room for a value.
    row(TagList::BodyInc, 4, "Onload", R"~(" onload=" Q Q)~");

    row(TagList::Mod, 0, "Bold", R"~("<b></b>")~");
    row(TagList::Mod, 1, "Italics", R"~("<i></i>")~");
    row(TagList::Mod, 2, "Strong", R"~("<strong></strong>")~");
    row(TagList::Mod, 3, "Underline", R"~("<u></u>")~");
    row(TagList::Mod, 4, "Preformatted", R"~("<pre></pre>")~");
    row(TagList::Mod, 5, "COMMENT", R"~("<!--    -->")~");

    row(TagList::Font, 0, "Plain <FONT>", R"~("<FONT></FONT>")~");
    // An entry with a caption but no text; the row holds it to that.
    row(TagList::Font, 1, "_w/Size", "");
    row(TagList::Font, 2, "_w/Color", R"~("<FONT color=></FONT>")~");
    row(TagList::Font, 3, "_w/Face", R"~("<FONT face=" Q Q "></FONT>")~");
    row(TagList::Font, 4, "_w/All", R"~("<FONT size= color= face=" Q Q "></FONT>")~");

    row(TagList::Rule, 0, "Plain <HR>", R"~("<HR>")~");
    row(TagList::Rule, 1, "_w/Size", R"~("<HR size=>")~");
    row(TagList::Rule, 2, "_w/Width", R"~("<HR width=X>")~");
    row(TagList::Rule, 3, "_w/Color", R"~("<HR color=>")~");
    row(TagList::Rule, 4, "_w/Align", R"~("<HR align=>")~");
    row(TagList::Rule, 5, "_w/All", R"~("<HR size= width= color= align=>")~");

    row(TagList::Align, 0, "Center", R"~("<center></center>")~");
    row(TagList::Align, 1, "Blockquote", R"~("<blockquote></blockquote>")~");
    row(TagList::Align, 2, "DIV", R"~("<DIV ID=" Q Q "></DIV>")~");
    row(TagList::Align, 3, "Span", R"~("<span ID=" Q Q "></span>")~");

    row(TagList::Table, 0, "Table", R"~("<TABLE><TR><TD>" NL NL "</TD></TR>" NL "</TABLE>")~");
    // The blanks at the start of the quoted parts are the indentation of the inserted HTML and
    // belong to the expected text.
    row(TagList::Table, 1, "_w/No Border",
        R"~("<TABLE border=0 cellpadding=0 cellspacing=0 width=100%>" NL "  <TR>" NL "    <TD></TD>" NL "  </TR>" NL "</TABLE>")~");

    row(TagList::FSet, 0, "Frameset", R"~("<FRAMESET>" NL "</FRAMESET>")~");
    // The group in brackets comes twice, each time with its own line end, so two indented FRAME
    // lines stand between the opening and the closing tag.
    row(TagList::FSet, 1, "_w/No Border",
        R"~("<FRAMESET COLS=" Q "100,*" Q " FRAMEBORDER=0 FRAMESPACING=0 BORDER=0>" NL 2 x ( "    <FRAME SRC=" Q Q " NAME=" Q Q ">" NL ) "</FRAMESET>")~");
    // Caption and text are both empty, but the entry still takes up index 2, which is why the next
    // one is 3. The Form list has two such entries, at 2 and 4.
    row(TagList::FSet, 2, "", "");
    row(TagList::FSet, 3, "<noframes>", R"~("<NOFRAMES></NOFRAMES>")~");

    row(TagList::Frame, 0, "Frame", R"~("<FRAME SRC=" Q Q " NAME=" Q Q ">" NL "</FRAME>")~");
    // Like the body attributes, this and the next two entries begin with a blank to follow a tag's
    // name. The two blanks before MARGINHEIGHT are part of the text.
    row(TagList::Frame, 1, "Margins", R"~(" MARGINWIDTH=" Q Q "  MARGINHEIGHT=" Q Q)~");
    row(TagList::Frame, 2, "No Scroll", R"~(" SCROLLING=" Q "NO" Q)~");
    row(TagList::Frame, 3, "NORESIZE", R"~(" NORESIZE")~");

    row(TagList::Form, 0, "Use GET",
        R"~("<FORM NAME=" Q Q " METHOD=" Q "GET" Q " ACTION=" Q Q ">" NL NL "</FORM>")~");
    row(TagList::Form, 1, "Use POST",
        R"~("<FORM NAME=" Q Q " METHOD=" Q "POST" Q " ACTION=" Q Q ">" NL NL "</FORM>")~");
    row(TagList::Form, 2, "", "");
    row(TagList::Form, 3, "TextArea",
        R"~("<TEXTAREA NAME=" Q Q " COLS=" Q "40" Q " ROWS=" Q "6" Q " WRAP=" Q "VIRTUAL" Q ">" NL "</TEXTAREA>")~");
    row(TagList::Form, 4, "", "");
    // Eight equal OPTION lines, with ### in both places the user has to fill in.
    row(TagList::Form, 5, "Select",
        R"~("<SELECT NAME=" Q Q ">" NL 8 x ( "<OPTION VALUE=" Q "###" Q ">###" NL ) "</SELECT>")~");
    // Differs from the entry before by MULTIPLE and a SIZE of 3; the eight options are the same.
    row(TagList::Form, 6, "_w/Multiple",
        R"~("<SELECT MULTIPLE NAME=" Q Q " SIZE=" Q "3" Q ">" NL 8 x ( "<OPTION VALUE=" Q "###" Q ">###" NL ) "</SELECT>")~");

    row(TagList::Input, 0, "Text",
        R"~("<INPUT TYPE=" Q "TEXT" Q " NAME=" Q Q " SIZE=" Q "24" Q " MAXLENGTH=" Q "80" Q ">")~");
    row(TagList::Input, 1, "Hidden", R"~("<INPUT TYPE=" Q "HIDDEN" Q " NAME=" Q Q " VALUE=" Q Q ">")~");
    row(TagList::Input, 2, "Radio", R"~("<INPUT TYPE=" Q "RADIO" Q " NAME=" Q Q " VALUE=" Q Q ">")~");
    row(TagList::Input, 3, "Checkbox", R"~("<INPUT TYPE=" Q "CHECKBOX" Q " NAME=" Q Q " VALUE=" Q "YES" Q ">")~");
    row(TagList::Input, 4, "Password",
        R"~("<INPUT TYPE=" Q "PASSWORD" Q " NAME=" Q Q " SIZE=" Q "24" Q " MAXLENGTH=" Q "80" Q ">")~");
    row(TagList::Input, 5, "File",
        R"~("<INPUT TYPE=" Q "FILE" Q " NAME=" Q Q " ACCEPT=" Q "filetype/*" Q " SIZE=" Q "24" Q " MAXLENGTH=" Q "120" Q ">")~");
    row(TagList::Input, 6, "Reset", R"~("<INPUT TYPE=" Q "RESET" Q " VALUE=" Q "Clear Form" Q ">")~");
    row(TagList::Input, 7, "Submit", R"~("<INPUT TYPE=" Q "SUBMIT" Q " VALUE=" Q "Submit" Q ">")~");

    // The three bullet lists differ in their type alone. Each holds five item lines, indented by
    // three blanks.
    row(TagList::Ls, 0, "Dots", R"~("<UL type=disc>" NL 5 x ( "   <LI>" NL ) "</UL>")~");
    row(TagList::Ls, 1, "Circles", R"~("<UL type=circle>" NL 5 x ( "   <LI>" NL ) "</UL>")~");
    row(TagList::Ls, 2, "Squares", R"~("<UL type=square>" NL 5 x ( "   <LI>" NL ) "</UL>")~");
    // No type is given because HTML numbers an ordered list with decimal figures by default; the
    // other four name theirs.
    row(TagList::Ol, 0, "Numbers", R"~("<OL>" NL 5 x ( "   <LI>" NL ) "</OL>")~");
    row(TagList::Ol, 1, "Capitol Letters", R"~("<OL type=A>" NL 5 x ( "   <LI>" NL ) "</OL>")~");
    row(TagList::Ol, 2, "LCase Letters", R"~("<OL type=a>" NL 5 x ( "   <LI>" NL ) "</OL>")~");
    row(TagList::Ol, 3, "Cap. Roman Numerals", R"~("<OL type=I>" NL 5 x ( "   <LI>" NL ) "</OL>")~");
    row(TagList::Ol, 4, "LCase Roman Numerals", R"~("<OL type=i>" NL 5 x ( "   <LI>" NL ) "</OL>")~");

    // Entities in place of characters that HTML reads as markup or that are hard to type.
    row(TagList::SpecialChar, 0, "quote", R"~("&quot;")~");
    row(TagList::SpecialChar, 1, "space", R"~("&nbsp;")~");
    row(TagList::SpecialChar, 2, "less than", R"~("&lt;")~");
    row(TagList::SpecialChar, 3, "greater than", R"~("&gt;")~");
    row(TagList::SpecialChar, 4, "amperstand", R"~("&amp;")~");
    row(TagList::SpecialChar, 5, "copyright", R"~("&copy;")~");
    row(TagList::SpecialChar, 6, "trademark", R"~("&reg;")~");
}

// Covers the three texts that have a function of their own instead of a place in a list. It must
// be called from a running test function, and the first mismatch returns from here, leaving the
// texts after it unchecked.
void checkSingleEntries()
{
    QCOMPARE(TagCatalogue::imageTag(),
             expandPieces(R"~("<IMG SRC=" Q Q " NAME=" Q Q " width=X height=Y border=0 alt=" Q Q ">")~"));
    QCOMPARE(TagCatalogue::anchorTag(), expandPieces(R"~("<A HREF=" Q Q "></A>")~"));
    // The HTML comment about DT and DD is part of the inserted text, a hint for the user, and is
    // compared with the rest.
    QCOMPARE(TagCatalogue::definitionListTag(),
             expandPieces(R"~("<DL>  <!-- List an item after <DT>, subitem after <DD> -->" NL "    <DT>" NL "        <DD>" NL "</DL>")~"));
}

// Indexes 0 to 2 give a skeleton with an empty line in the middle for the user's own code; the
// rows after them expect no text.
void addScriptSkeletonRows()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("pieces");
    // The slashes before --> turn that line into a JavaScript comment, so the script engine skips
    // it. VBScript has no such comments, and its row goes without them.
    QTest::newRow("JavaScript") << 0
                                << QStringLiteral(R"~("<SCRIPT LANGUAGE=" Q "JavaScript" Q ">" NL "<!--//" NL NL "//-->" NL "</SCRIPT>")~");
    QTest::newRow("VB Script") << 1 << QStringLiteral(R"~("<SCRIPT LANGUAGE=" Q "VBScript" Q ">" NL "<!--" NL NL "-->" NL "</SCRIPT>")~");
    QTest::newRow("Style") << 2 << QStringLiteral(R"~("<STYLE TYPE=" Q "text/css" Q ">" NL "<!--//" NL NL "//-->" NL "</STYLE>")~");
    // This index and the next two have a name but no skeleton, so nothing is expected.
    QTest::newRow("Applet") << 3 << QString();
    QTest::newRow("Object") << 4 << QString();
    QTest::newRow("Embed") << 5 << QString();
    // One past the last named entry: an index outside the table must give an empty text as well.
    QTest::newRow("outside") << 6 << QString();
}

// One row for each kind of drop-down menu, known both by a number and by a short name. Each
// element of lines is one line of the generated HTML, so the pieces hold no NL, and an empty
// element is an empty line.
void addDropMenuRows()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("lines");
    // The menu jumps as soon as an entry is chosen. The heading has an empty value, and the length
    // test in onChange keeps the page where it is when the heading is picked.
    QTest::newRow("drop") << 0 << QStringLiteral("drop") << QStringList{
        R"~("<FORM><SELECT NAME=" Q Q " onChange=" Q "if (this.options[this.selectedIndex].value.length != 0) {window.location=this.options[this.selectedIndex].value;}" Q ">")~",
        R"~("<OPTION SELECTED VALUE=" Q Q ">Heading (no link) here")~",
        R"~("<OPTION VALUE=" Q U Q ">Tundrel 1")~",
        R"~("<OPTION VALUE=" Q U Q ">Tundrel 2")~",
        R"~("<OPTION VALUE=" Q U Q ">Tundrel 3")~",
        R"~("</SELECT></FORM>")~",
    };
    // Here a button does the jump. Its script finds the list as elements[0], by position and not
    // by name, so the SELECT has to remain the first control of the form.
    QTest::newRow("goBtn") << 1 << QStringLiteral("goBtn") << QStringList{
        R"~("<FORM>")~",
        R"~("<SELECT>")~",
        R"~("<OPTION SELECTED  VALUE=" Q Q ">Heading (no link) here")~",
        R"~("<OPTION VALUE=" Q U Q ">Tundrel 1")~",
        R"~("<OPTION VALUE=" Q U Q ">Tundrel 2")~",
        R"~("<OPTION VALUE=" Q U Q ">Tundrel 3")~",
        R"~("</SELECT>")~",
        R"~("<input TYPE=" Q "button" Q " VALUE=" Q "Go!" Q " onClick=" Q "if (this.form.elements[0].options[this.form.elements[0].selectedIndex].value.length != 0) {window.location=this.form.elements[0].options[this.form.elements[0].selectedIndex].value}" Q ">")~",
        R"~("</form>")~",
    };
    // The button passes its form to sendThis(), which reads the list and the checkbox by the names
    // sel1 and optWnd; a name changed in the form must be changed in the script too. newWnd is
    // assigned without var, which makes it the window.newWnd that the condition looks at.
    QTest::newRow("Wnd") << 2 << QStringLiteral("Wnd") << QStringList{
        R"~("<form>")~",
        R"~("<select  name=" Q "sel1" Q " size=1>")~",
        R"~("   <option value=" Q U Q ">Tundrel Link 1")~",
        R"~("    <option value=" Q U Q ">Tundrel Link 2")~",
        R"~("    <option value=" Q U Q ">Tundrel Link 3")~",
        R"~("</select>&nbsp;<input type=" Q "button" Q " value=" Q "Go!" Q " onClick=" Q "sendThis(this.form)" Q "><br>")~",
        R"~("<input type=" Q "checkbox" Q " name=" Q "optWnd" Q " value=" Q "ON" Q ">Open in a new window</p>" "</form>")~",
        R"~("<script language=" Q "javascript" Q ">")~",
        R"~("<!--//")~",
        R"~("function sendThis(xx){")~",
        R"~("if (xx.optWnd.checked && !window.newWnd){")~",
        R"~("  newWnd=window.open(" Q Q ")")~",
        R"~(" newWnd.location=xx.sel1.options[xx.sel1.selectedIndex].value ")~",
        R"~(" } else { ")~",
        R"~("  location=xx.sel1.options[xx.sel1.selectedIndex].value")~",
        R"~(" }")~",
        R"~("}")~",
        R"~("//-->")~",
        R"~("</script>")~",
    };
    // The first list picks a group and redirect() refills the second. For Group C, x is 2: entries
    // are removed from the last down to 1, so that the remaining indexes stay valid, and entries 0
    // to 3 are then written from group[2], which replaces the old entry 0. The second list starts
    // out with the first group's entries because redirect() runs only on a change. The script
    // counts the options of cbo1 as it loads and therefore has to come after both lists; another
    // group needs an option there and a filled group[3].
    QTest::newRow("dCbo") << 3 << QStringLiteral("dCbo") << QStringList{
        R"~("<form name=" Q "frmCbo" Q ">")~",
        R"~("<select name=" Q "cbo1" Q " size=" Q "1" Q " onChange=" Q "redirect(this.options.selectedIndex)" Q ">")~",
        R"~("<option>Group A")~",
        R"~("<option>Group B")~",
        R"~("<option>Group C")~",
        R"~("</select>")~",
        R"~("<select name=" Q "cbo2" Q " size=" Q "1" Q ">")~",
        R"~("<option value=" Q U Q ">Tundrel_1a")~",
        R"~("<option value=" Q U Q ">Tundrel_1b")~",
        R"~("<option value=" Q U Q ">Tundrel_1c")~",
        R"~("</select>")~",
        R"~("<input type=" Q "button" Q " name=" Q "test" Q " value=" Q "Go!" Q " onClick=" Q "go()" Q ">")~",
        "",
        R"~("<script>")~",
        R"~("<!--//")~",
        R"~("var groups=document.frmCbo.cbo1.options.length")~",
        R"~("var group=new Array(groups)")~",
        R"~("for (i=0; i<groups; i++)")~",
        R"~("group[i]=new Array()")~",
        R"~("group[0][0]=new Option(" Q "Tundrel_1a" Q "," Q U Q ")")~",
        R"~("group[0][1]=new Option(" Q "Tundrel_1b" Q "," Q U Q ")")~",
        R"~("group[0][2]=new Option(" Q "Tundrel_1c" Q "," Q U Q ")")~",
        "",
        R"~("group[1][0]=new Option(" Q "Tundrel_2a" Q "," Q U Q ")")~",
        R"~("group[1][1]=new Option(" Q "Tundrel_2b" Q "," Q U Q ")")~",
        R"~("group[1][2]=new Option(" Q "Tundrel_2c" Q "," Q U Q ")")~",
        "",
        R"~("group[2][0]=new Option(" Q "Tundrel_3a" Q "," Q U Q ")")~",
        R"~("group[2][1]=new Option(" Q "Tundrel_3b" Q "," Q U Q ")")~",
        R"~("group[2][2]=new Option(" Q "Tundrel_3c" Q "," Q U Q ")")~",
        R"~("group[2][3]=new Option(" Q "Tundrel_3d" Q "," Q U Q ")")~",
        "",
        R"~("var tmpCbo=document.frmCbo.cbo2")~",
        R"~("function redirect(x){")~",
        R"~(" for (m=tmpCbo.options.length-1;m>0;m--)")~",
        R"~("   tmpCbo.options[m]=null")~",
        R"~("   for (i=0;i<group[x].length;i++){")~",
        R"~("      tmpCbo.options[i]=new Option(group[x][i].text,group[x][i].value)")~",
        R"~("   }")~",
        R"~("  tmpCbo.options[0].selected=true")~",
        R"~("}")~",
        R"~(" function go(){")~",
        R"~("  location=tmpCbo.options[tmpCbo.selectedIndex].value")~",
        R"~(" }")~",
        R"~("//-->")~",
        R"~("</script>")~",
        R"~("</form>")~",
    };
}
