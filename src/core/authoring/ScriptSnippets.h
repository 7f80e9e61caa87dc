#pragma once

#include <QString>

// Script and style skeletons and the four sample drop-down menus of the Scripts menu.
// Texts use CR LF line breaks, like the Tags menu's.

namespace ScriptSnippets {

// The one sample address every generated menu links to.
QString sampleLinkAddress();

// The Script Tags entry by index: 0 JavaScript, 1 VB Script, 2 Style; "" for Applet,
// Object, Embed (3 to 5), which insert nothing, and for any other index.
QString scriptTagText(int index);

// The kind name of a Drop Menus entry by index ("drop", "goBtn", "Wnd", "dCbo"); "" otherwise.
QString dropMenuKind(int index);

// The whole text of a sample drop-down menu; "" for an unknown kind.
QString dropMenuScript(const QString &kind);

} // namespace ScriptSnippets
