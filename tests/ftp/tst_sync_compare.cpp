/*
 * Checks how a local folder and a server folder are sorted into same, changed, deleted, new or
 * conflicting files, using a record of what each file looked like after its last transfer. Most
 * cases feed hand-made file stamps, record entries and hash callbacks straight to the compare, so
 * no server or disk is involved. Other tests store entries in a real record file and follow an
 * upload from its stamp and hash before sending to the entry written afterwards. The last test
 * joins these steps against a running server: list both sides, record, change a file on each, list
 * again and compare.
 */
#include "support/CoreTestMain.h"
#include "AnyServerFixture.h"

#include "core/ftp/FtpClient.h"
#include "core/transfer/SiteScan.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/SyncCompare.h"
#include "core/transfer/SyncRecord.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Lets a SyncState travel in the QVariant that QTest keeps for each table cell. It has to stand at
// global scope, outside the unnamed namespace, and before the first addColumn<SyncState>.
Q_DECLARE_METATYPE(SyncState)

namespace {

constexpr qint64 kT = 1'750'000'000'000; // a file's time when it was last transferred (ms)
// Both have the 32 bytes of a SHA-256 digest but belong to no real content; only whether they are
// equal matters.
const QByteArray kHashA(32, 'a');
const QByteArray kHashB(32, 'b');

QDateTime utc(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// The record as a transfer at kT left it, written a minute later; the server keeps its own
// clock, serverShift ms away from ours.
SyncEntry recorded(qint64 serverShift = 0)
{
    // Local and server times differ by 5 s even without a shift, so a compare that matched one
    // clock against the other instead of each against its own recorded value would fail the rows
    // below.
    SyncEntry e;
    e.path = QStringLiteral("a.html");
    e.localSize = 100;
    e.localModifiedMs = kT;
    e.sha256 = kHashA;
    e.remoteSize = 100;
    e.remoteModified = utc(kT + 5000 + serverShift);
    // Well after the file's own time, so an equal size and time is enough to call the file
    // unchanged. The row "second save in the recorded tick" overrides this with kT + 400.
    e.recordedAtMs = kT + 60'000;
    e.remoteListed = true;
    return e;
}

// The servers here are the test's own: every one is trusted.
class TrustAll : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return true; }
    void refusedChangedHost(const QString &) override {}
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};

} // namespace

// QTest runs the private slots as tests and pairs each one with the _data slot of the same name,
// which fills its table first. Renaming one of a pair without the other breaks that link.
class TestSyncCompare : public QObject
{
    Q_OBJECT
private slots:
    void sortsEveryFile_data();
    void sortsEveryFile();
    void serverTimesMovedTogetherAreNoChange_data();
    void serverTimesMovedTogetherAreNoChange();
    void askedStampIsCheckedByAskingAgain_data();
    void askedStampIsCheckedByAskingAgain();
    void recordKeepsEntriesPrivatelyAndPerSite();
    void uploadRecordedAsSentOnlyWhileTheFileIsWhatWasSent();
    void siteListedAgainstRealServer_data();
    void siteListedAgainstRealServer();
};

