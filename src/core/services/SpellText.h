#pragma once

#include <QList>
#include <QString>

// The words of a page that a reader sees: tags, attribute values, entities,
// comments, server blocks and the contents of script and style blocks are
// skipped, as are tokens joined to digits or underscores and web or mail addresses.
namespace SpellText {

struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Span &o) const { return start == o.start && length == o.length; }
};

QList<Span> words(const QString &text);

// The sentence around a word, within its line, for showing it in context.
Span sentenceAround(const QString &text, Span word);

} // namespace SpellText
