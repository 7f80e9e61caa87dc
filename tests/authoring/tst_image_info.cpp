/*
 * Checks that ImageInfo tells a picture's type and size from the bytes of its file. Each case
 * builds content in memory, writes it to a fixture file and passes the name to setFileName().
 * type() has to be called before width() and height(), because it is the call that reads the file;
 * until then the sizes are 0. The first test has QImage decode the hand-made pictures, so that the
 * tables after it rest on content a real decoder accepts.
 */
#include "ImageFixtures.h"
#include "core/authoring/ImageInfo.h"
#include "support/CoreTestMain.h"

#include <QImage>
#include <QtTest>

namespace {

// A PNG signature and header chunk with the given size; nothing after it.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray b = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    // PNG numbers are stored high byte first, so the shifts run from 24 down to 0: a width of 33
    // becomes 00 00 00 21.
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
    // The four zero bytes stand where the chunk's checksum belongs, so the size tests hold only as
    // long as ImageInfo does not verify it.
    return b + QByteArray::fromHex("0806000000") + QByteArray(4, '\0');
}

} // namespace

class ImageInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void fixturesAreRealPictures()
    {
        // The hand-made GIF and the camera-style JPEG are real files a decoder accepts.
        QCOMPARE(QImage::fromData(gif(640, 480)).size(), QSize(640, 480));
        QCOMPARE(QImage::fromData(exifJpeg(300, 200)).size(), QSize(300, 200));
        // Shows that the progressive flag takes effect: the file has a C2 frame and no C0 frame,
        // for which markerAt() gives -1.
        const QByteArray progressive = jpeg(320, 200, true);
        QVERIFY(markerAt(progressive, 0xC2) > 0);
        QCOMPARE(markerAt(progressive, 0xC0), qsizetype(-1));
    }

    void typeAndSize_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        const QByteArray baseline = jpeg(320, 200);
        const qsizetype frame = markerAt(baseline, 0xC0);
        // The row "jpeg cut before its frame" keeps 120 bytes. If the encoder put the frame
        // earlier, that row would test something else, so the table stops here.
        QVERIFY(frame > 120);

        // Type numbers in this table: 1 bitmap, 2 GIF, 3 JPEG, 4 PNG, -1 not recognised.
        QTest::newRow("gif 640x480") << gif(640, 480) << 2 << 640 << 480;
        // GIF sizes are stored low byte first: 20 00 is 32 and 10 00 is 16. The length is given
        // because the zero bytes would end a C string.
        QTest::newRow("gif87a") << QByteArray("GIF87a" "\x20\x00\x10\x00", 10) << 2 << 32 << 16;
        // Bytes 80 02 give 0x0280, or 640. The width is kept even though the height is missing.
        QTest::newRow("gif cut after width") << QByteArray("GIF89a" "\x80\x02", 8) << 2 << 640 << 0;
        QTest::newRow("gif in lower case") << QByteArray("gif89a").append(gif(640, 480).mid(6)) << -1 << 0 << 0;

        QTest::newRow("baseline jpeg") << baseline << 3 << 320 << 200;
        QTest::newRow("progressive jpeg") << jpeg(320, 200, true) << 3 << 320 << 200;
        QTest::newRow("exif jpeg with thumbnail") << exifJpeg(300, 200) << 3 << 300 << 200;
        QTest::newRow("frame after a long comment")
            << withSegmentFirst(baseline, 0xFE, QByteArray(3000, 'c')) << 3 << 320 << 200;
        // frame is the offset of the FF byte, so the marker's kind is the byte after it.
        QByteArray sof1 = baseline;
        sof1[frame + 1] = char(0xC1);
        QTest::newRow("extended sequential frame") << sof1 << 3 << 320 << 200;
        // C4 lies among the frame markers' numbers but is a table. Taken for a frame, its bytes
        // would give a height of 0x0102 and a width of 0x0304, 772 by 258.
        QTest::newRow("huffman table before frame")
            << withSegmentFirst(baseline, 0xC4, bytes({0x10, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06})) << 3 << 320 << 200;
        QTest::newRow("fill bytes before frame marker")
            << baseline.left(frame) + bytes({0xFF, 0xFF}) + baseline.mid(frame) << 3 << 320 << 200;
        QTest::newRow("jpeg cut before its frame") << baseline.left(120) << 3 << 0 << 0;
        // Six bytes reach from the marker through length and precision to the first byte of the
        // height, so neither size is complete.
        QTest::newRow("jpeg cut inside its frame header") << baseline.left(frame + 6) << 3 << 0 << 0;
        QTest::newRow("start-of-image marker only") << bytes({0xFF, 0xD8, 0xFF}) << 3 << 0 << 0;
        // A whole frame follows the image data, but the search for it must end where image data
        // starts.
        QTest::newRow("image data before any frame")
            << bytes({0xFF, 0xD8}) + segment(0xDA, QByteArray(12, '\0')) + baseline.mid(frame) << 3 << 0 << 0;
        QTest::newRow("jfif without start-of-image") << QByteArray("xxxxxxJFIF\0", 11) + baseline.mid(20) << 3 << 0 << 0;

        QTest::newRow("png") << encoded(picture(33, 17), "png") << 4 << 33 << 17;
        // 20 bytes hold the full width but not the height. Unlike the cut GIF, both sizes stay 0.
        QTest::newRow("png cut in its header") << encoded(picture(33, 17), "png").left(20) << 4 << 0 << 0;

        QTest::newRow("bitmap") << encoded(picture(8, 8), "bmp") << 1 << 0 << 0;
        // JFIF at offset 6 decides before the "BM" at the start does.
        QTest::newRow("bitmap holding JFIF") << QByteArray("BM....JFIF\0....", 15) << 3 << 0 << 0;
        QTest::newRow("JFIF past the first 100 bytes") << QByteArray(100, 'x') + QByteArray("JFIF\0", 5) << -1 << 0 << 0;
        QTest::newRow("text") << QByteArray("<html>hello</html>\r\n") << -1 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << -1 << 0 << 0;
        QTest::newRow("one byte") << QByteArray("G") << -1 << 0 << 0;
    }
    void typeAndSize()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, type);
        QFETCH(int, width);
        QFETCH(int, height);
        ImageInfo info;
        // The name's suffix says nothing about the format, so the type can come only from the
        // content.
        info.setFileName(writeFixture(QStringLiteral("picture.bin"), content));
        QCOMPARE(info.type(), type);
        QCOMPARE(info.width(), quint32(width));
        QCOMPARE(info.height(), quint32(height));
    }

    void pngSizeIsAnUnsigned32BitNumber_data()
    {
        QTest::addColumn<quint32>("headerWidth");
        QTest::addColumn<quint32>("headerHeight");
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        // Sizes past what a float holds exactly, and past what the format allows.
        QTest::newRow("2^24+1 wide") << 16777217u << 3u << 16777217u << 3u;
        QTest::newRow("2^31-1 both") << 0x7FFFFFFFu << 0x7FFFFFFFu << 0x7FFFFFFFu << 0x7FFFFFFFu;
        // One side with the top bit set refuses the whole size, so the valid 3 is reported as 0
        // too.
        QTest::newRow("2^31 wide refused") << 0x80000000u << 3u << 0u << 0u;
        QTest::newRow("2^32-1 wide refused") << 0xFFFFFFFFu << 3u << 0u << 0u;
        QTest::newRow("2^31 high refused") << 3u << 0x80000000u << 0u << 0u;
    }
    void pngSizeIsAnUnsigned32BitNumber()
    {
        QFETCH(quint32, headerWidth);
        QFETCH(quint32, headerHeight);
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        ImageInfo info;
        info.setFileName(writeFixture(QStringLiteral("big.png"), pngHeader(headerWidth, headerHeight)));
        QCOMPARE(info.type(), int(ImageInfo::Png));
        QCOMPARE(info.width(), width);
        QCOMPARE(info.height(), height);
    }

    void sizesFollowTheLastTypeRead()
    {
        ImageInfo info;
        info.setFileName(writeFixture(QStringLiteral("logo.gif"), gif(640, 480)));
        // Before the type is read the size is not looked for.
        QCOMPARE(info.width(), 0u);
        QCOMPARE(info.type(), int(ImageInfo::Gif));
        QCOMPARE(info.width(), 640u);
        // Setting the very same name again still forgets the size: the height is 0 until type() is
        // called once more.
        info.setFileName(info.fileName());
        QCOMPARE(info.height(), 0u);

        // A file that cannot be opened must give Unknown and not the type or size of the GIF read
        // before.
        info.setFileName(testRootFolder() + QStringLiteral("/missing.gif"));
        QCOMPARE(info.type(), int(ImageInfo::Unknown));
        QCOMPARE(info.height(), 0u);
    }
};

PELMORA_CORE_TEST_MAIN(ImageInfoTest)
#include "tst_image_info.moc"