void TestSyncCompare::sortsEveryFile_data()
{
    // Each row must stream its values in this column order and with exactly these types, which
    // QTest checks; hence the LL suffix on plain numbers.
    QTest::addColumn<qint64>("localSize");   // -1: no local file
    QTest::addColumn<qint64>("localTime");
    QTest::addColumn<QByteArray>("localHash");
    QTest::addColumn<qint64>("remoteSize");  // -2: no file on the server; -1: size not said
    QTest::addColumn<qint64>("remoteTime");  // -1: time not said
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<qint64>("recordedAt");  // -1: as recorded()
    QTest::addColumn<qint64>("serverShift");
    QTest::addColumn<SyncState>("state");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("touched");

    const qint64 r = kT + 5000; // the server's time of the file as recorded
    const qint64 hour = 3600'000;
    // clang-format off
    QTest::newRow("untouched") << 100LL << kT << kHashA << 100LL << r << true << -1LL << 0LL << SyncState::Same << false << false;
    // The time moved by 9 s, so the file is hashed; the hash still equals the recorded one, which
    // makes it Same and lists it as touched only.
    QTest::newRow("touched only: the hash decides") << 100LL << kT + 9000 << kHashA << 100LL << r << true << -1LL << 0LL << SyncState::Same << false << true;
    QTest::newRow("new content, same size") << 100LL << kT + 9000 << kHashB << 100LL << r << true << -1LL << 0LL << SyncState::ChangedHere << true << false;
    QTest::newRow("new size") << 120LL << kT + 9000 << kHashB << 100LL << r << true << -1LL << 0LL << SyncState::ChangedHere << true << false;
    // Size and time equal the record, but the record was written only 400 ms after the file's
    // time. A second save could share that stamp, so the hash has to be read, and kHashB reveals
    // the change.
    QTest::newRow("second save in the recorded tick") << 100LL << kT << kHashB << 100LL << r << true << kT + 400 << 0LL << SyncState::ChangedHere << true << false;
    // The size is still 100, so the 70 s between the recorded and the listed time is the only sign
    // of the change.
    QTest::newRow("server copy replaced, same size") << 100LL << kT << kHashA << 100LL << r + 70'000 << true << -1LL << 0LL << SyncState::ChangedOnServer << true << false;
    QTest::newRow("server copy replaced, new size") << 100LL << kT << kHashA << 90LL << r << true << -1LL << 0LL << SyncState::ChangedOnServer << true << false;
    // The shift is in the recorded time as well as the listed one, both kT + 5000 + one hour, so
    // they cancel out. The server's time is measured against its own earlier value.
    QTest::newRow("server clock an hour ahead") << 100LL << kT << kHashA << 100LL << r + hour << true << -1LL << hour << SyncState::Same << false << false;
    QTest::newRow("server clock an hour behind, edited here") << 100LL << kT + 9000 << kHashB << 100LL << r - hour << true << -1LL << -hour << SyncState::ChangedHere << true << false;
    // A 700 ms difference must be tolerated, as a server that drops fractions of a second would
    // otherwise make untouched files look replaced.
    QTest::newRow("server time only to the second") << 100LL << kT << kHashA << 100LL << r + 700 << true << -1LL << 0LL << SyncState::Same << false << false;
    // Neither side may win by default, so a conflict is left unchecked, and the same holds for
    // deletions in the rows below.
    QTest::newRow("changed on both sides") << 100LL << kT + 9000 << kHashB << 100LL << r + 70'000 << true << -1LL << 0LL << SyncState::Conflict << false << false;
    QTest::newRow("deleted here") << -1LL << 0LL << kHashA << 100LL << r << true << -1LL << 0LL << SyncState::DeletedHere << false << false;
    QTest::newRow("deleted here, changed on the server") << -1LL << 0LL << kHashA << 100LL << r + 70'000 << true << -1LL << 0LL << SyncState::Conflict << false << false;
    // The -2 leaves the server list empty; the remote time of 0 is then never used.
    QTest::newRow("deleted on the server") << 100LL << kT << kHashA << -2LL << 0LL << true << -1LL << 0LL << SyncState::DeletedOnServer << false << false;
    QTest::newRow("deleted on the server, changed here") << 100LL << kT + 9000 << kHashB << -2LL << 0LL << true << -1LL << 0LL << SyncState::Conflict << false << false;
    QTest::newRow("new here") << 100LL << kT << kHashA << -2LL << 0LL << false << -1LL << 0LL << SyncState::NewHere << true << false;
    // Without a record, a file on one side only counts as new rather than as deleted on the other,
    // and it is checked by default.
    QTest::newRow("new on the server") << -1LL << 0LL << kHashA << 100LL << r << false << -1LL << 0LL << SyncState::NewOnServer << true << false;
    // With no record the two clocks can only be compared directly: 1.5 s apart at equal size
    // passes as Same, while an hour apart in the next row does not.
    QTest::newRow("no record: same size, close times") << 100LL << kT << kHashA << 100LL << kT + 1500 << false << -1LL << 0LL << SyncState::Same << false << false;
    QTest::newRow("no record: an hour apart") << 100LL << kT << kHashA << 100LL << kT + hour << false << -1LL << 0LL << SyncState::Differ << false << false;
    QTest::newRow("no record: sizes differ") << 100LL << kT << kHashA << 101LL << kT << false << -1LL << 0LL << SyncState::Differ << false << false;
    // The edit here is certain, but nothing shows whether the server's copy changed too. The
    // result is therefore Differ and unchecked, not ChangedHere.
    QTest::newRow("server says neither, edited here") << 100LL << kT + 9000 << kHashB << -1LL << -1LL << true << -1LL << 0LL << SyncState::Differ << false << false;
    // clang-format on
}

