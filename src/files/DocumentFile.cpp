/*
 * Converts file bytes to editor text and back while keeping the file's encoding, byte order mark
 * and line breaks. decode() gives text whose breaks are all "\n" and records the rest in a
 * DocumentFormat, which encode() needs to rebuild the bytes. read() adds file access and error
 * texts to decode(), while write() takes finished bytes and replaces the target in one step. A
 * failure in either returns false, with the reason in the optional error string.
 */
#include "files/DocumentFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace DocumentFile {
namespace {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five bytes the code page leaves unassigned,
// which map to the same code point (U+0081, U+008D, U+008F, U+0090, U+009D).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Each byte becomes exactly one character, so the size is known beforehand and no input can fail.
// Byte 0x80 takes slot 0 and becomes U+20AC; 0x81 finds 0 in its slot and stays U+0081.
QString decodeCp1252(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        char16_t c = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            c = kCp1252High[b - 0x80];
        dst[i] = QChar(c);
    }
    return out;
}

// The byte for c, or -1 when Windows-1252 has none.
int cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // Here c is 0x80 to 0x9F and stands for itself only where the table has no other meaning for
    // that byte: U+0081 gives 0x81, but U+0080 gives -1 because byte 0x80 is U+20AC.
    if (c <= 0x9F)
        return kCp1252High[c - 0x80] == 0 ? c : -1;
    // Only values above 0xFF get here, so the 0 slots cannot match. U+2013 is found in slot 22 and
    // gives 0x96.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// Stops at the first character without a byte. out is then already resized but only partly filled,
// so the caller must replace it.
bool encodeCp1252(const QString &text, QByteArray *out)
{
    out->resize(text.size());
    char *dst = out->data();
    const QChar *src = text.constData();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const int b = cp1252Byte(src[i].unicode());
        if (b < 0)
            return false;
        dst[i] = char(b);
    }
    return true;
}

QLatin1StringView breakText(LineBreak lb)
{
    switch (lb) {
    case LineBreak::Lf: return QLatin1StringView("\n");
    case LineBreak::Cr: return QLatin1StringView("\r");
    case LineBreak::CrLf: break;
    }
    return QLatin1StringView("\r\n");
}

// Reads the letters normalizeBreaks() stores: 'n', 'r', and 'c' for CR LF.
QLatin1StringView breakText(char letter)
{
    return letter == 'n' ? QLatin1StringView("\n") : letter == 'r' ? QLatin1StringView("\r") : QLatin1StringView("\r\n");
}

