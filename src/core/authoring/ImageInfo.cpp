#include "core/authoring/ImageInfo.h"

#include "core/common/RegularFile.h"

#include <QByteArray>
#include <QFile>

namespace {

// Reads length bytes from pos; what lies past the end of the file comes back as zeros.
QByteArray readAt(QFile &file, qint64 pos, int length)
{
    QByteArray out(length, '\0');
    if (pos < 0 || pos >= file.size() || !file.seek(pos))
        return out;
    const QByteArray got = file.read(length);
    out.replace(0, got.size(), got);
    return out;
}

quint8 byteAt(const QByteArray &b, int i)
{
    return quint8(b.at(i));
}

quint32 be16(const QByteArray &b, int i)
{
    return (quint32(byteAt(b, i)) << 8) | byteAt(b, i + 1);
}

quint32 be32(const QByteArray &b, int i)
{
    return (be16(b, i) << 16) | be16(b, i + 2);
}

const QByteArray pngSignature = QByteArray::fromHex("89504e470d0a1a0a");

bool isStartOfFrame(quint8 marker)
{
    // SOF0 to SOF15; C4 (DHT), C8 (JPG) and CC (DAC) share the range but are no frames.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments from the start-of-image marker by their lengths to the first frame
// header; skips whatever an application segment holds (an Exif thumbnail included).
bool jpegFrameSize(QFile &file, quint32 *width, quint32 *height)
{
    const qint64 size = file.size();
    const QByteArray soi = readAt(file, 0, 2);
    if (byteAt(soi, 0) != 0xFF || byteAt(soi, 1) != 0xD8)
        return false;
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (byteAt(readAt(file, pos, 1), 0) != 0xFF)
            return false;
        // Any number of fill bytes may stand before a marker.
        quint8 marker = 0xFF;
        while (pos + 1 < size && (marker = byteAt(readAt(file, pos + 1, 1), 0)) == 0xFF)
            ++pos;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2; // markers without a segment
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false; // the image data or its end came before any frame header
        const QByteArray head = readAt(file, pos, 9);
        const quint32 length = be16(head, 2);
        if (length < 2)
            return false;
        if (isStartOfFrame(marker)) {
            if (pos + 9 > size)
                return false;
            *height = be16(head, 5);
            *width = be16(head, 7);
            return true;
        }
        pos += 2 + length;
    }
    return false;
}

} // namespace

void ImageInfo::setFileName(const QString &path)
{
    m_filename = path;
    m_type = NotDetermined;
}

qint32 ImageInfo::type()
{
    m_type = NotDetermined;
    QFile file(m_filename);
    if (RegularFile::openForReading(file)) {
        const QByteArray head = readAt(file, 0, 100);
        if (byteAt(head, 0) == 'B' && byteAt(head, 1) == 'M')
            m_type = Bitmap;
        if (head.startsWith("GIF"))
            m_type = Gif;
        // A JPEG opens with its start-of-image marker; "JFIF" and a zero byte early on also count.
        if ((byteAt(head, 0) == 0xFF && byteAt(head, 1) == 0xD8 && byteAt(head, 2) == 0xFF)
            || head.contains(QByteArray("JFIF\0", 5)))
            m_type = Jpeg;
        if (head.startsWith(pngSignature))
            m_type = Png;
        file.close();
    }
    if (m_type == NotDetermined)
        m_type = Unknown;
    return m_type;
}

ImageInfo::Size ImageInfo::readSize() const
{
    Size s;
    if (m_type != Gif && m_type != Jpeg && m_type != Png)
        return s;
    QFile file(m_filename);
    if (!RegularFile::openForReading(file))
        return s;
    if (m_type == Gif) {
        const QByteArray b = readAt(file, 6, 4);
        s.width = byteAt(b, 1) * 256u + byteAt(b, 0);
        s.height = byteAt(b, 3) * 256u + byteAt(b, 2);
    } else if (m_type == Jpeg) {
        if (!jpegFrameSize(file, &s.width, &s.height))
            s = {};
    } else {
        // The first chunk of a PNG is its header: length, "IHDR", width, height.
        const QByteArray b = readAt(file, 8, 16);
        if (file.size() >= 24 && b.mid(4, 4) == "IHDR") {
            s.width = be32(b, 8);
            s.height = be32(b, 12);
            // The format allows at most 2^31-1 either way; anything larger is a broken file.
            constexpr quint32 kPngMax = 0x7FFFFFFFu;
            if (s.width > kPngMax || s.height > kPngMax)
                s = {};
        }
    }
    file.close();
    return s;
}

quint32 ImageInfo::height() const
{
    return readSize().height;
}

quint32 ImageInfo::width() const
{
    return readSize().width;
}