void TestSyncCompare::sortsEveryFile()
{
    QFETCH(qint64, localSize);
    QFETCH(qint64, localTime);
    QFETCH(QByteArray, localHash);
    QFETCH(qint64, remoteSize);
    QFETCH(qint64, remoteTime);
    QFETCH(bool, hasRecord);
    QFETCH(qint64, recordedAt);
    QFETCH(qint64, serverShift);

    QList<LocalFileStamp> local;
    if (localSize >= 0)
        local.append({QStringLiteral("a.html"), localSize, localTime});
    // A size of -1 is passed on as it stands, and a time of -1 becomes an invalid QDateTime; only
    // -2 drops the file from the list.
    QList<RemoteFileStamp> remote;
    if (remoteSize != -2)
        remote.append({QStringLiteral("a.html"), remoteSize, remoteTime >= 0 ? utc(remoteTime) : QDateTime()});
    QHash<QString, SyncEntry> record;
    if (hasRecord) {
        SyncEntry e = recorded(serverShift);
        if (recordedAt >= 0)
            e.recordedAtMs = recordedAt;
        // A server that tells neither size nor time told neither at the recorded transfer, so the
        // entry is blanked to match.
        if (remoteSize == -1) {
            e.remoteSize = -1;
            e.remoteModified = QDateTime();
        }
        record.insert(e.path, e);
    }
    // Counts how often the compare asks for a hash, which shows whether it would have read the
    // file.
    int hashed = 0;
    const SyncComparison result = SyncCompare::compare(local, remote, record, [&](const QString &path) {
        ++hashed;
        return path == QLatin1String("a.html") ? localHash : QByteArray();
    });
    // Unchanged files are reported as well, so every row gives exactly one item.
    QCOMPARE(result.items.size(), 1);
    const SyncItem &item = result.items.first();
    QTEST(item.state, "state");
    QTEST(item.checkedByDefault, "checked");
    QTEST(!result.touchedOnly.isEmpty(), "touched");
    // In every row the file exists on at least one side, so its record entry is never left over.
    QVERIFY(result.staleRecords.isEmpty());
    // An unchanged file is never read: a compare of a large unchanged site costs no hashing.
    if (hasRecord && localSize == 100 && localTime == kT && recordedAt < 0)
        QCOMPARE(hashed, 0);
}

void TestSyncCompare::serverTimesMovedTogetherAreNoChange_data()
{
    QTest::addColumn<int>("moved");      // of 6 files, how many the server now lists an hour on
    QTest::addColumn<qint64>("shift");   // seconds
    QTest::addColumn<SyncState>("state"); // of an unchanged file among the moved ones
    QTest::newRow("every file an hour on") << 6 << 3600LL << SyncState::Same;
    QTest::newRow("every file an hour back") << 6 << -3600LL << SyncState::Same;
    // Two files out of six are too few to pass for a clock change, so their new times count as
    // replacements.
    QTest::newRow("two of six an hour on: replaced") << 2 << 3600LL << SyncState::ChangedOnServer;
    // All six moved alike, but 37 s is not an offset a time zone could have, so it must not be
    // explained away.
    QTest::newRow("every file 37 s on: not a zone") << 6 << 37LL << SyncState::ChangedOnServer;
}

