/*
 * Builds fixed HTML and script texts to be put into a page. A menu index goes through dropMenuKind
 * to a kind name, and dropMenuScript turns that name into the text made by one of the four local
 * builders; scriptTagText goes from index to text directly. Each link value comes from
 * sampleLinkAddress by way of U(), which adds the double quotes without escaping, so the address
 * itself must not hold one. Nothing is kept between calls.
 */
#include "core/authoring/ScriptSnippets.h"

#include <QStringList>

namespace {

const QString NL = QStringLiteral("\r\n");

// The break goes between rows only, so a text ends without one, and an empty row becomes a blank
// line.
QString lines(const QStringList &rows)
{
    return rows.join(NL);
}

// An option value pointing at the sample address, in double quotes.
QString U()
{
    return QLatin1Char('"') + ScriptSnippets::sampleLinkAddress() + QLatin1Char('"');
}

// The list jumps as soon as another option is picked. The heading has an empty value, so its
// length is 0 and picking it leads nowhere; a heading with a value would be followed like a link.
QString drop()
{
    return lines({
        QStringLiteral("<FORM><SELECT NAME=\"\" onChange=\"if (this.options[this.selectedIndex].value.length != 0) "
                       "{window.location=this.options[this.selectedIndex].value;}\">"),
        QStringLiteral("<OPTION SELECTED VALUE=\"\">Heading (no link) here"),
        QStringLiteral("<OPTION VALUE=") + U() + QStringLiteral(">Tundrel 1"),
        QStringLiteral("<OPTION VALUE=") + U() + QStringLiteral(">Tundrel 2"),
        QStringLiteral("<OPTION VALUE=") + U() + QStringLiteral(">Tundrel 3"),
        QStringLiteral("</SELECT></FORM>"),
    });
}

// Picking an option does nothing until the button is pressed. Its handler reaches the list as
// elements[0] of the form, so the list must stay the first control there.
QString goBtn()
{
    return lines({
        QStringLiteral("<FORM>"),
        QStringLiteral("<SELECT>"),
        QStringLiteral("<OPTION SELECTED  VALUE=\"\">Heading (no link) here"),
        QStringLiteral("<OPTION VALUE=") + U() + QStringLiteral(">Tundrel 1"),
        QStringLiteral("<OPTION VALUE=") + U() + QStringLiteral(">Tundrel 2"),
        QStringLiteral("<OPTION VALUE=") + U() + QStringLiteral(">Tundrel 3"),
        QStringLiteral("</SELECT>"),
        QStringLiteral("<input TYPE=\"button\" VALUE=\"Go!\" onClick=\"if "
                       "(this.form.elements[0].options[this.form.elements[0].selectedIndex].value.length != 0) "
                       "{window.location=this.form.elements[0].options[this.form.elements[0].selectedIndex].value}\">"),
        QStringLiteral("</form>"),
    });
}

// The button hands its form to sendThis, which finds the list and the check box by the names sel1
// and optWnd. Rename them in the controls and in the script together.
QString wnd()
{
    return lines({
        QStringLiteral("<form>"),
        QStringLiteral("<select  name=\"sel1\" size=1>"),
        QStringLiteral("   <option value=") + U() + QStringLiteral(">Tundrel Link 1"),
        QStringLiteral("    <option value=") + U() + QStringLiteral(">Tundrel Link 2"),
        QStringLiteral("    <option value=") + U() + QStringLiteral(">Tundrel Link 3"),
        QStringLiteral("</select>&nbsp;<input type=\"button\" value=\"Go!\" onClick=\"sendThis(this.form)\"><br>"),
        QStringLiteral("<input type=\"checkbox\" name=\"optWnd\" value=\"ON\">Open in a new window</p></form>"),
        QStringLiteral("<script language=\"javascript\">"),
        QStringLiteral("<!--//"),
        QStringLiteral("function sendThis(xx){"),
        QStringLiteral("if (xx.optWnd.checked && !window.newWnd){"),
        QStringLiteral("  newWnd=window.open(\"\")"),
        QStringLiteral(" newWnd.location=xx.sel1.options[xx.sel1.selectedIndex].value "),
        QStringLiteral(" } else { "),
        QStringLiteral("  location=xx.sel1.options[xx.sel1.selectedIndex].value"),
        QStringLiteral(" }"),
        QStringLiteral("}"),
        QStringLiteral("//-->"),
        QStringLiteral("</script>"),
    });
}

// Writes one script line that fills a slot of the two-level array used by dCbo: group 0, item 1
// gives group[0][1]=new Option("Tundrel_1b", followed by the quoted address. The name is not
// escaped, so it must not hold a double quote. The address is added after the arg calls, so a
// percent sign in it is not taken for a placeholder.
QString groupOption(int group, int item, const QString &name)
{
    return QStringLiteral("group[%1][%2]=new Option(\"%3\",").arg(group).arg(item).arg(name) + U()
        + QLatin1Char(')');
}

// The first list chooses what the second one offers. The script counts the options of cbo1 when it
// runs, so it has to come after both lists, and the group numbers must follow the order of those
// options. On a change, redirect removes the old options from the last down to index 1, because
// removing one shifts those behind it, then writes the new ones from index 0. Group C is x = 2 and
// has four entries, so the list grows from three to four.
QString dCbo()
{
    return lines({
        QStringLiteral("<form name=\"frmCbo\">"),
        QStringLiteral("<select name=\"cbo1\" size=\"1\" onChange=\"redirect(this.options.selectedIndex)\">"),
        QStringLiteral("<option>Group A"),
        QStringLiteral("<option>Group B"),
        QStringLiteral("<option>Group C"),
        QStringLiteral("</select>"),
        QStringLiteral("<select name=\"cbo2\" size=\"1\">"),
        QStringLiteral("<option value=") + U() + QStringLiteral(">Tundrel_1a"),
        QStringLiteral("<option value=") + U() + QStringLiteral(">Tundrel_1b"),
        QStringLiteral("<option value=") + U() + QStringLiteral(">Tundrel_1c"),
        QStringLiteral("</select>"),
        QStringLiteral("<input type=\"button\" name=\"test\" value=\"Go!\" onClick=\"go()\">"),
        QString(),
        QStringLiteral("<script>"),
        QStringLiteral("<!--//"),
        QStringLiteral("var groups=document.frmCbo.cbo1.options.length"),
        QStringLiteral("var group=new Array(groups)"),
        QStringLiteral("for (i=0; i<groups; i++)"),
        QStringLiteral("group[i]=new Array()"),
        groupOption(0, 0, QStringLiteral("Tundrel_1a")),
        groupOption(0, 1, QStringLiteral("Tundrel_1b")),
        groupOption(0, 2, QStringLiteral("Tundrel_1c")),
        QString(),
        groupOption(1, 0, QStringLiteral("Tundrel_2a")),
        groupOption(1, 1, QStringLiteral("Tundrel_2b")),
        groupOption(1, 2, QStringLiteral("Tundrel_2c")),
        QString(),
        groupOption(2, 0, QStringLiteral("Tundrel_3a")),
        groupOption(2, 1, QStringLiteral("Tundrel_3b")),
        groupOption(2, 2, QStringLiteral("Tundrel_3c")),
        groupOption(2, 3, QStringLiteral("Tundrel_3d")),
        QString(),
        QStringLiteral("var tmpCbo=document.frmCbo.cbo2"),
        QStringLiteral("function redirect(x){"),
        QStringLiteral(" for (m=tmpCbo.options.length-1;m>0;m--)"),
        QStringLiteral("   tmpCbo.options[m]=null"),
        QStringLiteral("   for (i=0;i<group[x].length;i++){"),
        QStringLiteral("      tmpCbo.options[i]=new Option(group[x][i].text,group[x][i].value)"),
        QStringLiteral("   }"),
        QStringLiteral("  tmpCbo.options[0].selected=true"),
        QStringLiteral("}"),
        QStringLiteral(" function go(){"),
        QStringLiteral("  location=tmpCbo.options[tmpCbo.selectedIndex].value"),
        QStringLiteral(" }"),
        QStringLiteral("//-->"),
        QStringLiteral("</script>"),
        QStringLiteral("</form>"),
    });
}

} // namespace

