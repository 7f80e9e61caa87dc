// The data file of the completion lists: edit the names here only.
#include "core/authoring/HtmlVocabulary.h"

#include <algorithm>

namespace HtmlVocabulary {

namespace {

// Turns one space-separated literal into a QStringList in ascending order without duplicates. The
// four public lists are built through it, so a new name may go anywhere in its literal: the order
// in the source has no effect on the result.
QStringList sortedWords(const char *words)
{
    // Skipping empty parts matters because the literals are joined from many pieces: a doubled or
    // trailing space would otherwise put an empty name into the list.
    QStringList list = QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // QString's own comparison is used here and again by the binary search in isVoidElement(), and
    // the two must agree or names present in the list would not be found.
    std::sort(list.begin(), list.end());
    // std::unique drops only equal neighbours, so it has to come after the sort. With "b a b" the
    // sort gives a, b, b and this line leaves a, b.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// Neighbouring string literals are joined with nothing between them, so each piece but the last
// has to end in a space. Without it "caption" and "cite" would fuse into the single name
// "captioncite". Names must be in lower case, because lookups lower the name they are asked for
// and then compare exactly.
const char kElements[] =
    "a abbr address area article aside audio b base bdi bdo blockquote body br button canvas caption "
    "cite code col colgroup data datalist dd del details dfn dialog div dl dt em embed fieldset "
    "figcaption figure footer form h1 h2 h3 h4 h5 h6 head header hgroup hr html i iframe img input ins "
    "kbd label legend li link main map mark menu meta meter nav noscript object ol optgroup option "
    "output p picture pre progress q rp rt ruby s samp script search section select slot small source "
    "span strong style sub summary sup table tbody td template textarea tfoot th thead time title tr "
    "track u ul var video wbr";

// Each name here stands in kElements too. The page lexer asks both lists: kElements decides
// whether a tag counts as known, this one whether it leaves the fold depth alone. A name entered
// only here would be treated as void and still be shown as unknown.
const char kVoid[] = "area base br col embed hr img input link meta source track wbr";

// The comments between the pieces vanish before the literals are joined, so the groups form one
// list and the last piece of a group needs its trailing space as well. The lexer accepts a name of
// "on" plus a letter as a handler without asking this list, so a missing handler affects the
// offered names and not the colouring.
const char kAttributes[] =
    // global
    "accesskey autocapitalize autocorrect autofocus class contenteditable dir draggable enterkeyhint "
    "hidden id inert inputmode is itemid itemprop itemref itemscope itemtype lang nonce popover "
    "spellcheck style tabindex title translate writingsuggestions "
    // per element
    "abbr accept accept-charset action allow allowfullscreen alpha alt as async autocomplete autoplay "
    "blocking charset checked cite colorspace cols colspan content controls coords crossorigin data "
    "datetime decoding default defer dirname disabled download enctype fetchpriority for form "
    "formaction formenctype formmethod formnovalidate formtarget headers height high href hreflang "
    "http-equiv imagesizes imagesrcset integrity ismap kind label list loading loop low max maxlength "
    "media method min minlength multiple muted name nomodule novalidate open optimum pattern ping "
    "placeholder playsinline popovertarget popovertargetaction poster preload readonly referrerpolicy "
    "rel required reversed rows rowspan sandbox scope selected shadowrootclonable "
    "shadowrootdelegatesfocus shadowrootmode shape size sizes slot span src srcdoc srclang srcset start "
    "step target type usemap value width wrap "
    // event handlers
    "onabort onafterprint onbeforeprint onbeforeunload onblur oncancel onchange onclick onclose "
    "oncontextmenu oncopy oncut ondblclick ondrag ondragend ondragenter ondragleave ondragover "
    "ondragstart ondrop onerror onfocus onhashchange oninput oninvalid onkeydown onkeypress onkeyup "
    "onload onmessage onmousedown onmouseenter onmouseleave onmousemove onmouseout onmouseover "
    "onmouseup onoffline ononline onpagehide onpageshow onpaste onpopstate onreset onresize onscroll "
    "onselect onstorage onsubmit ontoggle onunload onwheel";

// A property missing here is coloured as unknown by the page lexer. Names that begin with "-" need
// no entry, since the lexer accepts custom and prefixed properties by that first character. The
// lexer also gives up on names longer than 48 bytes, so a longer entry would be offered but never
// recognised.
const char kCss[] =
    "accent-color align-content align-items align-self all animation animation-delay animation-direction "
    "animation-duration animation-fill-mode animation-iteration-count animation-name animation-play-state "
    "animation-timing-function appearance aspect-ratio backdrop-filter backface-visibility background "
    "background-attachment background-blend-mode background-clip background-color background-image "
    "background-origin background-position background-repeat background-size block-size border "
    "border-block border-block-end border-block-start border-bottom border-bottom-color "
    "border-bottom-left-radius border-bottom-right-radius border-bottom-style border-bottom-width "
    "border-collapse border-color border-image border-inline border-inline-end border-inline-start "
    "border-left border-left-color border-left-style border-left-width border-radius border-right "
    "border-right-color border-right-style border-right-width border-spacing border-style border-top "
    "border-top-color border-top-left-radius border-top-right-radius border-top-style border-top-width "
    "border-width bottom box-shadow box-sizing break-after break-before break-inside caption-side "
    "caret-color clear clip-path color color-scheme column-count column-gap column-rule column-span "
    "column-width columns contain container container-name container-type content counter-increment "
    "counter-reset cursor direction display empty-cells filter flex flex-basis flex-direction flex-flow "
    "flex-grow flex-shrink flex-wrap float font font-family font-feature-settings font-kerning font-size "
    "font-stretch font-style font-variant font-variant-numeric font-weight gap grid grid-area "
    "grid-auto-columns grid-auto-flow grid-auto-rows grid-column grid-column-end grid-column-start "
    "grid-row grid-row-end grid-row-start grid-template grid-template-areas grid-template-columns "
    "grid-template-rows height hyphens image-rendering inline-size inset inset-block inset-inline "
    "isolation justify-content justify-items justify-self left letter-spacing line-height list-style "
    "list-style-image list-style-position list-style-type margin margin-block margin-block-end "
    "margin-block-start margin-bottom margin-inline margin-inline-end margin-inline-start margin-left "
    "margin-right margin-top mask max-block-size max-height max-inline-size max-width min-block-size "
    "min-height min-inline-size min-width mix-blend-mode object-fit object-position opacity order "
    "orphans outline outline-color outline-offset outline-style outline-width overflow overflow-wrap "
    "overflow-x overflow-y overscroll-behavior padding padding-block padding-block-end "
    "padding-block-start padding-bottom padding-inline padding-inline-end padding-inline-start "
    "padding-left padding-right padding-top page-break-after page-break-before page-break-inside "
    "perspective place-content place-items place-self pointer-events position quotes resize right "
    "rotate row-gap scale scroll-behavior scroll-margin scroll-padding scroll-snap-align "
    "scroll-snap-type scrollbar-color scrollbar-gutter scrollbar-width tab-size table-layout text-align "
    "text-align-last text-decoration text-decoration-color text-decoration-line text-decoration-style "
    "text-decoration-thickness text-indent text-overflow text-shadow text-transform "
    "text-underline-offset text-wrap top touch-action transform transform-origin transform-style "
    "transition transition-delay transition-duration transition-property transition-timing-function "
    "translate unicode-bidi user-select vertical-align visibility white-space widows width will-change "
    "word-break word-spacing writing-mode z-index";

} // namespace

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference. C++ guards the initialisation of a local static, so first calls from two threads
// still build it once.
const QStringList &elements()
{
    static const QStringList list = sortedWords(kElements);
    return list;
}

// Holds global attributes, per-element attributes and event handlers together; nothing in the list
// tells which element an attribute belongs to.
const QStringList &attributes()
{
    static const QStringList list = sortedWords(kAttributes);
    return list;
}

// Plain property names without values, built on first use like the other lists.
const QStringList &cssProperties()
{
    static const QStringList list = sortedWords(kCss);
    return list;
}

// isVoidElement() searches this list by halving, so it relies on the order that sortedWords()
// gives it.
const QStringList &voidElements()
{
    static const QStringList list = sortedWords(kVoid);
    return list;
}

// Letter case is ignored: "BR" becomes "br" and is found, "div" is not. An empty name gives false,
// because no empty entry survives the split.
bool isVoidElement(QStringView name)
{
    // Bound by reference, so a lookup does not copy the list.
    const QStringList &list = voidElements();
    const QString lower = name.toString().toLower();
    // Needs ascending order; with 13 names it takes about four comparisons.
    return std::binary_search(list.cbegin(), list.cend(), lower);
}

} // namespace HtmlVocabulary
