/*
 * Checks how pages are read from disk and written back: encoding and line breaks, reading in
 * pieces, the way a save replaces a file or writes into it, and the naming rules of the file
 * dialogs. Reading gives text with plain \n breaks plus a DocumentFormat, and encoding needs both
 * to give the original bytes back, so many tests pass the format from one call to the next. The
 * save tests work on real files in temporary folders and compare modes, owners and inodes. Some
 * need root, to mount a small disk or to run document_write_helper as another user, and are
 * skipped without it.
 */
#include "core/files/FileDialogRules.h"
#include "core/files/DocumentFile.h"
#include "core/common/ReplacementFile.h"
#include "support/TestFiles.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The mask drops the file type and keeps permission and special bits. If stat fails the zeroed
// struct gives 0, a mode that no test here expects. Links are followed, so the answer is about the
// target.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Gives the values 0 to 255 in order. A lone 0x80 right after 0x7F is not valid UTF-8, and the LF
// at 10 and the CR at 13 make the breaks mixed.
QByteArray everyByte()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

} // namespace

class DocumentFileTest : public QObject
{
    Q_OBJECT

private slots:
    // The text column holds what the editor should see, with \n for each kind of break. A null
    // string there means that the text is not compared, just the bytes.
    void unchangedSaveGivesSameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        const int utf8 = int(TextEncoding::Utf8), cp = int(TextEncoding::Windows1252);
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << utf8 << QStringLiteral("a\nb\n");
        QTest::newRow("lf only") << QByteArray("a\nb\n") << utf8 << QStringLiteral("a\nb\n");
        QTest::newRow("cr only") << QByteArray("a\rb\r") << utf8 << QStringLiteral("a\nb\n");
        // The text keeps no trace of which break was which, so the original bytes can come back
        // only through what the format remembers.
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n\n") << utf8 << QStringLiteral("a\nb\nc\nd\n\n");
        // A file that ended without a break must not gain one, unlike a new page.
        QTest::newRow("no final break") << QByteArray("a\r\nb") << utf8 << QStringLiteral("a\nb");
        // An empty file stays at zero bytes when saved unchanged, whereas an empty new page is
        // written as one CR LF.
        QTest::newRow("empty file") << QByteArray() << utf8 << QString();
        QTest::newRow("utf8") << QByteArray("\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2\xF0\x9F\x98\x80\r\n") << utf8
                              << QString::fromUtf8("é€漢😀\n");
        QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>\r\n") << utf8
                                  << QString::fromUtf8("<p>é</p>\n");
        // Just the first mark belongs to the format. The second is text, U+FEFF, and would be lost
        // if marks were stripped in a loop.
        QTest::newRow("utf8 two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << utf8
                                        << QString(QChar(0xFEFF)) + QLatin1Char('x');
        // 0x80 cannot start a UTF-8 character, so the page is taken as Windows-1252, where it is
        // the euro sign.
        QTest::newRow("cp1252 euro quotes") << QByteArray("\x80 \x93q\x94 caf\xE9\r\n") << cp
                                            << QString::fromUtf8("€ “q” café\n");
        QTest::newRow("cp1252 every byte") << everyByte() << cp << QString();
        // Windows-1252 gives these five bytes no character. They read as the control characters of
        // the same number, which lets them be written back.
        QTest::newRow("cp1252 unassigned") << QByteArray("\x81\x8D\x8F\x90\x9D") << cp
                                           << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    }
    void unchangedSaveGivesSameBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeFileBytes(path, bytes));

        QString read;
        DocumentFormat format;
        QVERIFY(DocumentFile::read(path, &read, &format));
        QCOMPARE(int(format.encoding), encoding);
        // Whatever the breaks in the file were, no CR may reach the text.
        QVERIFY(!read.contains(QLatin1Char('\r')));
        if (!text.isNull())
            QCOMPARE(read, text);
        DocumentFormat after;
        const QByteArray out = DocumentFile::encode(read, format, &after);
        QCOMPARE(out, bytes);
        // Encoding reports the format the bytes now have; for unedited text that must be the one
        // read.
        QCOMPARE(after, format);
        QVERIFY(DocumentFile::write(path, out));
        QCOMPARE(readFileBytes(path), bytes);
    }

    // A file read in pieces gives the text and format of the file read whole, whatever piece
    // boundaries cut (a CR LF, a character, the mark at the start); a file of another encoding or
    // with mixed breaks is left to the whole read.
    void piecesReadAsTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("inPieces");
        QByteArray longCrlf, longLf, longCr, longMixed;
        // Line lengths run from 1 to 23 letters, and every fifth line adds characters of two,
        // three and four bytes. Small pieces thus cut lines, breaks and characters at many
        // different places.
        for (int i = 0; i < 40; ++i) {
            const QByteArray line = QByteArray(i % 23 + 1, char('a' + i % 26)) + (i % 5 ? "" : "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
            longCrlf += line + "\r\n";
            longLf += line + "\n";
            longCr += line + "\r";
            longMixed += line + (i == 33 ? "\n" : "\r\n");
        }
        QTest::newRow("crlf") << longCrlf << true;
        QTest::newRow("lf") << longLf << true;
        QTest::newRow("cr") << longCr << true;
        QTest::newRow("no final break") << longCrlf + "tail" << true;
        // A CR at the end of a piece may be half of a CR LF. Here the end of the file settles that
        // it is a break of its own.
        QTest::newRow("cr at the very end") << QByteArray("abc\r") << true;
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF") + longCrlf << true;
        QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\r\n") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("no break") << QByteArray(100, 'x') << true;
        // The length is given because the array would otherwise end at the first NUL. Both NULs
        // have to arrive in the text.
        QTest::newRow("nul") << QByteArray("a\0b\r\n\0", 6) << true;
        QTest::newRow("mixed") << longMixed << false;
        QTest::newRow("cp1252 late") << longCrlf + "caf\xE9\r\n" << false;
        // These are the first two of the three bytes of a euro sign, so the fault shows only once
        // the file has ended.
        QTest::newRow("cut character at the end") << longLf + "\xE2\x82" << false;
        // These three bytes would spell a slash, which UTF-8 allows as a single byte only.
        QTest::newRow("overlong") << longLf + "\xE0\x80\xAF" << false;
        // The bytes would give U+D800, half of a UTF-16 pair and no character in UTF-8.
        QTest::newRow("surrogate") << longLf + "\xED\xA0\x80" << false;
        // 0xC3 asks for one more byte. The CR must not be swallowed as that byte.
        QTest::newRow("lead byte then cr lf") << QByteArray("abc\xC3\r\n") << false;
        QTest::newRow("every byte") << everyByte() << false;
    }
    void piecesReadAsTheWholeFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, inPieces);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeFileBytes(path, bytes));
        QByteArray whole;
        DocumentFormat wholeFormat;
        QVERIFY(DocumentFile::readUtf8(path, &whole, &wholeFormat));
        // In the other rows the whole read need only succeed: its text may be converted from
        // Windows-1252, so the file's bytes are no measure for it.
        if (inPieces) {
            QByteArray expected = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
            // CR LF has to go first. Replacing single CRs before it would turn each CR LF into two
            // breaks.
            expected.replace("\r\n", "\n").replace('\r', '\n');
            QCOMPARE(whole, expected);
        }
        // Four bytes are enough for the longest UTF-8 character, so even the smallest size can
        // hold one. The largest is bigger than any row and gives the file in one go.
        for (const qsizetype size : {4, 5, 6, 7, 16, 17, 31, 1 << 20}) {
            QByteArray pieces;
            DocumentFormat format;
            const auto read = DocumentFile::readUtf8Pieces(
                path, [&](QByteArrayView piece) { pieces += piece; }, &format, nullptr, size);
            QCOMPARE(read == DocumentFile::PieceRead::Done, inPieces);
            // Text and format are compared only after Done. Nothing is expected of pieces handed
            // over before the read gave up.
            if (inPieces) {
                QCOMPARE(pieces, whole);
                QCOMPARE(format, wholeFormat);
            }
        }
    }

    void piecesOfWhatIsNoFile()
    {
        QTemporaryDir dir;
        QString error;
        DocumentFormat format;
        const auto ignore = [](QByteArrayView) {};
        // The file does not exist. That is Failed, with an error text, and not the answer that
        // leaves the file to the whole read.
        QCOMPARE(DocumentFile::readUtf8Pieces(dir.filePath(QStringLiteral("none.htm")), ignore, &format, &error),
                 DocumentFile::PieceRead::Failed);
        QVERIFY(!error.isEmpty());
        // Emptied so that the next message is known to come from the next call.
        error.clear();
        QCOMPARE(DocumentFile::readUtf8Pieces(dir.path(), ignore, &format, &error), DocumentFile::PieceRead::Failed);
        QCOMPARE(error, dir.path() + QStringLiteral(" is a folder"));
        // The type has to be checked before reading, as a loop until the end of this device would
        // hang the test.
        QCOMPARE(DocumentFile::readUtf8Pieces(QStringLiteral("/dev/zero"), ignore, &format, &error),
                 DocumentFile::PieceRead::Failed);
        QCOMPARE(error, QStringLiteral("/dev/zero is not a regular file"));
    }

    // New pages: CR LF breaks, one final break, never an extra empty line.
    void newPageBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The last line has no break in the text and gets one in the file.
        QTest::newRow("two lines") << QStringLiteral("abc\nde") << QByteArray("abc\r\nde\r\n");
        QTest::newRow("ends with break") << QStringLiteral("abc\n") << QByteArray("abc\r\n");
        // No text and a lone break give the same bytes: the final break is added only where the
        // text does not already end in one.
        QTest::newRow("empty") << QString() << QByteArray("\r\n");
        QTest::newRow("only a break") << QStringLiteral("\n") << QByteArray("\r\n");
        QTest::newRow("non-ascii") << QString::fromUtf8("é€") << QByteArray("\xC3\xA9\xE2\x82\xAC\r\n");
    }
    void newPageBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // A default DocumentFormat stands for a new page: UTF-8, CR LF and a final break.
        const QByteArray out = DocumentFile::encode(text, DocumentFormat());
        QCOMPARE(out, bytes);
        // Reading what was written and saving again does not grow the file.
        DocumentFormat f;
        const QString back = DocumentFile::decode(out, &f);
        QCOMPARE(DocumentFile::encode(back, f), bytes);
    }

    // Remembered mixed breaks fit only the text they were read with. Once it is edited, all lines
    // take the kind of the first break in the file.
    void editedMixedFileUsesItsFirstBreak()
    {
        DocumentFormat f;
        const QString text = DocumentFile::decode("a\nb\r\nc\r\n", &f);
        QCOMPARE(int(f.lineBreak), int(LineBreak::Lf));
        DocumentFormat after;
        // The first break is LF, so the two CR LF become LF as well, and the added "d" gets a
        // final break because the file had one.
        QCOMPARE(DocumentFile::encode(text + QStringLiteral("d"), f, &after), QByteArray("a\nb\nc\nd\n"));
        // The format handed back describes the bytes just written, which are no longer mixed.
        QVERIFY(after.mixedBreaks.isEmpty());
        // Same number of lines, other text: still normalised.
        QCOMPARE(DocumentFile::encode(QStringLiteral("x\ny\nz\n"), f), QByteArray("x\ny\nz\n"));
    }

    void cp1252PageTakingForeignTextIsSavedAsUtf8()
    {
        DocumentFormat f;
        // 0xE9 followed by a CR is not valid UTF-8, which makes this a Windows-1252 page.
        const QString text = DocumentFile::decode("caf\xE9\r\n", &f);
        QCOMPARE(int(f.encoding), int(TextEncoding::Windows1252));
        DocumentFormat after;
        // One character without a Windows-1252 byte moves the whole page to UTF-8: the é grows
        // from E9 to C3 A9. The caller learns of it through the format handed back.
        const QByteArray out = DocumentFile::encode(text + QString::fromUtf8("漢"), f, &after);
        QCOMPARE(out, QByteArray("caf\xC3\xA9\r\n\xE6\xBC\xA2\r\n"));
        QCOMPARE(int(after.encoding), int(TextEncoding::Utf8));
        // Characters Windows-1252 has stay single bytes.
        QCOMPARE(DocumentFile::encode(text + QString::fromUtf8("€"), f), QByteArray("caf\xE9\r\n\x80\r\n"));
    }

    // A CR LF or a lone CR that reached the page's text some other way than reading a file
    // is one line break of the file's kind, never CR plus a break.
    void breaksInTheTextAreWrittenAsOneBreak_data()
    {
        // The file column serves only to set the format; text is what gets encoded with it.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("crlf page, crlf text") << QByteArray("x\r\n") << QByteArray("a\r\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("crlf page, lone cr") << QByteArray("x\r\n") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lf page, crlf and cr") << QByteArray("x\n") << QByteArray("a\r\nb\rc\n") << QByteArray("a\nb\nc\n");
        // The two CR LF become two CR, and the b gets a final CR because the file ended in a
        // break.
        QTest::newRow("cr page, crlf") << QByteArray("x\r") << QByteArray("a\r\n\r\nb") << QByteArray("a\r\rb\r");
        // The first CR stands alone and the second pairs with the LF, which makes two breaks, not
        // three and not one.
        QTest::newRow("cr lf split over a cr cr") << QByteArray("x\n") << QByteArray("a\r\r\nb\n") << QByteArray("a\n\nb\n");
        // The text side is UTF-8, so its C3 A9 goes out as the single byte E9.
        QTest::newRow("cp1252 page") << QByteArray("\xE9\r\n") << QByteArray("\xC3\xA9\r\n\xC3\xA9") << QByteArray("\xE9\r\n\xE9\r\n");
    }
    void breaksInTheTextAreWrittenAsOneBreak()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        DocumentFormat f;
        DocumentFile::decodeUtf8(file, &f);
        QCOMPARE(DocumentFile::encodeUtf8(text, f), written);
    }

    // A page read as Windows-1252 stays so: what it lacks is written as a reference when asked,
    // and the UTF-8 bytes a stray byte made it read as single characters are not encoded twice.
    void cp1252PageWritesWhatItLacksAsReferences()
    {
        DocumentFormat f;
        // The stray 0x81 makes the whole page Windows-1252, so C3 A9 is read as two characters,
        // not as é. Both must go out again as the same two bytes.
        const QByteArray text = DocumentFile::decodeUtf8("caf\xC3\xA9 \x81\r\n", &f);
        QCOMPARE(int(f.encoding), int(TextEncoding::Windows1252));
        const QByteArray edited = text + "\xF0\x9F\x98\x80 \xE6\xBC\xA2 \xE2\x82\xAC";
        QVERIFY(!DocumentFile::fitsEncoding(edited, f));
        // The euro sign has a Windows-1252 byte, 0x80, so adding it alone keeps the page within
        // its encoding.
        QVERIFY(DocumentFile::fitsEncoding(text + "\xE2\x82\xAC", f));
        DocumentFormat after;
        // The emoji and the CJK character become references with their hexadecimal code point,
        // while the euro sign stays one byte. The encoding is kept, unlike in the save above that
        // moves a page to UTF-8.
        QCOMPARE(DocumentFile::encodeUtf8(edited, f, &after, DocumentFile::Unencodable::CharacterReferences),
                 QByteArray("caf\xC3\xA9 \x81\r\n&#x1F600; &#x6F22; \x80\r\n"));
        QCOMPARE(int(after.encoding), int(TextEncoding::Windows1252));
        QVERIFY(DocumentFile::isHtmlName(QStringLiteral("/web/Index.HTML")));
        QVERIFY(DocumentFile::isHtmlName(QStringLiteral("a.htm")));
        QVERIFY(!DocumentFile::isHtmlName(QStringLiteral("notes.txt")));
        // The suffix needs its dot: a file named just "htm" is not an HTML page.
        QVERIFY(!DocumentFile::isHtmlName(QStringLiteral("htm")));
    }

    // Where a reference would not be read as the character it stands for.
    void unencodableCharacterInScriptStyleOrComment_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("raw");
        const QByteArray emoji("\xF0\x9F\x98\x80");
        QTest::newRow("body text") << "<p>" + emoji + "</p>" << false;
        QTest::newRow("attribute") << "<img alt=\"" + emoji + "\">" << false;
        QTest::newRow("script") << "<script>var s = '" + emoji + "';</script>" << true;
        QTest::newRow("script with attributes, capitals") << "<SCRIPT type=\"module\">'" + emoji + "'</SCRIPT>" << true;
        // A script without an end tag runs to the end of the text.
        QTest::newRow("unclosed script") << "<script>'" + emoji << true;
        QTest::newRow("after the script") << "<script>x</script><p>" + emoji << false;
        QTest::newRow("style") << "<style>p::before { content: '" + emoji + "' }</style>" << true;
        QTest::newRow("comment") << "<!-- " + emoji + " -->" << true;
        // The <script> inside the comment opens nothing, so the emoji after the comment is
        // ordinary text.
        QTest::newRow("after the comment") << "<!-- <script> --><b>" + emoji + "</b>" << false;
        // The tag name must match as a whole, not by its first letters.
        QTest::newRow("scripted is not script") << "<scripted>" + emoji << false;
        // The euro sign can be written as a byte, so no reference is needed and the script does no
        // harm.
        QTest::newRow("euro in a script fits") << QByteArray("<script>'\xE2\x82\xAC'</script>") << false;
        QTest::newRow("CJK in a comment") << QByteArray("<!--\xE6\xBC\xA2-->") << true;
    }
    void unencodableCharacterInScriptStyleOrComment()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, raw);
        QCOMPARE(DocumentFile::unencodableInRawText(text), raw);
    }

    void saveKeepsModeAndNewFilesFollowUmask()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.sh"));
        QVERIFY(writeFileBytes(kept, "old"));
        // This gives 0740, which the usual umask would not produce for a new file, so the mode
        // after the save can only have been carried over.
        QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup);
        QCOMPARE(modeOf(kept), mode_t(0740));
        QVERIFY(DocumentFile::write(kept, "new"));
        QCOMPARE(readFileBytes(kept), QByteArray("new"));
        QCOMPARE(modeOf(kept), mode_t(0740));

        // A new file asks for 0666, and a umask of 027 leaves 0640. The mask is put back before
        // the result is checked, because a failing QVERIFY leaves the function at once.
        const mode_t mask = ::umask(027);
        const QString fresh = dir.filePath(QStringLiteral("fresh.htm"));
        const bool ok = DocumentFile::write(fresh, "x");
        ::umask(mask);
        QVERIFY(ok);
        QCOMPARE(modeOf(fresh), mode_t(0640));
        // Hidden files are counted too, so a temporary file left by either save would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // New files take their mode from the umask; learning it must never change it, not even for
    // a moment: the umask is the whole process's, and another thread (a second download, the
    // settings database) creating a file just then would make it writable by everyone.
    void newFilesNeverOpenTheUmaskToOtherThreads()
    {
        QTemporaryDir dir;
        // With this mask a file asked for as 0666 comes out as 0644, which is what both threads
        // count on below.
        const mode_t mask = ::umask(022);
        std::atomic_bool stop = false;
        std::atomic_int wide = 0;
        std::thread other([&] {
            const QByteArray probe = QFile::encodeName(dir.filePath(QStringLiteral("other")));
            while (!stop) {
                // O_EXCL makes sure the file is really created here; opening an existing one would
                // show its old mode and say nothing about the umask.
                const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                struct stat st = {};
                // Under the 022 mask neither of these write bits can be set, so one set bit means
                // that the umask was changed at that moment.
                if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 0022))
                    ++wide;
                if (fd >= 0)
                    ::close(fd);
                ::unlink(probe.constData());
            }
        });
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        bool ok = true;
        mode_t made = 0;
        // The moment looked for is very short, hence the many rounds. A round that fails ends the
        // loop.
        for (int i = 0; i < 5000 && ok; ++i) {
            // Without the old page the replacement has no mode to carry over and must work it out
            // from the umask.
            QFile::remove(page);
            ReplacementFile file(page);
            ok = file.open() && file.file()->write("x") == 1 && file.commit();
            made = modeOf(page);
            ok = ok && made == 0644;
        }
        // The thread is stopped and joined before any check. A failing QVERIFY would return with
        // it still running, and destroying a running std::thread ends the program.
        stop = true;
        other.join();
        ::umask(mask);
        QVERIFY(ok);
        QCOMPARE(made, mode_t(0644));
        QCOMPARE(wide.load(), 0);
    }

    void saveThroughSymlinkWritesTargetAndKeepsLink()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("real"));
        const QString target = dir.filePath(QStringLiteral("real/page.htm"));
        const QString link = dir.filePath(QStringLiteral("link.htm"));
        QVERIFY(writeFileBytes(target, "old"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(DocumentFile::write(link, "new"));
        // A rename onto the link's own path would put a plain file in its place, so the save has
        // to work on the target.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFileBytes(target), QByteArray("new"));

        // A dangling link: the file appears where it points.
        const QString dangling = dir.filePath(QStringLiteral("dangling.htm"));
        const QString missing = dir.filePath(QStringLiteral("real/new.htm"));
        QVERIFY(QFile::link(missing, dangling));
        // The target does not exist yet, but its folder does. The save creates the file there and
        // not at the link.
        QVERIFY(DocumentFile::write(dangling, "made"));
        QVERIFY(QFileInfo(dangling).isSymLink());
        QCOMPARE(readFileBytes(missing), QByteArray("made"));
    }

    void failedSavesLeaveNothingBehind()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!DocumentFile::write(dir.filePath(QStringLiteral("gone/page.htm")), "x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!DocumentFile::write(dir.path(), "x"));
        // The missing folder must not have been created on the way either.
        QVERIFY(QDir(dir.path()).isEmpty());

        QString text;
        DocumentFormat f;
        QVERIFY(!DocumentFile::read(dir.filePath(QStringLiteral("none.htm")), &text, &f, &error));
        QVERIFY(!DocumentFile::read(dir.path(), &text, &f, &error));
    }

    // Both ways of saving: the rename, and in place (a file with a second link).
    void fullDiskKeepsOldFile_data()
    {
        // The second link decides which way is taken: a rename would leave the other name with the
        // old content, so such a file is written where it is.
        QTest::addColumn<bool>("linked");
        QTest::newRow("replaced by rename") << false;
        QTest::newRow("written in place") << true;
    }
    void fullDiskKeepsOldFile()
    {
        QFETCH(bool, linked);
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        QTemporaryDir dir;
        const QString mnt = dir.filePath(QStringLiteral("small"));
        QDir().mkpath(mnt);
        // The disk holds 64 KiB. The old page takes 20 and the new one needs 200, so it cannot fit
        // by either way of saving.
        const int rc = QProcess::execute(QStringLiteral("mount"),
                                         {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mnt});
        if (rc != 0)
            QSKIP("this machine does not allow mounting a tmpfs");
        const QString path = mnt + QStringLiteral("/page.htm");
        const QByteArray old(20 * 1024, 'o');
        QVERIFY(writeFileBytes(path, old));
        const QString link = mnt + QStringLiteral("/link.htm");
        if (linked)
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
        QString error;
        const bool ok = DocumentFile::write(path, QByteArray(200 * 1024, 'n'), &error);
        // All results are collected before the umount, since the files vanish with the disk. The
        // checks follow it, so that a failed one does not leave the disk mounted.
        const QByteArray after = readFileBytes(path);
        // Without a second link the old bytes stand in, and the comparison below holds for both
        // rows.
        const QByteArray afterLink = linked ? readFileBytes(link) : old;
        QStringList left = QDir(mnt).entryList(QDir::Files | QDir::Hidden);
        QProcess::execute(QStringLiteral("umount"), {mnt});
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(after, old);
        QCOMPARE(afterLink, old);
        // Taking the link's name out lets one check serve both rows: nothing but the page may
        // remain.
        left.removeAll(QStringLiteral("link.htm"));
        QCOMPARE(left, QStringList{QStringLiteral("page.htm")});
    }

    // Permission bits only count for a user other than root.
    void readOnlyTargetIsNotReplaced()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run the writer as another user");
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pelmora-ro-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString helper = dir.filePath(QStringLiteral("writer"));
        // The other user may have no way into the build folder, so the helper is copied to a place
        // that is opened for that user.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/document_write_helper"), helper));
        QFile::setPermissions(helper, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther);
        const QString folder = dir.filePath(QStringLiteral("site"));
        QDir().mkdir(folder);
        const QString locked = folder + QStringLiteral("/locked.htm");
        const QString open = folder + QStringLiteral("/open.htm");
        QVERIFY(writeFileBytes(locked, "old"));
        QVERIFY(writeFileBytes(open, "old"));
        // QTemporaryDir makes its folder for the owner alone. The other user needs to read and
        // enter it to reach the helper and the site.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // The folder is the other user's: a rename over the locked file would succeed.
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), folder}), 0);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

        auto runAsNobody = [&](const QString &path) {
            // setpriv drops user, group and extra groups, then starts the helper with the path and
            // the new content. Its exit code is what the helper returns.
            return QProcess::execute(QStringLiteral("setpriv"),
                                     {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                      QStringLiteral("--clear-groups"), helper, path, QStringLiteral("new")});
        };
        // The writable file goes first: its success shows that the helper runs and the folder is
        // usable, so the refusal below comes from the file's mode.
        QCOMPARE(runAsNobody(open), 0);
        QCOMPARE(readFileBytes(open), QByteArray("new"));
        // The helper returns 1 when the write failed and 2 for wrong arguments, so the exact code
        // matters.
        QCOMPARE(runAsNobody(locked), 1);
        QCOMPARE(readFileBytes(locked), QByteArray("old"));
        QCOMPARE(modeOf(locked), mode_t(0444));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A rename into place would fail or change what the file is: it is written where it is.
    void savesThatWouldChangeTheFileWriteInPlace_data()
    {
        QTest::addColumn<QString>("folderOwner");
        QTest::addColumn<QString>("fileOwner");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hardLink");
        // No temporary file can be made in a folder owned by root, but the file itself belongs to
        // the user who saves.
        QTest::newRow("folder the user cannot write") << "root:root" << "nobody:nogroup" << 0644 << false;
        // The user may write through the group. A replacement file would belong to nobody instead
        // of root.
        QTest::newRow("group-writable file of another user") << "nobody:nogroup" << "root:nogroup" << 0664 << false;
        // A rename would part the two names, leaving the old content under the second one.
        QTest::newRow("file with a second hard link") << "nobody:nogroup" << "nobody:nogroup" << 0640 << true;
    }
    void savesThatWouldChangeTheFileWriteInPlace()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run the writer as another user");
        QFETCH(QString, folderOwner);
        QFETCH(QString, fileOwner);
        QFETCH(int, mode);
        QFETCH(bool, hardLink);
        QTemporaryDir dir(QStringLiteral("/tmp/pelmora-inplace-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString helper = dir.filePath(QStringLiteral("writer"));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/document_write_helper"), helper));
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString folder = dir.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkdir(folder));
        const QString page = folder + QStringLiteral("/page.htm");
        const QString link = folder + QStringLiteral("/link.htm");
        // The old text is longer than the new, so a write in place that does not cut the file
        // would leave its tail behind.
        QVERIFY(writeFileBytes(page, "old text that is longer"));
        if (hardLink)
            QVERIFY(::link(QFile::encodeName(page).constData(), QFile::encodeName(link).constData()) == 0);
        QVERIFY(::chmod(QFile::encodeName(page).constData(), mode_t(mode)) == 0);
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {fileOwner, page}), 0);
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {folderOwner, folder}), 0);
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(page).constData(), &before) == 0);

        QProcess writer;
        writer.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                 QStringLiteral("--clear-groups"), helper, page, QStringLiteral("new")});
        QVERIFY(writer.waitForFinished(30000));
        // The helper prints its error on stderr, which is shown here if it fails.
        QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());

        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(page).constData(), &after) == 0);
        QCOMPARE(readFileBytes(page), QByteArray("new"));
        // The same inode shows that the file was written and not replaced. Owner, group, mode and
        // link count must hold as well.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(after.st_nlink, before.st_nlink);
        // Both names lead to one file, so the second must show the new content too.
        if (hardLink)
            QCOMPARE(readFileBytes(link), QByteArray("new"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), hardLink ? 2 : 1);
    }

    // The user's own file in the user's own folder still goes through the rename.
    void ownFileInOwnFolderIsReplacedWhole()
    {
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeFileBytes(page, "old"));
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(page).constData(), &before) == 0);
        QVERIFY(DocumentFile::write(page, "new"));
        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(page).constData(), &after) == 0);
        // The replacement exists next to the old file until the rename, so the two cannot share an
        // inode number. A different one proves that the file was replaced.
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(readFileBytes(page), QByteArray("new"));
    }

    void pipeIsNeitherWrittenNorRead()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.htm"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        QString error;
        // The write has to be refused by file type: opening a pipe for writing would normally wait
        // for a reader.
        QVERIFY(!DocumentFile::write(fifo, "x", &error));
        QVERIFY(error.contains(QStringLiteral("not a regular file")));
        // The pipe must still be there and still be a pipe; a rename would have turned it into a
        // regular file.
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
        // Nor is it read: an open would wait for a writer.
        QByteArray text;
        DocumentFormat f;
        QVERIFY(!DocumentFile::readUtf8(fifo, &text, &f, &error));
        QVERIFY(error.contains(QStringLiteral("not a regular file")));
    }

    void readOnlySwitchRemovesAndRestoresWriteBits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.htm"));
        QVERIFY(writeFileBytes(path, "x"));
        // The starting mode is 0664.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::WriteGroup | QFileDevice::ReadOther);
        DocumentFile::setFileReadOnly(path, true);
        QCOMPARE(modeOf(path), mode_t(0444));
        // Only the owner gets the write bit back: 0664 becomes 0444 and then 0644, as the group's
        // bit is not remembered.
        DocumentFile::setFileReadOnly(path, false);
        QCOMPARE(modeOf(path), mode_t(0644));
    }

    // The folder is the part of the path before the title. The root stands in when that part is
    // missing or is the temporary folder, passed below as /tmp/.
    void dialogStartFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folder");
        QTest::newRow("saved page") << "/web/index.htm" << "index.htm" << "/web/";
        QTest::newRow("new page") << "/tmp/Untitled1.htm" << "Untitled1.htm" << "/";
        QTest::newRow("temp in other case") << "/TMP/page.htm" << "page.htm" << "/";
        // The title is looked up from the left, so the cut falls at the first x.htm even though
        // the file is the second.
        QTest::newRow("first occurrence") << "/a/x.htm/b/x.htm" << "x.htm" << "/a/";
        QTest::newRow("title not in path") << "/web/index.htm" << "other.htm" << "/";
        // Nothing is left in front of the title, so the root is used and not an empty folder.
        QTest::newRow("path is only the title") << "index.htm" << "index.htm" << "/";
        QTest::newRow("window without path") << "" << "" << "/";
    }
    void dialogStartFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, folder);
        QCOMPARE(FileDialogRules::startFolder(path, title, QStringLiteral("/tmp/")), folder);
    }

    void firstFilterFromStoredType_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("save");
        QTest::addColumn<QString>("suffix");
        QTest::newRow(".htm") << ".htm" << 1 << 1 << "htm";
        QTest::newRow(".txt") << ".txt" << 2 << 2 << "txt";
        QTest::newRow(".asp") << ".asp" << 3 << 3 << "asp";
        // All files is a choice for opening alone, as number 4. Saving falls back to number 1 and
        // so to the suffix htm.
        QTest::newRow("all files") << "" << 4 << 1 << "htm";
        // 0 means that no filter matches. The next row shows that the stored type is compared with
        // its case.
        QTest::newRow("unknown") << ".php" << 0 << 0 << "";
        QTest::newRow("other case") << ".HTM" << 0 << 0 << "";
    }
    void firstFilterFromStoredType()
    {
        QFETCH(QString, stored);
        QFETCH(int, open);
        QFETCH(int, save);
        QFETCH(QString, suffix);
        QCOMPARE(FileDialogRules::openFilterIndex(stored), open);
        QCOMPARE(FileDialogRules::saveFilterIndex(stored), save);
        // The suffix is looked up from the save index and not from the stored type, so 1 gives htm
        // and 0 gives none.
        QCOMPARE(FileDialogRules::saveSuffix(save), suffix);
    }

    void serverNamesBecomePlainNames_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("local");
        QTest::newRow("plain") << "index.htm" << "index.htm";
        // Only the part after the last separator is kept, so a server's name cannot lead out of
        // the chosen folder. A backslash counts as a separator too.
        QTest::newRow("climbing") << "../../etc/passwd" << "passwd";
        QTest::newRow("backslashes") << "..\\x\\a.htm" << "a.htm";
        // Nothing usable remains of this name, so callers must be ready for an empty result.
        QTest::newRow("dot dot") << ".." << "";
        // The literal is split because \x would take the following c as another hex digit.
        QTest::newRow("controls") << QString::fromUtf8("a\r\nb\x01" "c.htm") << "abc.htm";
    }
    void serverNamesBecomePlainNames()
    {
        QFETCH(QString, remote);
        QFETCH(QString, local);
        QCOMPARE(FileDialogRules::safeDownloadName(remote), local);
    }

    // A device is no page either: /dev/zero would never end.
    void devicesAreNotRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("endless device") << QStringLiteral("/dev/zero");
        // This one would end at once and look like an empty page, so it has to be refused by type,
        // not by what it yields.
        QTest::newRow("empty device") << QStringLiteral("/dev/null");
    }
    void devicesAreNotRead()
    {
        QFETCH(QString, path);
        QByteArray text;
        DocumentFormat format;
        QString error;
        QVERIFY(!DocumentFile::readUtf8(path, &text, &format, &error));
        QCOMPARE(error, path + QStringLiteral(" is not a regular file"));
    }
};

PELMORA_CORE_TEST_MAIN(DocumentFileTest)
#include "tst_document_file.moc"
