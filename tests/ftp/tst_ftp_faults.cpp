#include "FtpServerFixture.h"
#include "core/ftp/FtpClient.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The FTP client where names, servers and the local disk push at their limits.
class TestFtpFaults : public QObject
{
    Q_OBJECT

private slots:
    // A name the file system takes is downloaded under that very name, though the
    // temporary file beside it could not carry the whole name and a suffix.
    void longestNamesDownload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("250 ASCII characters") << QString(246, QLatin1Char('a')) + QStringLiteral(".htm");
        QTest::newRow("255 bytes of UTF-8") << QString(125, QChar(0xE9)) + QStringLiteral(".htm") + QLatin1Char('x');
        QTest::newRow("emoji at the cut") << QStringLiteral("b") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62)
                                                  + QStringLiteral(".htm");
    }
    void longestNamesDownload()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        FtpServerFixture server;
        QVERIFY(server.writeFile(name, "long name\r\n"));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        FtpClient c;
        QVERIFY2(c.connect(server.hostPort(), server.user(), server.password()), qPrintable(c.lastError()));
        QTemporaryDir local;
        const QString target = local.filePath(name);
        QVERIFY2(c.getFile(QLatin1Char('/') + name, target, TransferType::Binary), qPrintable(c.lastError()));
        QCOMPARE(readAll(target), QByteArray("long name\r\n"));
        QCOMPARE(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }
};

PELMORA_CORE_TEST_MAIN(TestFtpFaults)
#include "tst_ftp_faults.moc"