// A server that tells every time in another zone now (its setting changed, or summer time) has
// not changed the files; a file someone replaced meanwhile still shows, and so does a same-size
// edit here.
void TestSyncCompare::serverTimesMovedTogetherAreNoChange()
{
    QFETCH(int, moved);
    QFETCH(qint64, shift);
    QList<LocalFileStamp> local;
    QList<RemoteFileStamp> remote;
    QHash<QString, SyncEntry> record;
    for (int i = 0; i < 6; ++i) {
        SyncEntry e = recorded();
        e.path = QStringLiteral("f%1.html").arg(i);
        e.remoteModified = e.remoteModified.addSecs(i * 97); // each file its own time
        record.insert(e.path, e);
        local.append({e.path, e.localSize, e.localModifiedMs});
        // Only the first files, up to moved, are shifted. Files 0 and 1 are among them in every
        // row, which the checks on those two rely on.
        remote.append({e.path, e.remoteSize, e.remoteModified.addSecs(i < moved ? shift : 0)});
    }
    local[1].modifiedMs += 5000; // saved here with new bytes of the same size
    // This comes on top of the shift: in the first row file 5 is 3600 + 4242 = 7842 s off while
    // the others are 3600 s off. One file out of step must neither hide the common shift nor be
    // hidden by it.
    remote[5].modified = remote[5].modified.addSecs(4242); // replaced on the server, same size
    const auto result = SyncCompare::compare(local, remote, record, [](const QString &path) {
        return path == QLatin1String("f1.html") ? kHashB : kHashA;
    });
    QTEST(result.items.at(0).state, "state");
    // File 1 was edited here in every row. If the shift is taken for a clock change, only that
    // edit remains; if not, the server's side counts as changed too and the two make a conflict.
    QCOMPARE(result.items.at(1).state, result.items.at(0).state == SyncState::Same ? SyncState::ChangedHere
                                                                                     : SyncState::Conflict);
    QCOMPARE(result.items.at(5).state, SyncState::ChangedOnServer);
    // The shift is reported only when it was accepted as a clock change, and is 0 otherwise.
    QCOMPARE(result.serverShiftSeconds, result.items.at(0).state == SyncState::Same ? shift : 0);
}

void TestSyncCompare::askedStampIsCheckedByAskingAgain_data()
{
    // Local size, time and hash match the record in every row, so the outcome rests on the two
    // server times alone.
    QTest::addColumn<qint64>("listedTime"); // the listing tells another zone, or the minute only
    QTest::addColumn<qint64>("askedTime");  // -1: the server cannot tell
    QTest::addColumn<SyncState>("state");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("relisted");
    const qint64 r = kT + 5000;
    // Nothing is asked, yet the entry is still relisted: its time is now confirmed by a listing,
    // so remoteListed can become true.
    QTest::newRow("listing agrees: nothing asked") << r << r << SyncState::Same << 0 << 1;
    QTest::newRow("listing two hours off, asking agrees") << r + 7200'000 << r << SyncState::Same << 1 << 1;
    // A listing only 5 s off the recorded time is already enough to make the compare ask.
    QTest::newRow("listing to the minute, asking agrees") << r - 5000 << r << SyncState::Same << 1 << 1;
    // The answer is 70 s past the recorded time, so the file did change. The entry is not
    // relisted, since that would record the new server copy as already synced.
    QTest::newRow("changed, asking says so too") << r + 7200'000 << r + 70'000 << SyncState::ChangedOnServer << 1 << 0;
    // No answer is no proof either way: shown as possibly different, never sent by default.
    QTest::newRow("asking gets no answer") << r + 7200'000 << -1LL << SyncState::Differ << 1 << 0;
}

// A finished transfer records the server's answer about the one file; a later listing may tell
// the same time in another zone or to the minute. Asking again decides, and the record then
// takes the listing's stamp so the next compare asks nothing.
void TestSyncCompare::askedStampIsCheckedByAskingAgain()
{
    QFETCH(qint64, listedTime);
    QFETCH(qint64, askedTime);
    SyncEntry e = recorded();
    // Marks the recorded time as an answer about this one file rather than one read from a
    // listing; the question is put for such an entry.
    e.remoteListed = false;
    int asked = 0;
    const auto result = SyncCompare::compare(
        {{e.path, e.localSize, e.localModifiedMs}}, {{e.path, 100, utc(listedTime)}}, {{e.path, e}},
        [](const QString &) { return kHashA; },
        [&](const QString &) -> std::optional<RemoteFileStamp> {
            ++asked;
            if (askedTime < 0)
                return std::nullopt;
            return RemoteFileStamp{e.path, 100, utc(askedTime)};
        });
    QTEST(result.items.first().state, "state");
    QTEST(asked, "asked");
    // QTEST needs the same type as the column, and size() returns a wider integer than int.
    QTEST(int(result.relisted.size()), "relisted");
    if (!result.relisted.isEmpty()) {
        // The entry takes the listing's time, not the one asked for, because the next compare will
        // see the listing's again. The hash is carried over unchanged.
        QCOMPARE(result.relisted.first().remoteModified, utc(listedTime));
        QVERIFY(result.relisted.first().remoteListed);
        QCOMPARE(result.relisted.first().sha256, kHashA);
    }
}

