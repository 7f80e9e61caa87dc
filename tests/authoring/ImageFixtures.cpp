/*
 * Builds GIF and JPEG byte strings in memory for tests and writes content to disk under the test
 * root folder. The JPEG path paints a picture, runs it through Qt's image writer, then splices
 * segments in or out by byte offset. Those edits assume the two-byte start-of-image marker comes
 * first. A failed encode, write or layout check ends the run through qFatal, so callers get no
 * error value.
 */
#include "ImageFixtures.h"

#include "support/CoreTestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray le16(int v)
{
    // Low byte first, as GIF stores sizes: 300 gives 2C 01. Bits above the sixteenth are dropped.
    return bytes({v & 0xFF, (v >> 8) & 0xFF});
}

QByteArray be16(int v)
{
    return bytes({(v >> 8) & 0xFF, v & 0xFF});
}

// A complete GIF whose logical screen is width x height, with one 1x1 frame.
QByteArray gif(int width, int height)
{
    QByteArray g("GIF89a");
    g += le16(width) + le16(height) + bytes({0x80, 0, 0});   // two-entry colour table follows
    g += bytes({0, 0, 0, 255, 255, 255});
    g += bytes({0x2C}) + le16(0) + le16(0) + le16(1) + le16(1) + bytes({0});
    g += bytes({2, 2, 0x44, 0x01, 0, 0x3B});                  // clear, 0, end; trailer
    return g;
}

QByteArray encoded(const QImage &image, const char *format, bool progressive)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(80);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("cannot encode %s: %s", format, qPrintable(writer.errorString()));
    return out;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The diagonal wraps at the bottom edge: with height 12, column 13 lands on row 1. The height
    // must not be zero.
    for (int x = 0; x < width; ++x)
        image.setPixel(x, x % height, 0xFFFFFF);
    return image;
}

QByteArray jpeg(int width, int height, bool progressive)
{
    return encoded(picture(width, height), "jpeg", progressive);
}

QByteArray segment(int marker, const QByteArray &payload)
{
    // The length field counts its own two bytes, so a 3-byte payload stores 5. Payloads over 65533
    // bytes would wrap it.
    return bytes({0xFF, marker}) + be16(int(payload.size()) + 2) + payload;
}

// Inserts a segment right after the start-of-image marker.
QByteArray withSegmentFirst(const QByteArray &jpegBytes, int marker, const QByteArray &payload)
{
    return jpegBytes.left(2) + segment(marker, payload) + jpegBytes.mid(2);
}

// Drops the JFIF segment the encoder writes first.
QByteArray withoutApp0(const QByteArray &jpegBytes)
{
    if (quint8(jpegBytes.at(3)) != 0xE0)
        qFatal("no APP0 segment first");
    // The length excludes the marker, so a length of 16 resumes copying at offset 20.
    const int length = (quint8(jpegBytes.at(4)) << 8) | quint8(jpegBytes.at(5));
    return jpegBytes.left(2) + jpegBytes.mid(4 + length);
}

qsizetype markerAt(const QByteArray &b, int marker)
{
    // A plain byte search that also matches inside payloads; gives -1 when absent.
    return b.indexOf(bytes({0xFF, marker}));
}

// A camera-style JPEG: Exif block with a small thumbnail first, no JFIF identifier.
QByteArray exifJpeg(int width, int height)
{
    const QByteArray thumbnail = withoutApp0(jpeg(16, 12));
    QByteArray tiff = QByteArray("II*", 3) + bytes({0}) + bytes({8, 0, 0, 0}) + bytes({0, 0, 0, 0, 0, 0});
    // The explicit size keeps the two trailing zero bytes.
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff + thumbnail;
    const QByteArray main = withoutApp0(jpeg(width, height));
    const QByteArray out = main.left(2) + segment(0xE1, exif) + main.mid(2);
    // The old first-marker search would read the thumbnail's frame.
    if (markerAt(out, 0xC0) > 100 + 16 + int(thumbnail.size()) || markerAt(out.left(100), 0xE0) >= 0)
        qFatal("exif fixture does not place the thumbnail's frame first");
    return out;
}


QString writeFixture(const QString &name, const QByteArray &content)
{
    const QString path = testRootFolder() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}
