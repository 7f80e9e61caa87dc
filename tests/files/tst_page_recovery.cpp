#include "core/files/RecoveryStore.h"
#include "app/ProgramWindow.h"
#include "shell/PageEditor.h"
#include "shell/PageRecovery.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QStringList pageFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.page")}, QDir::Files | QDir::Hidden);
}

} // namespace

class PageRecoveryTest : public QObject
{
    Q_OBJECT

    QString recoveryFolder() const { return RecoveryStore::defaultFolder(); }

private slots:
    void init()
    {
        scriptedPrompter().clear();
        QDir(recoveryFolder()).removeRecursively();
    }

    void folderIsUnderTheStateHome()
    {
        QCOMPARE(RecoveryStore::defaultFolder(), testRootFolder() + QStringLiteral("/state/pelmora/recovery"));
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "relative/state");
        const QString fallback = RecoveryStore::defaultFolder();
        qputenv("XDG_STATE_HOME", saved);
        QCOMPARE(fallback, QDir::homePath() + QStringLiteral("/.local/state/pelmora/recovery"));
    }

    // Private folder, private files, whole files only, gone when no longer needed.
    void copiesArePrivateWholeAndRemoved()
    {
        QDir().mkpath(recoveryFolder());
        QFile::setPermissions(recoveryFolder(), QFileDevice::Permissions(0x7777));
        RecoveryStore store;
        QVERIFY2(store.isReady(), qPrintable(store.errorString()));
        QCOMPARE(modeOf(recoveryFolder()), mode_t(0700));
        const QString key = store.newKey();
        const QString path = QStringLiteral("/web/odd\nname %.htm");
        const QByteArray text("line one\nline two\0with a NUL\n", 29);
        store.save(key, path, QStringLiteral("odd name"), text);
        store.flush();
        QCOMPARE(store.lastWriteError(), QString());
        const QStringList files = pageFiles(recoveryFolder());
        QCOMPARE(files.size(), 1);
        const QString file = recoveryFolder() + QLatin1Char('/') + files.first();
        QCOMPARE(modeOf(file), mode_t(0600));
        for (const QString &name : QDir(recoveryFolder()).entryList(QDir::Files | QDir::Hidden))
            QCOMPARE(modeOf(recoveryFolder() + QLatin1Char('/') + name), mode_t(0600));
        // Nothing but the copy and the session's lock: no temporary file stays.
        QCOMPARE(QDir(recoveryFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        const std::optional<RecoveryStore::Entry> back = RecoveryStore::parse(readFileBytes(file));
        QVERIFY(back);
        QCOMPARE(back->path, path);
        QCOMPARE(back->title, QStringLiteral("odd name"));
        QCOMPARE(back->text, text);
        // A running session's copies are never offered to another.
        RecoveryStore other;
        QVERIFY(other.orphans().isEmpty());
        store.remove(key);
        store.flush();
        QVERIFY(pageFiles(recoveryFolder()).isEmpty());
    }

    void folderOfAnotherUserIsNotUsed()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to give the folder to another user");
        QDir().mkpath(recoveryFolder());
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody"), recoveryFolder()}), 0);
        RecoveryStore store;
        QVERIFY(!store.isReady());
        store.save(store.newKey(), QString(), QStringLiteral("x"), "secret");
        QVERIFY(pageFiles(recoveryFolder()).isEmpty());
    }

    // In the program: typing writes a copy, Save and Close drop it.
    void modifiedPageIsCopiedAndTheCopyGoesOnSaveAndClose()
    {
        ProgramWindow main(testServices());
        main.show();
        main.startup(QString());
        PageWindow *page = main.workspace().activePage();
        QVERIFY(page);
        QVERIFY(pageFiles(recoveryFolder()).isEmpty());
        page->editor()->setFocus();
        QTest::keyClicks(page->editor()->widget(), QStringLiteral("abc"));
        QTRY_COMPARE_WITH_TIMEOUT(pageFiles(recoveryFolder()).size(), 1, 10000);
        // A save clears the modified flag: the copy goes.
        page->setModified(false);
        main.pageRecovery()->store().flush();
        QVERIFY(pageFiles(recoveryFolder()).isEmpty());
        QTest::keyClicks(page->editor()->widget(), QStringLiteral("d"));
        QTRY_COMPARE_WITH_TIMEOUT(pageFiles(recoveryFolder()).size(), 1, 10000);
        // Closed on purpose (the question answered No): no copy is left.
        scriptedPrompter().messageAnswers = {MsgAnswer::No};
        page->close();
        QTRY_VERIFY(main.workspace().pages().isEmpty());
        QTRY_VERIFY(pageFiles(recoveryFolder()).isEmpty());
    }

    // Two real processes: the first is killed while its pages are modified; the next start
    // brings them back, modified, with their paths.
    void killedProgramsPagesComeBackAtTheNextStart_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("page of a file") << true;
        QTest::newRow("new page") << false;
    }
    void killedProgramsPagesComeBackAtTheNextStart()
    {
        QFETCH(bool, withFile);
        const QString file = testRootFolder() + QStringLiteral("/site/index.htm");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(writeFileBytes(file, "<p>saved</p>\r\n"));

        QProcess child;
        child.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/recovery_child"));
        if (withFile)
            child.setArguments({file});
        child.start();
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        QCOMPARE(pageFiles(recoveryFolder()).size(), 1);
        // While it runs, its pages are its own.
        {
            RecoveryStore probe;
            QVERIFY(probe.orphans().isEmpty());
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // A copy the kill cut short, as the writer leaves it beside the page's file.
        const QString killedCopy = pageFiles(recoveryFolder()).first();
        const QString cutShort = recoveryFolder() + QStringLiteral("/.") + killedCopy + QStringLiteral(".a1B2c3");
        QVERIFY(writeFileBytes(cutShort, "PELMORA-RECOVERY 1\n"));

        ProgramWindow main(testServices());
        main.show();
        main.startup(QString());
        QCOMPARE(main.workspace().pages().size(), 1);
        PageWindow *page = main.workspace().pages().first();
        QVERIFY(page->modified());
        if (withFile) {
            QCOMPARE(page->filePath(), file);
            QCOMPARE(page->windowTitle(), QStringLiteral("index.htm"));
            QCOMPARE(page->editor()->text(), QStringLiteral("typed before the kill <p>saved</p>\n"));
            QVERIFY(!page->neverSaved());
        } else {
            QVERIFY(page->windowTitle().startsWith(QStringLiteral("Untitled1")));
            QVERIFY(page->editor()->text().startsWith(QStringLiteral("typed before the kill <HTML>")));
            QVERIFY(page->neverSaved());
            // The recovered page keeps its number.
            QCOMPARE(main.workspace().untitledCount(), 1);
        }
        QCOMPARE(scriptedPrompter().messages().size(), 1);
        QCOMPARE(scriptedPrompter().messages().first().second,
                 QStringLiteral("These pages were recovered after Pelmora ended unexpectedly:\n\n")
                     + (withFile ? file : page->windowTitle()));
        // The killed session's files are gone; the page has a copy of its own again.
        main.pageRecovery()->store().flush();
        QCOMPARE(pageFiles(recoveryFolder()).size(), 1);
        QVERIFY(!pageFiles(recoveryFolder()).contains(killedCopy));
        QVERIFY(!QFileInfo::exists(cutShort));
        QVERIFY(!QDir(recoveryFolder()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden).isEmpty());
        // The file on disk was never touched.
        QCOMPARE(readFileBytes(file), QByteArray("<p>saved</p>\r\n"));
    }
};

PELMORA_TEST_MAIN(PageRecoveryTest)
#include "tst_page_recovery.moc"
