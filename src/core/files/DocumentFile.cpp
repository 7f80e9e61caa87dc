#include "core/files/DocumentFile.h"

#include "core/common/RegularFile.h"
#include "core/common/ReplacementFile.h"
#include "core/files/TextScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <new>
#include <fcntl.h>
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

// The byte for code point c, or -1 when Windows-1252 has none.
int cp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    if (c <= 0x9F)
        return kCp1252High[c - 0x80] == 0 ? int(c) : -1;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

bool isValidUtf8(const unsigned char *p, qsizetype n)
{
    return TextScan::utf8Tail(p, n) == 0;
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

QByteArray cp1252ToUtf8(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            c = kCp1252High[b - 0x80];
        appendUtf8(out, c);
    }
    return out;
}

// Valid UTF-8 to Windows-1252. A character with no byte there is written as a numeric
// character reference when refs is true, else the conversion stops with false.
bool utf8ToCp1252(const QByteArray &utf8, QByteArray *out, bool refs = false)
{
    out->resize(utf8.size());
    char *dst = out->data();
    qsizetype o = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        char32_t c = b;
        int len = 1;
        if (b >= 0xF0) {
            len = 4; c = b & 0x07;
        } else if (b >= 0xE0) {
            len = 3; c = b & 0x0F;
        } else if (b >= 0xC0) {
            len = 2; c = b & 0x1F;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        const int byte = cp1252Byte(c);
        if (byte >= 0) {
            dst[o++] = char(byte);
        } else if (refs) {
            // A reference is longer than the sequence it stands for: make room for it and the rest.
            const QByteArray ref = "&#x" + QByteArray::number(quint32(c), 16).toUpper() + ';';
            out->resize(o + ref.size() + (n - i - len));
            dst = out->data();
            std::memcpy(dst + o, ref.constData(), size_t(ref.size()));
            o += ref.size();
        } else {
            return false;
        }
        i += len;
    }
    out->truncate(o);
    return true;
}

// CR LF and a lone CR in the text (put there by something other than reading a file)
// become "\n", so each is written as one line break of the file's kind.
QByteArray foldBreaks(const QByteArray &text)
{
    if (!text.contains('\r'))
        return text;
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const char *src = text.constData();
    const qsizetype n = text.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (src[i] == '\r') {
            dst[o++] = '\n';
            if (i + 1 < n && src[i + 1] == '\n')
                ++i;
        } else {
            dst[o++] = src[i];
        }
    }
    out.truncate(o);
    return out;
}

QByteArrayView breakBytes(char letter)
{
    return letter == 'n' ? QByteArrayView("\n") : letter == 'r' ? QByteArrayView("\r") : QByteArrayView("\r\n");
}

char letterOf(LineBreak lb)
{
    return lb == LineBreak::Lf ? 'n' : lb == LineBreak::Cr ? 'r' : 'c';
}

// What the breaks met tell of the file: its break, and each line's own when they differ.
void noteBreaks(const TextScan::Breaks &breaks, DocumentFormat *format)
{
    format->lineBreak = breaks.first == 'n' ? LineBreak::Lf : breaks.first == 'r' ? LineBreak::Cr : LineBreak::CrLf;
    format->mixedBreaks = breaks.mixed ? breaks.kinds : QByteArray();
    format->mixedTextHash = 0;
}

// Turns every CR LF, lone CR and lone LF into "\n" and records what the file used.
QByteArray normalizeBreaks(QByteArray raw, DocumentFormat *format)
{
    TextScan::Breaks breaks;
    if (!raw.contains('\r')) {
        // Nothing to change: a shared text stays shared.
        breaks.first = raw.contains('\n') ? 'n' : 0;
    } else {
        // In place: the text only ever gets shorter, so a large page needs no second buffer.
        qsizetype consumed = 0;
        raw.truncate(TextScan::foldBreaks(raw.data(), raw.size(), true, &breaks, &consumed));
    }
    noteBreaks(breaks, format);
    format->finalBreak = raw.endsWith('\n');
    return raw;
}

