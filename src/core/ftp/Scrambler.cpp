#include "core/ftp/Scrambler.h"

#include "core/files/EditorSettings.h"

namespace {
const QString kSection = QStringLiteral("FTP");
const QString kKeyName = QStringLiteral("scrambleKey");
const QString kDefaultKey = QStringLiteral("kqv507");
} // namespace

QString scramblePassword(const QString &text, const QString &key)
{
    if (key.isEmpty())
        return text;
    const qsizetype L = key.size();
    QString result;
    result.resize(text.size());
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const ushort k = key.at(i % L).unicode() & 0xff;
        // Characters above 255 keep their upper bits, so the result stays reversible and a
        // surrogate stays a surrogate of the same kind.
        result[i - 1] = QChar(ushort(text.at(i - 1).unicode() ^ k));
    }
    return result;
}

QString scrambleKey(const EditorSettings &settings)
{
    return settings.value(kSection, kKeyName, kDefaultKey);
}

void setScrambleKey(const EditorSettings &settings, const QString &key)
{
    settings.setValue(kSection, kKeyName, key);
}
