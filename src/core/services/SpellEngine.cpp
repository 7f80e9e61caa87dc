/*
 * Finds an installed dictionary for a locale, loads it into Hunspell and answers questions about
 * single words. open() picks the file pair, checks the word list, builds the engine and then feeds
 * it the user's personal words. Words on their way to Hunspell pass through encode(), and
 * suggestions come back through decode(); both rely on the encoding the constructor reads from the
 * loaded dictionary. Words added later go into the running Hunspell object and onto the end of the
 * personal list file, from which the next open() picks them up.
 */
#include "core/services/SpellEngine.h"

#include <hunspell/hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// A dictionary counts as found when both its rule file and its word list are there; out stays
// untouched otherwise, so the caller can go on trying with the same variable.
bool hasPair(const QString &folder, const QString &name, SpellEngine::Dictionary *out)
{
    const QString base = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(base + QStringLiteral(".aff")) || !QFileInfo::exists(base + QStringLiteral(".dic")))
        return false;
    *out = {base + QStringLiteral(".aff"), base + QStringLiteral(".dic")};
    return true;
}

} // namespace

SpellEngine::Dictionary SpellEngine::findDictionary(const QString &locale, const QStringList &folders)
{
    // "pt_BR.UTF-8@euro" -> "pt_BR"; "de-DE" -> "de_DE".
    QString name = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    Dictionary d;
    // "C" and "POSIX" name no language, so they go straight to the en_US fallback.
    if (!name.isEmpty() && name != QLatin1String("C") && name != QLatin1String("POSIX")) {
        // The exact name is tried in all folders first, so an exact match in a later folder beats
        // a mere language match in an earlier one.
        for (const QString &f : folders)
            if (hasPair(f, name, &d))
                return d;
        for (const QString &f : folders) {
            if (hasPair(f, language, &d))
                return d;
            // For "de_AT" without its own files this comes after plain "de" and finds "de_CH.dic"
            // or "de_DE.dic", in name order, so the choice is the same on each run.
            const QStringList same = QDir(f).entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
            // chopped(4) takes off ".dic"; hasPair then makes sure the matching .aff exists too.
            for (const QString &dic : same)
                if (hasPair(f, dic.chopped(4), &d))
                    return d;
        }
    }
    for (const QString &f : folders)
        if (hasPair(f, QStringLiteral("en_US"), &d))
            return d;
    return {};
}

QStringList SpellEngine::defaultFolders()
{
    return {QStringLiteral("/usr/share/hunspell")};
}

QString SpellEngine::personalListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/pelmora/personal-words.txt");
}

std::unique_ptr<SpellEngine> SpellEngine::open(const QString &locale, const QStringList &folders,
                                               const QString &personalList)
{
    const Dictionary d = findDictionary(locale, folders);
    // Hunspell takes an unreadable or broken dictionary for an empty one, which would
    // pass every word: a word list starts with its word count.
    QFile dic(d.dic);
    if (d.aff.isEmpty() || !QFileInfo(d.aff).isReadable() || !dic.open(QIODevice::ReadOnly))
        return nullptr;
    bool counted = false;
    QByteArray first = dic.readLine(64).trimmed();
    // A UTF-8 byte order mark before the number would make toInt fail and a good dictionary be
    // refused.
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    const int count = first.toInt(&counted);
    dic.close();
    if (!counted || count <= 0)
        return nullptr;
    auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(d.aff).constData(), QFile::encodeName(d.dic).constData());
    // The engine must exist before the personal list is read, because encode() needs the encoding
    // set in the constructor. The constructor is private, so make_unique could not call it.
    std::unique_ptr<SpellEngine> engine(new SpellEngine(std::move(hunspell), personalList));
    QFile list(personalList);
    if (list.open(QIODevice::ReadOnly)) {
        const QStringList words = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &w : words) {
            std::string bytes;
            // Trimming drops a CR left by CR LF line ends; blank lines and words the dictionary's
            // encoding cannot hold are passed over.
            if (engine->encode(w.trimmed(), &bytes) && !bytes.empty())
                engine->m_hunspell->add(bytes);
        }
    }
    return engine;
}

SpellEngine::SpellEngine(std::unique_ptr<Hunspell> hunspell, const QString &personalList)
    : m_hunspell(std::move(hunspell))
    , m_personalList(personalList)
{
    m_encoding = QByteArray::fromStdString(m_hunspell->get_dict_encoding()).trimmed();
    if (m_encoding.isEmpty())
        m_encoding = "ISO8859-1"; // Hunspell's own default
}

SpellEngine::~SpellEngine() = default;

// Words are handed over in the dictionary's own encoding (its SET line).
bool SpellEngine::encode(const QString &word, std::string *out) const
{
    QString w = word;
    // The typographic apostrophe becomes the plain one, so both spellings of "don't" are looked up
    // as the same word.
    w.replace(QChar(0x2019), QLatin1Char('\''));
    QStringEncoder encoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return false;
    // A character missing from the encoding, such as a Cyrillic letter in ISO8859-1, sets the
    // error flag; without that check a garbled word would be looked up.
    const QByteArray bytes = encoder(w);
    if (encoder.hasError())
        return false;
    *out = std::string(bytes.constData(), size_t(bytes.size()));
    return true;
}

QString SpellEngine::decode(const std::string &bytes) const
{
    QStringDecoder decoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString();
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool SpellEngine::isCorrect(const QString &word)
{
    std::string bytes;
    // A word the dictionary cannot even spell out is not held against the page.
    if (!encode(word, &bytes))
        return true;
    return m_hunspell->spell(bytes);
}

QStringList SpellEngine::suggestions(const QString &word)
{
    std::string bytes;
    if (!encode(word, &bytes))
        return {};
    QStringList out;
    for (const std::string &s : m_hunspell->suggest(bytes))
        out << decode(s);
    return out;
}

bool SpellEngine::addToPersonalList(const QString &word)
{
    std::string bytes;
    // Hunspell learns the word before the file is touched, so it is accepted even when there is no
    // list path or the write fails.
    if (encode(word, &bytes))
        m_hunspell->add(bytes);
    if (m_personalList.isEmpty())
        return false;
    // Append mode creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(m_personalList).absolutePath());
    QFile list(m_personalList);
    if (!list.open(QIODevice::Append))
        return false;
    const QByteArray line = word.toUtf8() + '\n';
    return list.write(line) == line.size();
}