QString ScriptSnippets::sampleLinkAddress()
{
    return QStringLiteral("http://www.example.com/");
}

QString ScriptSnippets::scriptTagText(int index)
{
    switch (index) {
    case 0:
        // The doubled break leaves one empty row between the markers for the code. The two slashes
        // make the closing marker a comment for JavaScript.
        return QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">") + NL + QStringLiteral("<!--//") + NL + NL
            + QStringLiteral("//-->") + NL + QStringLiteral("</SCRIPT>");
    case 1:
        return QStringLiteral("<SCRIPT LANGUAGE=\"VBScript\">") + NL + QStringLiteral("<!--") + NL + NL
            + QStringLiteral("-->") + NL + QStringLiteral("</SCRIPT>");
    case 2:
        return QStringLiteral("<STYLE TYPE=\"text/css\">") + NL + QStringLiteral("<!--//") + NL + NL
            + QStringLiteral("//-->") + NL + QStringLiteral("</STYLE>");
    default:
        // Applet, Object and Embed have no text of their own.
        return QString();
    }
}

// The position in the list is the menu index, and the spelling must equal the names dropMenuScript
// compares with, letter case included: "Wnd" has a capital although its builder is wnd. Index -1
// or 4 gives an empty name, for which dropMenuScript returns an empty text.
QString ScriptSnippets::dropMenuKind(int index)
{
    static const QStringList kinds = {QStringLiteral("drop"), QStringLiteral("goBtn"), QStringLiteral("Wnd"),
                                      QStringLiteral("dCbo")};
    return (index >= 0 && index < kinds.size()) ? kinds.at(index) : QString();
}

QString ScriptSnippets::dropMenuScript(const QString &kind)
{
    if (kind == QLatin1String("drop"))
        return drop();
    if (kind == QLatin1String("goBtn"))
        return goBtn();
    if (kind == QLatin1String("Wnd"))
        return wnd();
    if (kind == QLatin1String("dCbo"))
        return dCbo();
    return QString();
}
