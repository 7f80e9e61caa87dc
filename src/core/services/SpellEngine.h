#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

// Word checking with an installed Hunspell dictionary plus the user's personal
// word list (one word a line, UTF-8).
class SpellEngine
{
public:
    struct Dictionary
    {
        QString aff;
        QString dic;
    };

    // The dictionary for locale ("de_DE", "pt_BR.UTF-8", ...) in the first folder that has
    // one: the exact name, then any of the same language, then en_US. Empty when none.
    static Dictionary findDictionary(const QString &locale, const QStringList &folders);
    static QStringList defaultFolders();
    // The personal word list in the user's data folder.
    static QString personalListPath();

    // nullptr when no dictionary can be loaded.
    static std::unique_ptr<SpellEngine> open(const QString &locale, const QStringList &folders,
                                             const QString &personalList);
    ~SpellEngine();

    bool isCorrect(const QString &word);
    QStringList suggestions(const QString &word);
    // Accepts the word from now on and keeps it in the personal list. False when the list
    // could not be written (the word is still accepted in this run).
    bool addToPersonalList(const QString &word);

private:
    SpellEngine(std::unique_ptr<Hunspell> hunspell, const QString &personalList);
    bool encode(const QString &word, std::string *out) const;
    QString decode(const std::string &bytes) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_personalList;
    QByteArray m_encoding;
};