qsizetype countByte(const QByteArray &text, char byte)
{
    qsizetype n = 0;
    const char *p = text.constData();
    const char *end = p + text.size();
    while ((p = static_cast<const char *>(std::memchr(p, byte, size_t(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

// "\n" in text becomes the page's break (or each line's own for an unchanged mixed file),
// plus the final break the format asks for. One pass into a buffer sized in advance.
QByteArray expandBreaks(const QByteArray &text, const DocumentFormat &format, bool keepMixed)
{
    const QByteArrayView lb = breakBytes(letterOf(format.lineBreak));
    const bool addFinal = format.finalBreak && !text.endsWith('\n');
    if (lb.size() == 1 && !keepMixed && lb.front() == '\n')
        return addFinal ? text + '\n' : text;
    const qsizetype breaks = countByte(text, '\n');
    QByteArray out(text.size() + breaks + (addFinal ? 2 : 0), Qt::Uninitialized);
    char *dst = out.data();
    const char *p = text.constData();
    const char *end = p + text.size();
    qsizetype k = 0;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = nl ? nl : end;
        std::memcpy(dst, p, size_t(stop - p));
        dst += stop - p;
        if (!nl)
            break;
        const QByteArrayView b = keepMixed ? breakBytes(format.mixedBreaks.at(k++)) : lb;
        std::memcpy(dst, b.data(), size_t(b.size()));
        dst += b.size();
        p = nl + 1;
    }
    if (addFinal) {
        std::memcpy(dst, lb.data(), size_t(lb.size()));
        dst += lb.size();
    }
    out.truncate(dst - out.constData());
    return out;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QByteArray decodeUtf8(QByteArray bytes, DocumentFormat *format)
{
    DocumentFormat f;
    QByteArray body = std::move(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) {
        f.bom = true;
        body.remove(0, 3);
    }
    body = normalizeBreaks(std::move(body), &f);
    if (!isValidUtf8(reinterpret_cast<const unsigned char *>(body.constData()), body.size())) {
        // Every byte means one character; a mark-like start is text too.
        f.encoding = TextEncoding::Windows1252;
        if (f.bom) {
            f.bom = false;
            body.prepend("\xEF\xBB\xBF");
        }
        body = cp1252ToUtf8(body);
    }
    if (!f.mixedBreaks.isEmpty())
        f.mixedTextHash = qHash(body);
    if (format)
        *format = f;
    return body;
}

QString textOf(const QByteArray &utf8Text)
{
    // A mark at the start that was not the file's own is text and stays.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(utf8Text);
}

QString decode(const QByteArray &bytes, DocumentFormat *format)
{
    return textOf(decodeUtf8(bytes, format));
}

bool fitsEncoding(const QByteArray &utf8Text, const DocumentFormat &format)
{
    QByteArray single;
    return format.encoding != TextEncoding::Windows1252 || utf8ToCp1252(utf8Text, &single);
}

namespace {

// Whether text at i starts with word, letters compared without regard to case.
bool startsWithAt(QByteArrayView text, qsizetype i, QByteArrayView word)
{
    return i + word.size() <= text.size() && text.sliced(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The tag name at i ("<script" or "<style" followed by the end of the name).
bool opensElement(QByteArrayView text, qsizetype i, QByteArrayView tag)
{
    if (!startsWithAt(text, i, tag))
        return false;
    const qsizetype after = i + tag.size();
    if (after >= text.size())
        return true;
    const char c = text.at(after);
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

bool unencodableInRawText(const QByteArray &utf8Text)
{
    const QByteArrayView text(utf8Text);
    const auto *p = reinterpret_cast<const unsigned char *>(utf8Text.constData());
    const qsizetype n = text.size();
    // Where the text read as it is ends: "-->" or the closing tag; empty outside.
    QByteArrayView closing;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b == '<') {
                if (closing.isEmpty()) {
                    if (startsWithAt(text, i, "<!--")) {
                        closing = "-->";
                        i += 4;
                        continue;
                    }
                    if (opensElement(text, i, "<script"))
                        closing = "</script";
                    else if (opensElement(text, i, "<style"))
                        closing = "</style";
                } else if (closing != QByteArrayView("-->") && startsWithAt(text, i, closing)) {
                    closing = {};
                }
            } else if (b == '-' && closing == QByteArrayView("-->") && startsWithAt(text, i, closing)) {
                closing = {};
                i += 3;
                continue;
            }
            ++i;
            continue;
        }
        const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (!closing.isEmpty() && i + len <= n) {
            char32_t c = b & (len == 4 ? 0x07 : len == 3 ? 0x0F : 0x1F);
            for (int k = 1; k < len; ++k)
                c = (c << 6) | (p[i + k] & 0x3F);
            if (cp1252Byte(c) < 0)
                return true;
        }
        i += len;
    }
    return false;
}

QByteArray encodeUtf8(const QByteArray &pageText, const DocumentFormat &format, DocumentFormat *written,
                      Unencodable unencodable)
{
    const QByteArray utf8Text = foldBreaks(pageText);
    const bool keepMixed = !format.mixedBreaks.isEmpty() && format.mixedBreaks.size() == countByte(utf8Text, '\n')
                           && qHash(utf8Text) == format.mixedTextHash;
    DocumentFormat out = format;
    if (!keepMixed) {
        out.mixedBreaks.clear();
        out.mixedTextHash = 0;
    }
    QByteArray bytes;
    if (format.encoding == TextEncoding::Windows1252) {
        QByteArray single;
        if (utf8ToCp1252(utf8Text, &single, unencodable == Unencodable::CharacterReferences)) {
            bytes = expandBreaks(single, format, keepMixed);
        } else {
            out.encoding = TextEncoding::Utf8;
            out.bom = false;
            bytes = expandBreaks(utf8Text, format, keepMixed);
        }
    } else {
        bytes = expandBreaks(utf8Text, format, keepMixed);
        if (format.bom)
            bytes.prepend("\xEF\xBB\xBF");
    }
    if (written)
        *written = out;
    return bytes;
}

QByteArray encode(const QString &text, const DocumentFormat &format, DocumentFormat *written)
{
    return encodeUtf8(text.toUtf8(), format, written);
}

void keepLineBreaks(DocumentFormat *format, const QByteArray &utf8Text)
{
    const QByteArray text = foldBreaks(utf8Text);
    if (!format->mixedBreaks.isEmpty() && format->mixedBreaks.size() == countByte(text, '\n'))
        format->mixedTextHash = qHash(text);
}

bool readUtf8(const QString &path, QByteArray *utf8Text, DocumentFormat *format, QString *error)
{
    if (QFileInfo(path).isDir()) {
        setError(error, QStringLiteral("%1 is a folder").arg(path));
        return false;
    }
    QFile f(path);
    if (!RegularFile::openForReading(f, error))
        return false;
    try {
        // Sized from the file, not grown in steps: a large page needs no spare room.
        QByteArray bytes;
        const qint64 size = f.size();
        if (size > 0) {
            bytes.resize(size);
            qint64 got = 0;
            while (got < size) {
                const qint64 n = f.read(bytes.data() + got, size - got);
                if (n <= 0)
                    break;
                got += n;
            }
            bytes.truncate(got);
        }
        // Whatever the size did not tell (a file still growing, or one without a size).
        if (f.error() == QFileDevice::NoError)
            bytes.append(f.readAll());
        if (f.error() != QFileDevice::NoError) {
            setError(error, f.errorString());
            return false;
        }
        f.close();
        *utf8Text = decodeUtf8(std::move(bytes), format);
    } catch (const std::bad_alloc &) {
        setError(error, QStringLiteral("Not enough memory to read %1").arg(path));
        return false;
    }
    return true;
}

PieceRead readUtf8Pieces(const QString &path, const std::function<void(QByteArrayView)> &take,
                         DocumentFormat *format, QString *error, qsizetype pieceSize)
{
    if (QFileInfo(path).isDir()) {
        setError(error, QStringLiteral("%1 is a folder").arg(path));
        return PieceRead::Failed;
    }
    QFile f(path);
    if (!RegularFile::openForReading(f, error))
        return PieceRead::Failed;
    // Room for a piece and what the piece before left over: the start of a character and a CR.
    constexpr qsizetype kCarryRoom = 4;
    const qsizetype room = qMax<qsizetype>(pieceSize, 4) + kCarryRoom;
    DocumentFormat found;
    found.finalBreak = false;
    TextScan::Breaks breaks;
    try {
        QByteArray buffer(room, Qt::Uninitialized);
        char *const data = buffer.data();
        qsizetype carried = 0;
        bool first = true;
        for (;;) {
            qsizetype have = carried;
            while (have < room) {
                const qint64 n = f.read(data + have, room - have);
                if (n <= 0)
                    break;
                have += n;
            }
            if (f.error() != QFileDevice::NoError) {
                setError(error, f.errorString());
                return PieceRead::Failed;
            }
            const bool last = have < room;
            qsizetype start = 0;
            if (first) {
                first = false;
                if (have >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
                    found.bom = true;
                    start = 3;
                }
            }
            char *const piece = data + start;
            const qsizetype raw = have - start;
            qsizetype consumed = 0;
            const qsizetype folded = TextScan::foldBreaks(piece, raw, last, &breaks, &consumed);
            const int tail = TextScan::utf8Tail(reinterpret_cast<const unsigned char *>(piece), folded);
            if (breaks.mixed || tail < 0 || (last && tail > 0))
                return PieceRead::ReadWhole;
            const qsizetype whole = folded - tail;
            if (whole > 0) {
                take(QByteArrayView(piece, whole));
                found.finalBreak = piece[whole - 1] == '\n';
            }
            if (last)
                break;
            // The cut-off character, then the CR that may start a CR LF.
            std::memmove(data, piece + whole, size_t(tail));
            std::memmove(data + tail, piece + consumed, size_t(raw - consumed));
            carried = tail + (raw - consumed);
        }
    } catch (const std::bad_alloc &) {
        setError(error, QStringLiteral("Not enough memory to read %1").arg(path));
        return PieceRead::Failed;
    }
    noteBreaks(breaks, &found);
    if (format)
        *format = found;
    return PieceRead::Done;
}

bool read(const QString &path, QString *text, DocumentFormat *format, QString *error)
{
    QByteArray utf8;
    if (!readUtf8(path, &utf8, format, error))
        return false;
    *text = textOf(utf8);
    return true;
}

FileIdentity identityOf(const QString &path)
{
    FileIdentity id;
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    return id;
}

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const auto canonical = [](const QString &p) {
        const QString real = QFileInfo(p).canonicalFilePath();
        return real.isEmpty() ? QDir::cleanPath(QFileInfo(p).absoluteFilePath()) : real;
    };
    if (canonical(a) == canonical(b))
        return true;
    // Two links to one file, or a hard link: the same inode.
    const FileIdentity ia = identityOf(a), ib = identityOf(b);
    return ia.exists && ib.exists && ia.device == ib.device && ia.inode == ib.inode;
}

bool isHtmlName(const QString &path)
{
    static const QStringList kHtml = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("shtml"),
                                      QStringLiteral("xhtml")};
    return kHtml.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

QString resolveTarget(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    if (info.exists())
        return info.canonicalFilePath();
    // A dangling link: the bytes go where it points, the link stays.
    QString target = path;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Writes bytes [from, to) at their own offsets; errno tells why not.
bool writeAt(int fd, const char *bytes, off_t from, off_t to)
{
    while (from < to) {
        const ssize_t n = ::pwrite(fd, bytes + from, size_t(to - from), from);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        from += n;
    }
    return true;
}

// Writes bytes over the file itself: its inode, owner, group, mode and other links stay.
// The room is reserved first, so a full disk fails before a byte of the old text is gone.
bool writeInPlace(const QByteArray &native, const QByteArray &bytes, QString *error)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        setError(error, errnoText(errno));
        return false;
    }
    const auto fail = [fd, error](int code) {
        ::close(fd);
        setError(error, errnoText(code));
        return false;
    };
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return fail(EINVAL);
    const off_t size = off_t(bytes.size());
    const char *p = bytes.constData();
    off_t end = size; // the bytes still to write are [0, end)
    if (size > st.st_size) {
        const int rc = ::posix_fallocate(fd, 0, size);
        if (rc == EOPNOTSUPP || rc == EINVAL) {
            // No reservation on this file system: the part past the old end is written and
            // synced first, so a full disk fails while the old text is still whole.
            if (!writeAt(fd, p, st.st_size, size) || ::fsync(fd) != 0) {
                const int code = errno;
                [[maybe_unused]] const int ignored = ::ftruncate(fd, st.st_size);
                return fail(code);
            }
            end = st.st_size;
        } else if (rc != 0) {
            // Whatever was reserved before the failure goes again.
            [[maybe_unused]] const int ignored = ::ftruncate(fd, st.st_size);
            return fail(rc);
        }
    }
    if (!writeAt(fd, p, 0, end))
        return fail(errno);
    if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        setError(error, errnoText(errno));
        return false;
    }
    return true;
}

} // namespace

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
    // A pipe or a device would block or take the text somewhere else.
    if (exists && !S_ISREG(st.st_mode)) {
        setError(error, QStringLiteral("%1 is not a regular file").arg(target));
        return false;
    }
    // The rename would replace a file we may not write: refuse as writing it would.
    if (exists && ::access(native.constData(), W_OK) != 0) {
        setError(error, errnoText(errno));
        return false;
    }
    // Renaming a new file into place would detach the other links, give a shared file to
    // the saver, and cannot work in a folder the saver may not write: those are written in place.
    if (exists) {
        const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
        if (st.st_nlink > 1 || st.st_uid != ::geteuid() || ::access(folder.constData(), W_OK | X_OK) != 0)
            return writeInPlace(native, bytes, error);
    }
    ReplacementFile f(target, ReplacementFile::Durability::Synced);
    if (!f.open()) {
        setError(error, f.errorString());
        return false;
    }
    if (exists) {
        ::fchmod(f.file()->handle(), st.st_mode & 07777);
        if (st.st_gid != ::getegid() && ::fchown(f.file()->handle(), st.st_uid, st.st_gid) != 0) {
            // The new file could not take the file's group: keep the file itself instead.
            return writeInPlace(native, bytes, error);
        }
    }
    if (f.file()->write(bytes) != bytes.size() || !f.commit()) {
        setError(error, f.errorString());
        return false;
    }
    return true;
}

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
