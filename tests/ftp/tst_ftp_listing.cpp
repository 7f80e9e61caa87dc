/*
 * Feeds server listing lines, in the two formats of LIST (Unix and DOS style) and MLSD, to
 * FtpListing and compares the entries that come back. Qt Test pairs each test slot with its _data
 * function and runs it once per row, so a new case is usually one more row. Single lines go
 * through parseListLine and parseMlsdLine; whole replies go through parseListing, which also
 * decides which lines belong to one name. The last tests set the limits on the names that
 * isSafeName accepts. The tests need no server and share no state.
 */
#include "core/ftp/FtpListing.h"
#include "support/CoreTestMain.h"

#include <QTest>

class TestFtpListing : public QObject
{
    Q_OBJECT

private slots:
    // In these rows the attributes value 16 marks a directory and 128 marks anything else, links
    // included. A rejected line still fills every column, but listLines stops before it reads the
    // last three.
    void listLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("attributes");
        QTest::addColumn<qint64>("size");

        // The line ends in a carriage return, which must not become part of the name.
        QTest::newRow("unix directory") << QByteArray("drwxr-xr-x   2 web  staff      4096 Jan  5 12:01 images\r")
                                        << true << "images" << 16u << qint64(4096);
        QTest::newRow("unix file, year") << QByteArray("-rw-r--r--   1 web  staff  1234567 Mar 14  2019 index.html")
                                         << true << "index.html" << 128u << qint64(1234567);
        QTest::newRow("unix name with blanks") << QByteArray("-rw-r--r-- 1 web staff 10 Dec 31 23:59 my old page.htm")
                                               << true << "my old page.htm" << 128u << qint64(10);
        // The first date, "Jan 1 2020", ends the fixed columns. Everything after it is the name,
        // even though "Jan 3" in it looks like another date.
        QTest::newRow("unix name with digits like a date")
            << QByteArray("-rw-r--r-- 1 web staff 7 Jan 1 2020 12 Jan 3 notes") << true << "12 Jan 3 notes" << 128u
            << qint64(7);
        // With only an owner column the size moves one field to the left, so the fields cannot be
        // found by counting from the start of the line.
        QTest::newRow("unix without group") << QByteArray("drwxr-xr-x 3 ftp 512 Feb 29 2024 cgi-bin")
                                            << true << "cgi-bin" << 16u << qint64(512);
        // The name stops before " -> ". The size 11 is the length of the link's text,
        // "public_html", and not that of the target.
        QTest::newRow("unix symlink") << QByteArray("lrwxrwxrwx 1 root root 11 Jun 1 09:00 www -> public_html")
                                      << true << "www" << 128u << qint64(11);
        QTest::newRow("unix acl mark") << QByteArray("drwxr-xr-x+ 2 a b 4096 Jan 5 12:01 shared")
                                       << true << "shared" << 16u << qint64(4096);
        // 5000000000 does not fit in 32 bits, so this row also gives the sizeLow check in
        // listLines a real cut: 5000000000 - 4294967296 = 705032704.
        QTest::newRow("unix size above 4 GiB") << QByteArray("-rw-r--r-- 1 a b 5000000000 Jan 5 12:01 big.iso")
                                               << true << "big.iso" << 128u << qint64(5000000000LL);
        // A DOS directory has <DIR> where a file has its size, and its size is reported as 0.
        QTest::newRow("dos directory") << QByteArray("01-31-20  09:15AM       <DIR>          Old Site")
                                       << true << "Old Site" << 16u << qint64(0);
        QTest::newRow("dos file") << QByteArray("12-01-2023  11:59PM               2048 default.htm\r\n")
                                  << true << "default.htm" << 128u << qint64(2048);
        QTest::newRow("total line") << QByteArray("total 24") << false << "" << 0u << qint64(0);
        QTest::newRow("dot entry") << QByteArray("drwxr-xr-x 2 a b 4096 Jan 5 12:01 .") << false << "" << 0u << qint64(0);
        QTest::newRow("dot-dot entry") << QByteArray("drwxr-xr-x 2 a b 4096 Jan 5 12:01 ..") << false << "" << 0u
                                       << qint64(0);
        QTest::newRow("garbage") << QByteArray("hello there") << false << "" << 0u << qint64(0);
        QTest::newRow("empty") << QByteArray("") << false << "" << 0u << qint64(0);
    }
    void listLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        const auto e = FtpListing::parseListLine(line);
        QCOMPARE(e.has_value(), parsed);
        // A rejected line gives an empty optional, which must not be dereferenced below.
        if (!parsed)
            return;
        QTEST(e->name, "name");
        QTEST(uint(e->attributes), "attributes");
        QTEST(e->size, "size");
        // sizeLow holds the low 32 bits of the size, so it differs from size from 4 GiB upwards.
        QCOMPARE(e->sizeLow, quint32(quint64(e->size) & 0xffffffffu));
    }

    void mlsdLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("attributes");
        QTest::addColumn<qint64>("size");

        // Without a size fact the size is -1, meaning unknown. This differs from a LIST directory
        // in DOS style, which gives 0.
        QTest::newRow("directory") << QByteArray("type=dir;modify=20240101120000;perm=el; images\r")
                                   << true << "images" << 16u << qint64(-1);
        QTest::newRow("file with size") << QByteArray("type=file;size=42;modify=20240101120000; a b.htm")
                                        << true << "a b.htm" << 128u << qint64(42);
        // Fact names and their values match in any letter case, while the name keeps its own.
        QTest::newRow("upper-case facts") << QByteArray("Type=Dir;Size=0; Docs") << true << "Docs" << 16u << qint64(0);
        QTest::newRow("unix symlink") << QByteArray("type=OS.unix=slink:/x;size=3; link") << true << "link" << 128u
                                      << qint64(3);
        QTest::newRow("utf-8 name") << QByteArray("type=file;size=1; caf\xc3\xa9.htm") << true
                                    << QString::fromUtf8("caf\xc3\xa9.htm") << 128u << qint64(1);
        // A lone byte E9 is not valid UTF-8, so the name is read as Latin-1 and gives the same
        // text as the row above.
        QTest::newRow("latin-1 name") << QByteArray("type=file;size=1; caf\xe9.htm") << true
                                      << QString::fromUtf8("caf\xc3\xa9.htm") << 128u << qint64(1);
        // The type alone rejects this line, although a usable path follows the facts.
        QTest::newRow("current dir") << QByteArray("type=cdir;perm=el; /home/u") << false << "" << 0u << qint64(0);
        QTest::newRow("parent dir") << QByteArray("type=pdir;perm=el; ..") << false << "" << 0u << qint64(0);
        QTest::newRow("no name") << QByteArray("type=file;size=1;") << false << "" << 0u << qint64(0);
    }
    void mlsdLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        const auto e = FtpListing::parseMlsdLine(line);
        QCOMPARE(e.has_value(), parsed);
        if (!parsed)
            return;
        QTEST(e->name, "name");
        QTEST(uint(e->attributes), "attributes");
        QTEST(e->size, "size");
    }

    void wholeReplyKeepsServerOrder()
    {
        const QByteArray reply = "total 3\r\n"
                                 "-rw-r--r-- 1 a b 1 Jan 5 12:01 zeta.htm\r\n"
                                 "drwxr-xr-x 2 a b 4096 Jan 5 12:01 alpha\r\n"
                                 "-rw-r--r-- 1 a b 1 Jan 5 12:01 Mid\r\n";
        // The second argument picks the format: false for LIST, true for MLSD.
        const auto entries = FtpListing::parseListing(reply, false);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].name, QStringLiteral("zeta.htm"));
        QCOMPARE(entries[1].name, QStringLiteral("alpha"));
        QCOMPARE(entries[2].name, QStringLiteral("Mid"));
    }

    // A line break inside a name makes one bad name, never a second entry.
    void lineBreakInsideName_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("mlsd");
        QTest::addColumn<QStringList>("names");
        // The DELE line does not parse as an entry, so it is joined to the name before it, line
        // break included. The entry after it must still come out on its own.
        QTest::newRow("list, CR LF inside") << QByteArray("-rw-r--r-- 1 a b 1 Jan 5 12:01 x\r\nDELE important.txt\r\n"
                                                          "-rw-r--r-- 1 a b 1 Jan 5 12:01 next.htm\r\n")
                                             << false << QStringList{"x\r\nDELE important.txt", "next.htm"};
        QTest::newRow("list, lone LF inside") << QByteArray("-rw-r--r-- 1 a b 1 Jan 5 12:01 x\nDELE important.txt\r\n")
                                               << false << QStringList{"x\nDELE important.txt"};
        QTest::newRow("mlsd, CR LF inside") << QByteArray("type=file;size=1; x\r\nDELE important.txt\r\n"
                                                          "type=dir; sub\r\n")
                                             << true << QStringList{"x\r\nDELE important.txt", "sub"};
        // This reply has no CR LF at all, so LF ends its lines. The joined name is nevertheless
        // expected with CR LF between its parts.
        QTest::newRow("mlsd, LF lines") << QByteArray("type=file;size=1; x\nDELE important.txt\ntype=file; y\n")
                                        << true << QStringList{"x\r\nDELE important.txt", "y"};
        // Lines in the listing's format that name nothing do not join the entry before them.
        QTest::newRow("list, dot lines") << QByteArray("total 2\r\n-rw-r--r-- 1 a b 1 Jan 5 12:01 a\r\n"
                                                       "drwxr-xr-x 2 a b 4096 Jan 5 12:01 .\r\n")
                                          << false << QStringList{"a"};
        QTest::newRow("mlsd, cdir line") << QByteArray("type=file; a\r\ntype=cdir; /home/u\r\n")
                                          << true << QStringList{"a"};
        // Garbage on the first line has no entry before it to join, so it is dropped.
        QTest::newRow("garbage first") << QByteArray("hello\r\ntype=file; a\r\n") << true << QStringList{"a"};
    }
    void lineBreakInsideName()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, mlsd);
        QFETCH(QStringList, names);
        QStringList got;
        for (const FtpFindData &e : FtpListing::parseListing(reply, mlsd))
            got << e.name;
        // This comparison must come first: it leaves the test on a mismatch, and since every row
        // expects at least one name, got.first() below has an element to return.
        QCOMPARE(got, names);
        // The rows whose first name is "a" contain no inner line break. In the others the first
        // name holds one, and isSafeName must reject it.
        QVERIFY(!FtpListing::isSafeName(got.first()) || names.first() == QLatin1String("a"));
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "index.html" << true;
        QTest::newRow("blanks and dots") << "my v1.0 site" << true;
        QTest::newRow("dots inside") << "a..b" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot-dot") << ".." << false;
        QTest::newRow("slash") << "../etc/passwd" << false;
        QTest::newRow("backslash") << "..\\boot.ini" << false;
        QTest::newRow("line break") << "a\r\nDELE b" << false;
        QTest::newRow("escape code") << "a\x1b[2Jb" << false;
        // This row and the next fix the limit: 255 characters pass and 256 do not.
        QTest::newRow("255 characters") << QString(255, QLatin1Char('x')) << true;
        QTest::newRow("256 characters") << QString(256, QLatin1Char('x')) << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QTEST(FtpListing::isSafeName(name), "safe");
    }
};

PELMORA_CORE_TEST_MAIN(TestFtpListing)
#include "tst_ftp_listing.moc"
