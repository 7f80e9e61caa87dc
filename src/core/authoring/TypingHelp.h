#pragma once

#include "core/authoring/PageLanguage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// What the page editor offers while the author types and moves: the closing tag for "</",
// completion lists, the tag pair around the caret and Tags entries that wrap a selection.
// Texts are the engine's own UTF-8 bytes and positions byte offsets into them; only ASCII
// is ever looked at, so a multi-byte character can never be split.
namespace TypingHelp {

// The name of the innermost element still open at the end of before ("" when none), as
// its start tag spells it.
// Void elements, "<x/>", comments, declarations and server blocks open nothing; inside a
// script or style element that element is the open one.
QByteArray nearestOpenElement(QByteArrayView before);

enum class CompletionKind { None, Element, Attribute, CssProperty };
struct Completion
{
    CompletionKind kind = CompletionKind::None;
    QByteArray prefix; // the typed part of the name, two characters or more
};
// What a name being typed at the end of before can be completed to.
Completion completionAt(QByteArrayView before, PageLanguage language);
// The names of the kind that start with prefix (letter case ignored), sorted.
QStringList completionNames(CompletionKind kind, const QByteArray &prefix);

// A start tag and its end tag: [openStart, openEnd) and [closeStart, closeEnd).
struct TagPairRange
{
    qsizetype openStart = 0, openEnd = 0, closeStart = 0, closeEnd = 0;
    bool operator==(const TagPairRange &) const = default;
};
// The tag the caret at pos is in or just after, and its partner. Looks no further than
// reach bytes either way, so a caret move on a large page stays cheap.
std::optional<TagPairRange> matchTagPair(QByteArrayView text, qsizetype pos, qsizetype reach = 1 << 20);

// A Tags entry made of start tags and their end tags only ("<b></b>",
// "<TABLE><TR><TD>\r\n\r\n</TD></TR>\r\n</TABLE>") split where a selection goes; single
// entries ("<HR>", "&nbsp;", a list with its items) give nothing.
struct TagSplit
{
    QString open, close;
};
std::optional<TagSplit> splitTagPair(const QString &entry);

} // namespace TypingHelp
