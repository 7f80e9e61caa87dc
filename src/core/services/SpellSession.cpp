/*
 * Steps through the words of a text, stops at the misspelt ones and applies the user's answers to
 * a working copy. The word spans are computed once from the original text; m_shift translates them
 * into positions in the edited text, which works because replacements are made strictly front to
 * back. The caller starts with next(), and each answer calls it again.
 */
#include "core/services/SpellSession.h"

#include "core/services/SpellEngine.h"

SpellSession::SpellSession(SpellEngine &engine, const QString &text)
    : m_engine(engine)
    , m_text(text)
    , m_spans(SpellText::words(text))
{
}

QString SpellSession::wordAt(int index) const
{
    const SpellText::Span &s = m_spans.at(index);
    return m_text.mid(s.start + m_shift, s.length);
}

bool SpellSession::misspelt(const QString &word)
{
    auto it = m_known.constFind(word);
    // Each distinct spelling is put to the engine once; true means misspelt.
    if (it == m_known.constEnd())
        it = m_known.insert(word, !m_engine.isCorrect(word));
    return it.value();
}

bool SpellSession::next()
{
    // Stays false when the walk ends, so suggestions() comes back empty and a late answer changes
    // nothing.
    m_atWord = false;
    while (++m_index < m_spans.size()) {
        const QString word = wordAt(m_index);
        if (m_ignored.contains(word))
            continue;
        if (const auto to = m_changeAll.constFind(word); to != m_changeAll.constEnd()) {
            // Remembered changes are made on the way, without stopping.
            replaceCurrent(to.value());
            continue;
        }
        if (!misspelt(word))
            continue;
        const qsizetype start = m_spans.at(m_index).start + m_shift;
        const SpellText::Span around = SpellText::sentenceAround(m_text, {start, word.size()});
        m_current = {word, start, m_text.mid(around.start, around.length), start - around.start};
        m_atWord = true;
        return true;
    }
    return false;
}

QStringList SpellSession::suggestions() const
{
    return m_atWord ? m_engine.suggestions(m_current.word) : QStringList();
}

void SpellSession::replaceCurrent(const QString &replacement)
{
    const SpellText::Span &s = m_spans.at(m_index);
    m_text.replace(s.start + m_shift, s.length, replacement);
    // "teh" replaced by "then" adds 1, so a span that began at 10 is now read at 11.
    m_shift += replacement.size() - s.length;
}

void SpellSession::change(const QString &replacement)
{
    if (m_atWord && replacement != m_current.word)
        replaceCurrent(replacement);
    next();
}

void SpellSession::changeAll(const QString &replacement)
{
    // Stored before change() runs, because that moves m_current on to the next word.
    if (m_atWord && replacement != m_current.word)
        m_changeAll.insert(m_current.word, replacement);
    change(replacement);
}

void SpellSession::ignore()
{
    next();
}

void SpellSession::ignoreAll()
{
    if (m_atWord)
        m_ignored.insert(m_current.word);
    next();
}

void SpellSession::addToDictionary()
{
    if (m_atWord) {
        m_engine.addToPersonalList(m_current.word);
        // Overwrites the cached verdict, which would otherwise still stop at later occurrences.
        m_known.insert(m_current.word, false);
    }
    next();
}

QString SpellSession::asParagraphs(const QString &text)
{
    QString out = text;
    // Pairs go first; otherwise CR LF would turn into two paragraph marks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    out.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    out += QLatin1Char('\r');
    return out;
}
