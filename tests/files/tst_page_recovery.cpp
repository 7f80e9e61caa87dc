#include "core/files/RecoveryStore.h"
#include "app/ProgramWindow.h"
#include "shell/PageEditor.h"
#include "shell/PageRecovery.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link would be judged itself and not by its target. The mask drops the
// file type and keeps the permission bits with setuid, setgid and sticky. If lstat fails, the
// zeroed struct gives mode 0, which matches neither 0700 nor 0600, so a missing file fails the
// comparison.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Returns bare names, so callers put the folder in front. Hidden files are included, so a copy
// with a leading dot would still be counted, and a folder that does not exist gives an empty list.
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
        // The XDG base directory rules call for absolute paths, so a relative value must be
        // ignored in favour of ~/.local/state. The result is kept in a variable and the
        // environment restored before comparing, because a failed QCOMPARE returns at once and
        // would leave the bad value to later tests.
        qputenv("XDG_STATE_HOME", "relative/state");
        const QString fallback = RecoveryStore::defaultFolder();
        qputenv("XDG_STATE_HOME", saved);
        QCOMPARE(fallback, QDir::homePath() + QStringLiteral("/.local/state/pelmora/recovery"));
    }

    // Private folder, private files, whole files only, gone when no longer needed.
    void copiesArePrivateWholeAndRemoved()
    {
        QDir().mkpath(recoveryFolder());
        // In Qt's hex flags 0x7777 is read, write and execute for everybody, so the store meets an
        // existing folder that is wide open and has to narrow it to 0700 itself.
        QFile::setPermissions(recoveryFolder(), QFileDevice::Permissions(0x7777));
        RecoveryStore store;
        QVERIFY2(store.isReady(), qPrintable(store.errorString()));
        QCOMPARE(modeOf(recoveryFolder()), mode_t(0700));
        const QString key = store.newKey();
        // The line break and the percent sign would upset a careless line-based or escaped header;
        // parse must give the path back unchanged.
        const QString path = QStringLiteral("/web/odd\nname %.htm");
        // The length is explicit because the text holds a NUL: 9 bytes for the first line, 8 up to
        // the NUL, the NUL itself, and 11 after it make 29. Without it the array would stop after
        // 17 bytes and the test would prove nothing about the rest.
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
        // The first store is still alive here, so its session must count as running even for a
        // second store in the same process.
        QVERIFY(other.orphans().isEmpty());
        store.remove(key);
        store.flush();
        QVERIFY(pageFiles(recoveryFolder()).isEmpty());
    }

    void folderOfAnotherUserIsNotUsed()
    {
        // Giving a folder away needs root, so an ordinary run reports this test as skipped instead
        // of passed.
        if (::geteuid() != 0)
            QSKIP("needs root to give the folder to another user");
        QDir().mkpath(recoveryFolder());
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody"), recoveryFolder()}), 0);
        RecoveryStore store;
        QVERIFY(!store.isReady());
        // Asking for a key and saving must be harmless on a store that is not ready: the call
        // returns and no page file appears.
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
        // An unmodified page has no copy, so the file counted after typing can come from the
        // typing alone.
        QVERIFY(pageFiles(recoveryFolder()).isEmpty());
        page->editor()->setFocus();
        QTest::keyClicks(page->editor()->widget(), QStringLiteral("abc"));
        // The copy is written some time after the keys, so the folder is polled for up to ten
        // seconds.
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
    // brings them back, modified, with their paths, and knows the files as they were.
    void killedProgramsPagesComeBackAtTheNextStart_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("changedAfter");
        QTest::newRow("page of a file") << true << QStringLiteral("type") << QByteArray();
        QTest::newRow("new page") << false << QStringLiteral("type") << QByteArray();
        QTest::newRow("file changed after the crash") << true << QStringLiteral("type") << QByteArray("<p>theirs</p>\r\n");
        QTest::newRow("file deleted, nothing typed") << true << QStringLiteral("delete") << QByteArray();
    }
    void killedProgramsPagesComeBackAtTheNextStart()
    {
        QFETCH(bool, withFile);
        QFETCH(QString, mode);
        QFETCH(QByteArray, changedAfter);
        const bool deleted = mode == QLatin1String("delete");
        const QString file = testRootFolder() + QStringLiteral("/site/index.htm");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(writeFileBytes(file, "<p>saved</p>\r\n"));

        QProcess child;
        child.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/recovery_child"));
        if (withFile)
            child.setArguments({file, mode});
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
        if (!changedAfter.isEmpty()) {
            // Another program writes the file before the next start (a different size and time).
            QTest::qWait(20);
            QVERIFY(writeFileBytes(file, changedAfter));
        }

        ProgramWindow main(testServices());
        main.show();
        main.startup(QString());
        QCOMPARE(main.workspace().pages().size(), 1);
        PageWindow *page = main.workspace().pages().first();
        QVERIFY(page->modified());
        if (withFile) {
            QCOMPARE(page->filePath(), file);
            QCOMPARE(page->windowTitle(), QStringLiteral("index.htm"));
            QCOMPARE(page->editor()->text(),
                     deleted ? QStringLiteral("<p>saved</p>\n") : QStringLiteral("typed before the kill <p>saved</p>\n"));
            // A file gone since has no file to save back to: Save asks for a name.
            QCOMPARE(page->neverSaved(), deleted);
        } else {
            QVERIFY(page->windowTitle().startsWith(QStringLiteral("Untitled1")));
            QVERIFY(page->editor()->text().startsWith(QStringLiteral("typed before the kill <HTML>")));
            QVERIFY(page->neverSaved());
            // The recovered page keeps its number, and is coloured as the new page was.
            QCOMPARE(main.workspace().untitledCount(), 1);
            QCOMPARE(page->editor()->language(), PageLanguage::Html);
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
        if (deleted) {
            QVERIFY(!QFile::exists(file));
            return;
        }
        // The file on disk was never touched.
        QCOMPARE(readFileBytes(file), changedAfter.isEmpty() ? QByteArray("<p>saved</p>\r\n") : changedAfter);
        if (!withFile)
            return;
        // The recovered page compares the file with the one it had: a change shows the bar,
        // and Save asks before it replaces the other program's text.
        main.workspace().activatePage(page);
        page->checkFileOnDisk();
        QCOMPARE(page->fileChangedBar() != nullptr, !changedAfter.isEmpty());
        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers = {MsgAnswer::No};
        main.action(QStringLiteral("mnuFileSave"))->trigger();
        if (changedAfter.isEmpty()) {
            QVERIFY(scriptedPrompter().messages().isEmpty());
            QCOMPARE(readFileBytes(file), QByteArray("typed before the kill <p>saved</p>\r\n"));
            return;
        }
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<QPair<QString, QString>>{
                     {QStringLiteral("Pelmora"),
                      QStringLiteral("index.htm has been changed by another program.\nDo you want to overwrite it?")}}));
        QCOMPARE(readFileBytes(file), changedAfter);
        QVERIFY(page->modified());
    }

    // A copy that cannot be written is told once, in the status line, until one is written again.
    void failedCopyTellsThePageIsNotProtected()
    {
        ProgramWindow main(testServices());
        main.show();
        main.startup(QString());
        PageWindow *page = main.workspace().activePage();
        QVERIFY(page);
        auto *status = main.findChild<QLabel *>(QStringLiteral("lblResults"));
        QVERIFY(status);
        PageRecovery &recovery = *main.pageRecovery();
        const auto copyNow = [&](const QString &typed) {
            QTest::keyClicks(page->editor()->widget(), typed);
            recovery.saveAllNow();
            recovery.store().flush();
            // The outcome reaches the window's thread as a queued call.
            QCoreApplication::processEvents();
        };
        page->editor()->setFocus();
        copyNow(QStringLiteral("a"));
        QCOMPARE(recovery.store().lastWriteError(), QString());
        const QString shown = status->text();

        // The folder goes; a file stands in its place, so no copy can be written there.
        const QString aside = recoveryFolder() + QStringLiteral(".aside");
        QDir(aside).removeRecursively();
        QVERIFY(QDir().rename(recoveryFolder(), aside));
        QVERIFY(writeFileBytes(recoveryFolder(), "in the way"));
        copyNow(QStringLiteral("b"));
        const QString reason = recovery.store().lastWriteError();
        QVERIFY(!reason.isEmpty());
        QCOMPARE(status->text(),
                 QStringLiteral("Changed pages are not protected against a crash: recovery copies cannot be written (%1).")
                     .arg(reason));
        QVERIFY(status->text() != shown);
        // Told once: a further failure does not take the status line again.
        main.workspace().showStatus(QStringLiteral("something else"));
        copyNow(QStringLiteral("c"));
        QCOMPARE(status->text(), QStringLiteral("something else"));

        // Copies written again; the next failure is told again.
        QVERIFY(QFile::remove(recoveryFolder()));
        QVERIFY(QDir().rename(aside, recoveryFolder()));
        copyNow(QStringLiteral("d"));
        QCOMPARE(pageFiles(recoveryFolder()).size(), 1);
        QCOMPARE(status->text(), QStringLiteral("something else"));
        QVERIFY(QDir().rename(recoveryFolder(), aside));
        QVERIFY(writeFileBytes(recoveryFolder(), "in the way"));
        copyNow(QStringLiteral("e"));
        QVERIFY(status->text().startsWith(QStringLiteral("Changed pages are not protected against a crash: ")));
        QVERIFY(QFile::remove(recoveryFolder()));
        QVERIFY(QDir().rename(aside, recoveryFolder()));
        scriptedPrompter().messageAnswers = {MsgAnswer::No};
    }
};

PELMORA_TEST_MAIN(PageRecoveryTest)
#include "tst_page_recovery.moc"