void TestSyncCompare::recordKeepsEntriesPrivatelyAndPerSite()
{
    QTemporaryDir dir;
    // The folder "state" does not exist yet, so storing the first entry has to create it.
    const QString file = dir.filePath(QStringLiteral("state/sync.db"));
    const QString siteA = SyncRecord::siteKey(QStringLiteral("ftp"), QStringLiteral("example.org"), 21,
                                              QStringLiteral("ann"), QStringLiteral("/www"), QStringLiteral("/home/ann/site"));
    const QString siteB = SyncRecord::siteKey(QStringLiteral("ftp"), QStringLiteral("example.org"), 21,
                                              QStringLiteral("bob"), QStringLiteral("/www"), QStringLiteral("/home/ann/site"));
    // The two keys differ in the user alone, which must be enough to keep their entries apart.
    QVERIFY(siteA != siteB);
    // The key must not carry the host name in readable form.
    QVERIFY(!siteA.contains(QLatin1String("example")));
    {
        // The inner scope ends this object before the file is examined, so the entries checked
        // below come from what was stored, not from its memory.
        SyncRecord a(file, siteA);
        SyncEntry e = recorded();
        QVERIFY(a.put(e));
        e.path = QStringLiteral("css/site.css");
        // An unknown server time must come back as invalid, not as some real date such as the
        // epoch.
        e.remoteModified = QDateTime();
        QVERIFY(a.put(e));
        e.localSize = 7;
        QVERIFY(a.put(e)); // the newer transfer replaces the older entry
    }
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    QCOMPARE(st.st_mode & 0777, 0600u);

    SyncRecord a(file, siteA);
    const auto entries = a.entries();
    QVERIFY(entries);
    // Three puts on two paths give two entries.
    QCOMPARE(entries->size(), 2);
    QCOMPARE(entries->value(QStringLiteral("a.html")).remoteModified, recorded().remoteModified);
    QCOMPARE(entries->value(QStringLiteral("a.html")).sha256, kHashA);
    QCOMPARE(entries->value(QStringLiteral("css/site.css")).localSize, 7);
    QVERIFY(!entries->value(QStringLiteral("css/site.css")).remoteModified.isValid());
    SyncRecord b(file, siteB);
    // An empty record still yields a value, with size 0. Callers can thus tell "nothing recorded"
    // from the failed read below, which yields no value and sets error().
    QCOMPARE(b.entries()->size(), 0);
    QVERIFY(a.remove(QStringLiteral("a.html")));
    QCOMPARE(a.entries()->size(), 1);
    QVERIFY(a.clear());
    QCOMPARE(a.entries()->size(), 0);

    SyncRecord broken(dir.filePath(QStringLiteral("state")), siteA); // a folder, not a file
    QVERIFY(!broken.entries());
    QVERIFY(!broken.error().isEmpty());
}

