#pragma once

#include <QByteArrayView>
#include <QList>

// Colours a page as a web developer reads it: HTML with the elements and attributes of
// HtmlVocabulary, the CSS of <style> elements and style="…" values, the JavaScript of
// <script> elements and on…="…" values; and style sheets and scripts on their own.
//
// Works on the engine's UTF-8 bytes, one style per byte, and goes line by line: each line
// ends in a state that the next line starts from, so a change restyles from its own line
// on. Only ASCII is looked at; the bytes of other characters take the style around them.
namespace PageLexer {

enum Style : unsigned char {
    Text,
    Tag,              // a known element's name and its < / >
    UnknownTag,
    Attribute,
    UnknownAttribute,
    AttributeValue,
    Entity,
    Comment,
    Declaration,      // <!DOCTYPE …>, <![CDATA[ … ]]>
    ServerCode,       // <?php … ?>, <% … %>
    CssDefault,
    CssSelector,      // an element name in a selector, *
    CssClass,         // .class and #id
    CssPseudo,        // :hover, ::before
    CssAtRule,        // @media, @import, …
    CssProperty,
    CssUnknownProperty,
    CssValue,
    CssNumber,        // numbers with their units, #hex colours
    CssString,
    CssComment,
    CssImportant,     // !important
    JsDefault,        // names and punctuation
    JsKeyword,        // keywords of today's JavaScript, and =>
    JsNumber,
    JsString,
    JsTemplate,       // `…` outside its ${…} parts
    JsRegex,
    JsComment,
    JsOperator,
    StyleCount
};

// What a page is as a whole.
enum class Kind { Html, Css, JavaScript };

// The state at the start of a page of that kind.
int startState(Kind kind);
// The fold depth a state carries: the number of parts open where it stands.
int foldDepth(int state);

struct Line
{
    int endState = 0;
    // The smallest fold depth anywhere in the line and the depth at its end; the depth at
    // its start is foldDepth() of the previous line's endState.
    int depthMin = 0;
    int depthEnd = 0;
};

// Styles text, which starts at the beginning of a line in state state, into styles (as many
// bytes as text). Gives one Line for each line break of text, and one for the text after
// the last break when there is any.
QList<Line> style(QByteArrayView text, int state, char *styles);

} // namespace PageLexer
