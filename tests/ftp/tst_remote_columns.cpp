/*
 * Checks the dates and sizes shown beside the names in the remote file list, from the parsing of
 * one listing line up to clicks on the column headings. The parser and the sort function are
 * called directly with fixed input. The last test starts a server fixture, gives its files known
 * sizes and times, and compares the browser window with what a second client gets from the same
 * server. Each test row gets a fresh window, which is torn down before the server.
 */
#include "AnyServerFixture.h"
#include "SiteTestSupport.h"
#include "app/ProgramWindow.h"
#include "core/files/AppSettings.h"
#include "core/ftp/FtpListing.h"
#include "core/ftp/RemoteListOrder.h"
#include "core/ftp/SiteList.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/RemoteListColumns.h"
#include "ftp/SiteCommands.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QFile>
#include <QHeaderView>
#include <QTest>


namespace {

// Also the expected result of the unix row without a year, so it has to stay in the same year as
// the fixed "now" in listingDates and earlier than it.
const QDateTime recent = QDateTime(QDate(2026, 12, 18), QTime(9, 30), Qt::UTC);
const QDateTime old = QDateTime(QDate(2020, 1, 5), QTime(0, 0), Qt::UTC);

} // namespace

class TestRemoteColumns : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    AnyServer server;

    // Reads the rows from top to bottom, so a comparison checks their order as well as their
    // names.
    QStringList texts(const RemoteBrowserWindow &b)
    {
        QStringList l;
        for (int i = 0; i < control<RemoteFileList>(b, "lstRemoteFiles")->count(); ++i)
            l << control<RemoteFileList>(b, "lstRemoteFiles")->item(i)->text();
        return l;
    }
    // Sends a real mouse click to the middle of the heading, so the header's own click handling
    // takes part. The point is in viewport coordinates: a section that starts at 200 and is 80
    // wide is clicked at x 240.
    void clickHeading(RemoteBrowserWindow &b, int section)
    {
        QHeaderView *h = control<RemoteListColumns>(b, "remoteColumns")->header();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // Sets the time on the server's own disk, for the server to report. setFileTime needs an open
    // file, and ReadWrite opens it without truncating, so the size stays as written. A missing
    // file would be created empty.
    bool touch(const QString &rel, const QDateTime &when)
    {
        QFile f(server.local(rel));
        return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
    }

private slots:
    void init()
    {
        main = freshSiteTestWindow(QPoint(60, 40));
        QVERIFY(main);
        // Settings outlive the window, so values an earlier row left in these sections would
        // otherwise reach the next one.
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
    }
    void cleanup()
    {
        // The browser and the window go first, while the server they are connected to still runs.
        if (RemoteBrowserWindow *b = main->siteCommands()->browser())
            b->closeBrowser();
        main.reset();
        server.reset();
    }

    // The dates the three listing forms carry, read against a fixed "now".
    void listingDates_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("mlsd");
        QTest::addColumn<QDateTime>("modified");
        // The fraction .250 is dropped, so 20261218093015.250 gives 09:30:15.
        QTest::newRow("mlsd") << QByteArray("type=file;size=3;modify=20261218093015.250; a.htm") << true
                              << QDateTime(QDate(2026, 12, 18), QTime(9, 30, 15), Qt::UTC);
        // A missing modify fact still gives an entry, with an invalid date.
        QTest::newRow("mlsd without modify") << QByteArray("type=file;size=3; a.htm") << true << QDateTime();
        QTest::newRow("unix, this year") << QByteArray("-rw-r--r-- 1 a b 3 Dec 18 09:30 a.htm") << false << recent;
        // 25 December 2026 would lie a week after the fixed "now", so the line has to mean 2025.
        QTest::newRow("unix, last year") << QByteArray("-rw-r--r-- 1 a b 3 Dec 25 09:30 a.htm") << false
                                         << QDateTime(QDate(2025, 12, 25), QTime(9, 30), Qt::UTC);
        QTest::newRow("unix, year") << QByteArray("-rw-r--r-- 1 a b 3 Jan  5  2020 a.htm") << false << old;
        QTest::newRow("dos") << QByteArray("01-31-20  09:15PM  2048 a.htm") << false
                             << QDateTime(QDate(2020, 1, 31), QTime(21, 15), Qt::UTC);
    }
    void listingDates()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, mlsd);
        QFETCH(QDateTime, modified);
        const QDateTime now(QDate(2026, 12, 18), QTime(22, 0), Qt::UTC);
        const auto e = mlsd ? FtpListing::parseMlsdLine(line) : FtpListing::parseListLine(line, now);
        QVERIFY(e);
        QCOMPARE(e->modified, modified);
    }

    // Folders first whatever the column; unknown values last; ties by name.
    void order()
    {
        using namespace RemoteListOrder;
        // nosize has size -1 like the folders but no trailing slash, so it must sort among the
        // files. a.htm and b.htm share the size 30 to force a tie.
        const QList<Entry> list = {{"b.htm", 30, recent},     {"zdir/", -1, old},     {"a.htm", 30, old},
                                   {"nosize", -1, QDateTime()}, {"adir/", -1, recent}, {"c.gif", 5, recent.addDays(1)}};
        // sorted returns positions in the list, not entries; this turns them back into names.
        const auto names = [&](const QList<int> &o) {
            QStringList l;
            for (int i : o)
                l << list.at(i).text;
            return l;
        };
        QCOMPARE(names(sorted(list, Column::Name, true)), QStringList({"adir/", "zdir/", "a.htm", "b.htm", "c.gif", "nosize"}));
        // Folders and files are reversed separately: zdir/ leads, but no file moves above a
        // folder.
        QCOMPARE(names(sorted(list, Column::Name, false)), QStringList({"zdir/", "adir/", "nosize", "c.gif", "b.htm", "a.htm"}));
        QCOMPARE(names(sorted(list, Column::Size, true)), QStringList({"adir/", "zdir/", "c.gif", "a.htm", "b.htm", "nosize"}));
        // Descending does not turn the tie round: a.htm still comes before b.htm at 30, and nosize
        // stays last although -1 is the smallest number.
        QCOMPARE(names(sorted(list, Column::Size, false)), QStringList({"adir/", "zdir/", "a.htm", "b.htm", "c.gif", "nosize"}));
        QCOMPARE(names(sorted(list, Column::Modified, false)),
                 QStringList({"adir/", "zdir/", "c.gif", "b.htm", "a.htm", "nosize"}));
    }

    void columnsAgainstTheServer_data()
    {
        QTest::addColumn<RemoteProtocol>("protocol");
        QTest::addColumn<bool>("noMlsd");
        QTest::newRow("FTP, MLSD") << RemoteProtocol::Ftp << false;
        QTest::newRow("FTP, LIST") << RemoteProtocol::Ftp << true;
        QTest::newRow("SFTP") << RemoteProtocol::Sftp << false;
    }
    // Sizes and dates from the server beside the names; the server's order until a
    // heading is clicked, then folders first by that column.
    void columnsAgainstTheServer()
    {
        QFETCH(RemoteProtocol, protocol);
        QFETCH(bool, noMlsd);
        if (protocol == RemoteProtocol::Ftp) {
            FtpServerFixture::Options o;
            o.noMlsd = noMlsd;
            server.ftp = std::make_unique<FtpServerFixture>(o);
            QVERIFY(server.ftp->start());
        } else {
            QVERIFY(server.start(protocol));
        }
        QVERIFY(server.write(QStringLiteral("big.htm"), QByteArray(3000, 'x')));
        QVERIFY(server.write(QStringLiteral("small.htm"), "tiny"));
        QVERIFY(server.write(QStringLiteral("older.htm"), QByteArray(100, 'y')));
        QVERIFY(server.write(QStringLiteral("pics/a.gif"), "GIF89a"));
        // Goes back one hour and then drops the seconds, because a LIST line carries minutes at
        // best. 14:25:40 becomes 13:25:00, which can compare equal in all three rows.
        const QDateTime minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const QDateTime recentHere(minuteAgo.date(), QTime(minuteAgo.time().hour(), minuteAgo.time().minute()), Qt::UTC);
        QVERIFY(touch(QStringLiteral("big.htm"), recentHere));
        // Two minutes older than big.htm, a gap that survives minute precision and fixes the order
        // by date.
        QVERIFY(touch(QStringLiteral("small.htm"), recentHere.addSecs(-120)));
        QVERIFY(touch(QStringLiteral("older.htm"), old));
        server.storeSite();
        RemoteBrowserWindow *b = main->siteCommands()->openBrowser(0);
        QVERIFY(b && !b->notConnected());

        // A second connection lists the same folder, so the expected order comes from the server
        // and not from the window under test.
        FtpClient c;
        c.setProtocol(protocol);
        if (protocol == RemoteProtocol::Sftp)
            c.setStartFolder(server.base());
        QVERIFY(c.connect(server.ssh ? server.ssh->hostPort() : server.ftp->hostPort(),
                          server.ssh ? server.ssh->user() : server.ftp->user(),
                          server.ssh ? QString() : server.ftp->password()));
        QStringList serverOrder;
        const auto listed = c.listDirectory(server.base());
        QVERIFY2(listed, qPrintable(c.lastError()));
        // Entries with attributes 16 get the slash that the browser shows after a folder's name.
        for (const FtpFindData &e : *listed)
            serverOrder << (e.attributes == 16 ? e.name + QLatin1Char('/') : e.name);
        QCOMPARE(texts(*b), serverOrder);
        // -1 means that no heading has been chosen yet.
        QCOMPARE(control<RemoteListColumns>(b, "remoteColumns")->sortColumn(), -1);

        const auto item = [&](const QString &name) { return control<RemoteFileList>(b, "lstRemoteFiles")->findItems(name, Qt::MatchExactly).value(0); };
        QVERIFY(item("big.htm") && item("pics/"));
        QCOMPARE(item("big.htm")->data(RemoteListColumns::sizeRole).toLongLong(), 3000);
        QCOMPARE(item("small.htm")->data(RemoteListColumns::sizeRole).toLongLong(), 4);
        QCOMPARE(RemoteListColumns::sizeText(*item("pics/")), QString());
        QCOMPARE(item("big.htm")->data(RemoteListColumns::modifiedRole).toDateTime(), recentHere);
        // Compares the date alone, as a LIST line for an old file can give the year in place of
        // the time.
        QCOMPARE(item("older.htm")->data(RemoteListColumns::modifiedRole).toDateTime().date(), old.date());
        QVERIFY(!RemoteListColumns::modifiedText(*item("big.htm")).isEmpty());

        // Section 1 sorts by size: 4, 100 and 3000 bytes. The second click on it reverses the
        // files while pics/ stays on top.
        clickHeading(*b, 1);
        QCOMPARE(texts(*b), QStringList({"pics/", "small.htm", "older.htm", "big.htm"}));
        clickHeading(*b, 1);
        QCOMPARE(texts(*b), QStringList({"pics/", "big.htm", "older.htm", "small.htm"}));
        // Section 2 sorts by date, oldest first; mid(1) leaves out the folder's row.
        clickHeading(*b, 2);
        QCOMPARE(texts(*b).mid(1), QStringList({"older.htm", "small.htm", "big.htm"}));
        // The chosen order survives a fresh listing; the name column stays the name alone.
        b->refresh();
        QCOMPARE(texts(*b).mid(1), QStringList({"older.htm", "small.htm", "big.htm"}));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }
};

PELMORA_TEST_MAIN(TestRemoteColumns)
#include "tst_remote_columns.moc"
