#pragma once

#include <QList>
#include <QString>

class QDateTime;
class QLocale;

// The fixed vocabulary of the Tags menu. Inserted texts use CR LF for their line
// breaks, as the page's own files do; the text control turns them into its one
// line-break character.
namespace TagCatalogue {

// The menu arrays of the Tags menu, in menu order.
enum class TagList {
    Basic,
    BodyInc,
    Mod,
    Font,
    Rule,
    Align,
    Table,
    FSet,
    Frame,
    Form,
    Input,
    Ls,
    Ol,
    SpecialChar,
};

// One entry of an array. An empty caption marks a separator, which inserts nothing.
struct TagItem
{
    QString caption;
    QString text;
};

// The entries of an array by index.
QList<TagItem> items(TagList list);
// The array's name ("mnuTagsBasicList", ...).
QString listName(TagList list);
// The text an entry inserts; "" for a separator, an index outside the array, and the
// font-size entry (Font index 1), whose text depends on the answer to its prompt.
QString text(TagList list, int index);

// The index of the font-size entry in the Font array.
inline constexpr int fontSizeIndex = 1;

enum class FontSizeVerdict {
    Empty,      // nothing typed or the prompt was cancelled: nothing happens
    Accepted,   // the first character is 1 to 7: the answer goes in whole, as typed
    OutOfRange, // anything else: the "Size out of range..." message
};
FontSizeVerdict judgeFontSize(const QString &answer);
QString fontSizeTag(const QString &answer);

QString imageTag();
QString anchorTag();
QString definitionListTag();

// The Date entry: "MMMM dd, yyyy" with the month name of the given locale.
QString dateText(const QDateTime &when, const QLocale &locale);

} // namespace TagCatalogue