// prepareUpload takes the file's stamp and hash before sending; recordUpload looks at the file
// again afterwards and stores the hash only if it is still the one that was sent.
void TestSyncCompare::uploadRecordedAsSentOnlyWhileTheFileIsWhatWasSent()
{
    QTemporaryDir dir;
    SyncRecord record(dir.filePath(QStringLiteral("sync.db")), QStringLiteral("site"));
    SiteSync sync(record, dir.filePath(QStringLiteral("site")), QStringLiteral("/www"), {});
    // QFile does not create missing folders, so css has to exist before the first write.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("site/css"))));
    const auto write = [&](const QByteArray &bytes, qint64 ms) {
        QFile f(dir.filePath(QStringLiteral("site/css/a.css")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Bytes still buffered would be written on closing, after the time was set, and would move
        // it again.
        f.flush();
        QVERIFY(f.setFileTime(utc(ms), QFileDevice::FileModificationTime));
    };
    write("body{}", kT);
    const auto sent = sync.prepareUpload(QStringLiteral("css/a.css"));
    QVERIFY(sent);
    QCOMPARE(sent->sha256, QCryptographicHash::hash("body{}", QCryptographicHash::Sha256));
    QCOMPARE(sync.remotePath(QStringLiteral("css/a.css")), QStringLiteral("/www/css/a.css"));

    // Both texts are 6 bytes long and the times lie 1 ms apart, so the size cannot give the second
    // save away.
    write("p{}   ", kT + 1); // saved again while it went up
    QVERIFY(sync.recordUpload(*sent, RemoteStamp{6, utc(kT + 9000)}));
    const auto edited = record.entry(QStringLiteral("css/a.css"));
    QVERIFY(edited);
    // The server's side is known; the file here matches neither its stamp nor its hash, so a
    // compare sees it as changed here, whatever it holds.
    QCOMPARE(edited->remoteModified, utc(kT + 9000));
    // The time of the sent version is kept, although the file now has kT + 1.
    QCOMPARE(edited->localModifiedMs, kT);
    // Storing either real hash would let a later compare find a match and report the file as Same,
    // though the server does not hold the new bytes.
    QVERIFY(edited->sha256 != QCryptographicHash::hash("body{}", QCryptographicHash::Sha256));
    QVERIFY(edited->sha256 != QCryptographicHash::hash("p{}   ", QCryptographicHash::Sha256));

    // Nothing is written between this call and recordUpload, so this time the real hash and time
    // are stored.
    const auto again = sync.prepareUpload(QStringLiteral("css/a.css"));
    QVERIFY(sync.recordUpload(*again, RemoteStamp{6, utc(kT + 9000)}));
    const auto e = record.entry(QStringLiteral("css/a.css"));
    QVERIFY(e);
    QCOMPARE(e->sha256, QCryptographicHash::hash("p{}   ", QCryptographicHash::Sha256));
    QCOMPARE(e->localModifiedMs, kT + 1);
    QCOMPARE(e->remoteModified, utc(kT + 9000));
    // The server's time came with the upload and not from a listing, so a later compare knows it
    // may have to ask again.
    QVERIFY(!e->remoteListed);
    QVERIFY(!sync.prepareUpload(QStringLiteral("css/missing.css")));
    QVERIFY(sync.forget(QStringLiteral("css/a.css")));
    QVERIFY(!record.entry(QStringLiteral("css/a.css")));
}

void TestSyncCompare::siteListedAgainstRealServer_data()
{
    // Fills the "protocol" column that the test fetches.
    addEveryProtocol();
}

// Both trees are listed in full (the server's over two sessions at once), exclusions and
// names that cannot be paths left out, and a compare after a recorded transfer sees exactly
// the files changed since.
void TestSyncCompare::siteListedAgainstRealServer()
{
    QFETCH(RemoteProtocol, protocol);
    AnyServer server;
    QVERIFY(server.start(protocol));
    const QStringList files{QStringLiteral("index.html"), QStringLiteral("css/site.css"), QStringLiteral("js/app.js"),
                            QStringLiteral("img/deep/er/logo.png"), QStringLiteral("node_modules/x.js")};
    QTemporaryDir local;
    for (const QString &f : files) {
        QVERIFY(server.write(QStringLiteral("site/") + f, "server " + f.toUtf8()));
        QDir().mkpath(QFileInfo(local.filePath(f)).path());
        QFile out(local.filePath(f));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("server " + f.toUtf8());
    }
    // Matches the folder alone, not "node_modules/x.js" inside it. That file is missing from the
    // expected lists because an excluded folder is left out with all it holds.
    const SiteScan::Excluded excluded = [](const QString &path, bool folder) {
        return folder && path == QLatin1String("node_modules");
    };

    // Owns the clients; sessions holds plain pointers to them, valid only as long as this vector
    // lives.
    std::vector<std::unique_ptr<FtpClient>> owned;
    QList<FtpClient *> sessions;
    TrustAll trust;
    for (int i = 0; i < 2; ++i) {
        auto client = std::make_unique<FtpClient>();
        // Protocol and host trust are set before connect, which depends on both.
        client->setProtocol(protocol);
        client->setHostTrust(&trust);
        if (server.ftp)
            QVERIFY2(client->connect(server.ftp->hostPort(), server.ftp->user(), server.ftp->password()),
                     qPrintable(client->lastError()));
        else
            QVERIFY2(client->connect(server.ssh->hostPort(), server.ssh->user(), QString()), qPrintable(client->lastError()));
        sessions.append(client.get());
        owned.push_back(std::move(client));
    }
    QString error;
    const QString root = server.remote(QStringLiteral("site"));
    auto remote = SiteScan::listRemote(sessions, root, excluded, &error);
    QVERIFY2(remote, qPrintable(error));
    auto here = SiteScan::listLocal(local.path(), excluded, &error);
    QVERIFY2(here, qPrintable(error));
    QStringList remotePaths, localPaths;
    for (const auto &f : *remote)
        remotePaths.append(f.path);
    for (const auto &f : *here)
        localPaths.append(f.path);
    // Sorted because the order in which files are listed, over two sessions at that, is not part
    // of what is tested.
    remotePaths.sort();
    localPaths.sort();
    const QStringList expected{QStringLiteral("css/site.css"), QStringLiteral("img/deep/er/logo.png"),
                               QStringLiteral("index.html"), QStringLiteral("js/app.js")};
    QCOMPARE(remotePaths, expected);
    QCOMPARE(localPaths, expected);

    // Record every file as if just transferred, then change one on each side.
    QHash<QString, SyncEntry> record;
    for (const auto &l : *here) {
        // The result is used without a check for end(), which holds only because both path lists
        // were just found equal.
        const auto s = std::find_if(remote->begin(), remote->end(), [&](const auto &r) { return r.path == l.path; });
        SyncEntry e;
        e.path = l.path;
        e.localSize = l.size;
        e.localModifiedMs = l.modifiedMs;
        // The same function serves the compare below, so equal bytes give equal hashes there.
        e.sha256 = SyncCompare::fileSha256(local.filePath(l.path));
        e.remoteSize = s->size;
        e.remoteModified = s->modified;
        e.recordedAtMs = l.modifiedMs + 60'000;
        record.insert(e.path, e);
    }
    // Same size, new bytes, a time of its own (some listings tell only the minute).
    QVERIFY(server.write(QStringLiteral("site/js/app.js"), "SERVER js/app.js"));
    {
        QFile served(server.local(QStringLiteral("site/js/app.js")));
        // Opened for reading and writing because WriteOnly alone would empty the file and change
        // its size.
        QVERIFY(served.open(QIODevice::ReadWrite));
        // Three hours back shows even in a listing that tells only minutes. It is near a
        // whole-hour shift, but the other three files keep their times, so it must count as a
        // replaced file.
        QVERIFY(served.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    }
    {
        QFile out(local.filePath(QStringLiteral("index.html")));
        // Opening this way truncates the file and the write gives it a new time, so the compare
        // has to hash it and finds other bytes.
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("SERVER index.html"); // same size, new bytes
    }
    remote = SiteScan::listRemote(sessions, root, excluded, &error);
    QVERIFY2(remote, qPrintable(error));
    here = SiteScan::listLocal(local.path(), excluded, &error);
    const SyncComparison result = SyncCompare::compare(*here, *remote, record, [&](const QString &path) {
        return SyncCompare::fileSha256(local.filePath(path));
    });
    // Looked up by path, so the order of the items does not matter.
    QHash<QString, SyncState> states;
    for (const SyncItem &item : result.items)
        states.insert(item.path, item.state);
    QCOMPARE(states.value(QStringLiteral("index.html")), SyncState::ChangedHere);
    QCOMPARE(states.value(QStringLiteral("js/app.js")), SyncState::ChangedOnServer);
    QCOMPARE(states.value(QStringLiteral("css/site.css")), SyncState::Same);
    QCOMPARE(states.value(QStringLiteral("img/deep/er/logo.png")), SyncState::Same);

    // A folder that cannot be listed fails the whole listing instead of passing for empty.
    // (An SSH server that stops keeps serving the sessions it has: FTP shows it.)
    if (protocol == RemoteProtocol::Sftp)
        return;
    // The sessions are still open objects but their server is gone, so the listing must return no
    // value and give a reason.
    server.stop();
    QVERIFY(!SiteScan::listRemote(sessions, root, excluded, &error));
    QVERIFY(!error.isEmpty());
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the class.
PELMORA_CORE_TEST_MAIN(TestSyncCompare)
#include "tst_sync_compare.moc"
