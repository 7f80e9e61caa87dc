#pragma once

#include "core/services/SpellText.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class SpellEngine;

// One walk through a text's misspelt words, front to back. The caller looks at
// current() and answers with one of the choices; each choice moves on to the
// next misspelt word. text() is the corrected text so far, markup untouched.
class SpellSession
{
public:
    struct Misspelling
    {
        QString word;
        qsizetype start = 0;        // in text()
        QString sentence;           // the word in its sentence
        qsizetype offsetInSentence = 0;
    };

    SpellSession(SpellEngine &engine, const QString &text);

    // Moves to the next misspelt word; false when there is none left.
    bool next();
    bool atWord() const { return m_atWord; }
    const Misspelling &current() const { return m_current; }
    QStringList suggestions() const;

    void change(const QString &replacement);
    // Changes this word and every later one spelt the same.
    void changeAll(const QString &replacement);
    void ignore();
    void ignoreAll();
    // Accepts the word here and in later runs (the personal word list).
    void addToDictionary();

    QString text() const { return m_text; }

    // The text as the component hands it back: CR between paragraphs and a final mark.
    static QString asParagraphs(const QString &text);

private:
    QString wordAt(int index) const;
    void replaceCurrent(const QString &replacement);
    bool misspelt(const QString &word);

    SpellEngine &m_engine;
    QString m_text;
    QList<SpellText::Span> m_spans;
    int m_index = -1;         // span of the current word
    qsizetype m_shift = 0;    // how far replacements so far moved the spans after them
    bool m_atWord = false;
    Misspelling m_current;
    QSet<QString> m_ignored;
    QHash<QString, QString> m_changeAll;
    QHash<QString, bool> m_known;
};