// Turns every CR LF, lone CR and lone LF into "\n" and records what the file used.
QString normalizeBreaks(const QString &raw, DocumentFormat *format)
{
    // A text without any break keeps CR LF, which lines added later will then use.
    format->lineBreak = LineBreak::CrLf;
    format->mixedBreaks.clear();
    format->mixedTextHash = 0;
    const qsizetype firstCr = raw.indexOf(QLatin1Char('\r'));
    // Without a CR the only possible break is LF, so the text is already normal and cannot be
    // mixed.
    if (firstCr < 0) {
        if (raw.contains(QLatin1Char('\n')))
            format->lineBreak = LineBreak::Lf;
        format->finalBreak = raw.endsWith(QLatin1Char('\n'));
        return raw;
    }
    // Each break becomes one character, so the result never outgrows the input; truncate() below
    // cuts the unused end.
    QString out(raw.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    qsizetype o = 0;
    QByteArray kinds;
    bool mixed = false;
    const QChar *src = raw.constData();
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = src[i];
        char kind = 0;
        if (c == QLatin1Char('\r')) {
            if (i + 1 < n && src[i + 1] == QLatin1Char('\n')) {
                // Skips the LF of the pair, which would otherwise count as a second break.
                ++i;
                kind = 'c';
            } else {
                kind = 'r';
            }
        } else if (c == QLatin1Char('\n')) {
            kind = 'n';
        }
        if (!kind) {
            dst[o++] = c;
            continue;
        }
        dst[o++] = QLatin1Char('\n');
        if (!kinds.isEmpty() && kind != kinds.front())
            mixed = true;
        kinds.append(kind);
    }
    out.truncate(o);
    // kinds has at least one entry, since a CR was found above. The first break sets the style for
    // the whole file: "a\r\nb\nc" gives the text "a\nb\nc", the kinds "cn" and CrLf.
    format->lineBreak = kinds.front() == 'c' ? LineBreak::CrLf : kinds.front() == 'n' ? LineBreak::Lf : LineBreak::Cr;
    format->finalBreak = out.endsWith(QLatin1Char('\n'));
    if (mixed) {
        format->mixedBreaks = kinds;
        // The hash lets encode() tell whether the text is still the one these break kinds belong
        // to.
        format->mixedTextHash = qHash(out);
    }
    return out;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString decode(const QByteArray &bytes, DocumentFormat *format)
{
    // Filled locally, so that a null format is allowed.
    DocumentFormat f;
    const char *data = bytes.constData();
    qsizetype size = bytes.size();
    if (size >= 3 && bytes.startsWith("\xEF\xBB\xBF")) {
        f.bom = true;
        data += 3;
        size -= 3;
    }
    // A second mark after the remembered one is text and stays.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString raw = utf8.decode(QByteArrayView(data, size));
    // One malformed sequence anywhere rejects UTF-8 for the whole file, as when 0xE9 is followed
    // by a space. The fallback starts again from the first byte, so a leading mark turns into
    // ordinary characters and bom must be cleared.
    if (utf8.hasError()) {
        f.encoding = TextEncoding::Windows1252;
        f.bom = false;
        raw = decodeCp1252(bytes.constData(), bytes.size());
    }
    QString text = normalizeBreaks(raw, &f);
    if (format)
        *format = f;
    return text;
}

QByteArray encode(const QString &text, const DocumentFormat &format, DocumentFormat *written)
{
    const qsizetype breaks = text.count(QLatin1Char('\n'));
    // The recorded breaks return only for unchanged text; after an edit every break is written in
    // the file's main style. The equal count also keeps at(k) in range below.
    const bool keepMixed = !format.mixedBreaks.isEmpty() && format.mixedBreaks.size() == breaks
                           && qHash(text) == format.mixedTextHash;
    const QLatin1StringView lb = breakText(format.lineBreak);

    QString full;
    if (keepMixed) {
        // A break grows by one character at most, when it becomes CR LF.
        full.reserve(text.size() + breaks);
        qsizetype from = 0;
        for (qsizetype k = 0; k < breaks; ++k) {
            const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
            full.append(QStringView(text).mid(from, at - from));
            full.append(breakText(format.mixedBreaks.at(k)));
            from = at + 1;
        }
        full.append(QStringView(text).mid(from));
    } else if (lb.size() == 1 && lb.front() == QLatin1Char('\n')) {
        full = text;
    } else {
        full = text;
        full.replace(QLatin1Char('\n'), lb);
    }
    // Puts back a final break that was edited away: a file "a\r\n" whose text is now "a" is still
    // written as "a\r\n".
    if (format.finalBreak && !text.endsWith(QLatin1Char('\n')))
        full.append(lb);

    // Describes the bytes as really written, which can differ from format in its mixed breaks and
    // its encoding.
    DocumentFormat out = format;
    if (!keepMixed) {
        out.mixedBreaks.clear();
        out.mixedTextHash = 0;
    }
    QByteArray bytes;
    if (format.encoding == TextEncoding::Windows1252) {
        // One character outside Windows-1252 moves the whole file to UTF-8 without a mark, rather
        // than losing that character.
        if (!encodeCp1252(full, &bytes)) {
            out.encoding = TextEncoding::Utf8;
            out.bom = false;
            bytes = full.toUtf8();
        }
    } else {
        bytes = full.toUtf8();
        if (format.bom)
            bytes.prepend("\xEF\xBB\xBF");
    }
    if (written)
        *written = out;
    return bytes;
}

// text must not be null, and it is assigned only when reading succeeds.
bool read(const QString &path, QString *text, DocumentFormat *format, QString *error)
{
    if (QFileInfo(path).isDir()) {
        setError(error, QStringLiteral("%1 is a folder").arg(path));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, f.errorString());
        return false;
    }
    try {
        const QByteArray bytes = f.readAll();
        // readAll() returns whatever it got before an error, so only this check tells a partial
        // read from a full one.
        if (f.error() != QFileDevice::NoError) {
            setError(error, f.errorString());
            return false;
        }
        *text = decode(bytes, format);
    } catch (const std::bad_alloc &) {
        setError(error, QStringLiteral("Not enough memory to read %1").arg(path));
        return false;
    }
    return true;
}

// write() ends in a rename, which would replace a link itself; resolving first makes it replace
// the file behind the link.
QString resolveTarget(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    if (info.exists())
        return info.canonicalFilePath();
    // A dangling link: the bytes go where it points, the link stays.
    QString target = path;
    // The limit of 40 ends the walk when links point at each other in a circle.
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString target = resolveTarget(path);
    const QByteArray native = QFile::encodeName(target);
    struct stat st = {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1 is a folder").arg(target));
        return false;
    }
    // The rename would replace a file we may not write: refuse as writing it would.
    if (exists && ::access(native.constData(), W_OK) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QSaveFile f(target);
    // Without the fallback, open() fails when no temporary file can be made beside the target,
    // instead of overwriting the old contents in place.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) {
        setError(error, f.errorString());
        return false;
    }
    // The temporary file takes the target's place, so it must be given the old mode and owner
    // before the commit. A refused change of owner does not stop the save.
    if (exists) {
        ::fchmod(f.handle(), st.st_mode & 07777);
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            [[maybe_unused]] const int ignored = ::fchown(f.handle(), st.st_uid, st.st_gid);
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(f.handle(), 0666 & ~mask);
    }
    if (f.write(bytes) != bytes.size()) {
        setError(error, f.errorString());
        f.cancelWriting();
        return false;
    }
    // Until this succeeds the old file is untouched.
    if (!f.commit()) {
        setError(error, f.errorString());
        return false;
    }
    return true;
}

// Turning it on clears every write permission, but turning it off returns only the owner's: mode
// 0664 becomes 0444 and then 0644.
void setFileReadOnly(const QString &path, bool on)
{
    QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (on)
        p &= ~write;
    else
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    QFile::setPermissions(path, p);
}

} // namespace DocumentFile
