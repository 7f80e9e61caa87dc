/*
 * Checks the transfer queue as its panel shows it: rows with state and reason, one status line for
 * a batch, the row menu and buttons, the question on closing and the keyboard focus. The transfer
 * tests hand work straight to the window's own TransferEngine, against an FTP server fixture that
 * lives in the test function. The engine gets on with it while the event loop runs, so a test
 * first waits for batchFinished signals or a number of running jobs and only then reads the list's
 * model and the status label. Each test has a new window, so batch counts start from zero.
 */
#include "FtpServerFixture.h"
#include "app/ProgramWindow.h"
#include "files/FileCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "core/transfer/TransferEngine.h"
#include "ftp/TransferListModel.h"
#include "ftp/TransferTexts.h"
#include "ftp/TransfersPanel.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// True only when the file opened and every byte was accepted; the file closes as f goes out of
// scope.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Binary mode carries the bytes over unchanged, so a file read back from the server can be
// compared with what was written.
TransferSite siteOf(const FtpServerFixture &server)
{
    TransferSite site;
    site.login.url = server.hostPort();
    site.login.user = server.user();
    site.login.password = server.password();
    site.mode = TransferMode::Binary;
    return site;
}

// Reads the display text from the model, so a row need not be scrolled into view.
QString cell(const QTreeView &list, int row, int column)
{
    return list.model()->index(row, column).data().toString();
}

} // namespace

// The helpers find the widgets by object name in the current window on each call, so nothing
// points into a window that cleanup() has destroyed. They give null for a name that does not
// exist, and status() uses its label without a check.
class TestTransfersPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> m_main;

    QDockWidget *dock() const { return m_main->findChild<QDockWidget *>(QStringLiteral("transfersPanelDock")); }
    QTreeView *list() const { return m_main->findChild<QTreeView *>(QStringLiteral("lstTransfers")); }
    QPushButton *button(const char *name) const { return m_main->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QString status() const { return m_main->findChild<QLabel *>(QStringLiteral("lblResults"))->text(); }

private slots:
    void init()
    {
        // The prompter is shared by all tests, so calls and answers left by the one before must go
        // first.
        scriptedPrompter().clear();
        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void cleanup() { m_main.reset(); }

    void batchLine_data();
    void batchLine();
    void batchShowsRowsReasonsAndOneStatusLine();
    void rowsNameThePathWithinTheBatch();
    void closingWithJobsQueuedAsksFirst();
    void windowMenuTakesTheKeyboardToTheList();
};

void TestTransfersPanel::batchLine_data()
{
    // The kind travels as an int and is cast back in batchLine(), so the enum needs no
    // registration with Qt's meta-type system.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<QString>("firstFailure");
    QTest::addColumn<QString>("line");
    // A part with a count of zero is left out, except the finished one: 12, 1, 0 gives no
    // "cancelled", while 0, 0, 3 still begins with "0 files uploaded".
    QTest::newRow("uploads, one failed") << int(TransferKind::Upload) << 12 << 1 << 0 << "" << "12 files uploaded, 1 failed";
    QTest::newRow("one download") << int(TransferKind::Download) << 1 << 0 << 0 << "" << "1 file downloaded";
    QTest::newRow("all cancelled") << int(TransferKind::Upload) << 0 << 0 << 3 << "" << "0 files uploaded, 3 cancelled";
    QTest::newRow("folder") << int(TransferKind::MakeFolder) << 1 << 0 << 0 << "" << "1 folder made";
    QTest::newRow("deletes") << int(TransferKind::Delete) << 2 << 1 << 1 << "" << "2 items deleted, 1 failed, 1 cancelled";
    // The site panel's line: the first failure's reason follows its count.
    QTest::newRow("reason") << int(TransferKind::Delete) << 2 << 1 << 1 << "Permission denied."
                            << "2 items deleted, 1 failed: Permission denied., 1 cancelled";
    // A reason given without a failure has no count to follow and must not show up.
    QTest::newRow("reason, none failed") << int(TransferKind::Download) << 2 << 0 << 0 << "Permission denied."
                                         << "2 files downloaded";
}

void TestTransfersPanel::batchLine()
{
    QFETCH(int, kind);
    QFETCH(int, finished);
    QFETCH(int, failed);
    QFETCH(int, cancelled);
    QFETCH(QString, firstFailure);
    QFETCH(QString, line);
    QCOMPARE(TransferTexts::batchLine({1, TransferKind(kind), finished, failed, cancelled}, firstFailure), line);
}

void TestTransfersPanel::batchShowsRowsReasonsAndOneStatusLine()
{
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.makeDir(QStringLiteral("www")));
    QTemporaryDir local;
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeFile(local.filePath(QStringLiteral("page%1.html").arg(i)), "<p>" + QByteArray::number(i)));
    TransferEngine &engine = m_main->workspace().transfers();
    // The spy must exist before the first upload, or an early signal would be missed. Its count
    // keeps growing: 1 after the good batch, 2 after the failing one, 3 after the retry.
    QSignalSpy batches(&engine, &TransferEngine::batchFinished);

    // The panel starts hidden and nothing here shows it; that it is visible after the uploads is
    // the work of the transfers themselves.
    QVERIFY(dock()->isHidden());
    const QStringList paths = {local.filePath(QStringLiteral("page0.html")), local.filePath(QStringLiteral("page1.html")),
                               local.filePath(QStringLiteral("page2.html"))};
    engine.upload(siteOf(server), paths, QStringLiteral("/www"));
    QVERIFY(QTest::qWaitFor([&] { return batches.count() == 1; }, 60000));
    QCOMPARE(status(), QStringLiteral("3 files uploaded"));
    // One that cannot succeed: its folder is not on the server.
    engine.upload(siteOf(server), {paths.first()}, QStringLiteral("/missing"));
    QVERIFY(QTest::qWaitFor([&] { return batches.count() == 2; }, 60000));
    QVERIFY(dock()->isVisible());
    // Three rows from the first batch and one from the second: a new batch adds to the list and
    // does not replace it.
    QCOMPARE(list()->model()->rowCount(), 4);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(cell(*list(), row, TransferListModel::State), QStringLiteral("Finished"));
        QCOMPARE(cell(*list(), row, TransferListModel::Action), QStringLiteral("Upload"));
    }
    QCOMPARE(cell(*list(), 3, TransferListModel::State), QStringLiteral("Failed"));
    // Only the presence of a reason is checked, as its wording may come from the server.
    QVERIFY(!cell(*list(), 3, TransferListModel::Details).isEmpty());
    // No box per file: each batch says how it ended in the status strip.
    QVERIFY(scriptedPrompter().calls.isEmpty());
    QCOMPARE(status(), QStringLiteral("0 files uploaded, 1 failed"));
    QCOMPARE(server.readFile(QStringLiteral("www/page2.html")), QByteArray("<p>2"));

    // A row's menu is named for a screen reader and offers what fits the chosen jobs.
    const auto menuFor = [this](int row) {
        list()->selectionModel()->select(list()->model()->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        emit list()->customContextMenuRequested(QPoint(4, 4));
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    QAction *cancel = m_main->findChild<QAction *>(QStringLiteral("mnuTransferCancel"));
    QAction *retry = m_main->findChild<QAction *>(QStringLiteral("mnuTransferRetry"));
    QMenu *menu = menuFor(3);
    QVERIFY(menu);
    QCOMPARE(menu->accessibleName(), QStringLiteral("Transfer commands"));
    // The failed job has ended, so there is nothing to cancel, but it can be retried. The finished
    // one in row 0 allows neither.
    QVERIFY(!cancel->isEnabled());
    QVERIFY(retry->isEnabled());
    menu->close();
    menu = menuFor(0);
    QVERIFY(menu);
    QVERIFY(!cancel->isEnabled());
    QVERIFY(!retry->isEnabled());
    menu->close();
    // The state fitted to the selection lasts only as long as the menu: with the finished row
    // still selected, Cancel is enabled again once it has closed.
    QVERIFY(cancel->isEnabled());

    QVERIFY(button("cmdRetryFailed")->isEnabled());
    QVERIFY(!button("cmdCancelAll")->isEnabled());
    QTest::mouseClick(button("cmdClearFinished"), Qt::LeftButton);
    // The three finished rows go and the failed one stays, moving from row 3 to row 0, where the
    // retry is checked below. With nothing finished left, the button turns itself off.
    QCOMPARE(list()->model()->rowCount(), 1);
    QVERIFY(!button("cmdClearFinished")->isEnabled());

    // Retry Failed runs it again; made possible now, it finishes.
    QVERIFY(server.makeDir(QStringLiteral("missing")));
    QTest::mouseClick(button("cmdRetryFailed"), Qt::LeftButton);
    // The retry ends as a batch of its own, so it sends a third signal and the status line speaks
    // of one file only.
    QVERIFY(QTest::qWaitFor([&] { return batches.count() == 3; }, 60000));
    QCOMPARE(cell(*list(), 0, TransferListModel::State), QStringLiteral("Finished"));
    QCOMPARE(status(), QStringLiteral("1 file uploaded"));
    QVERIFY(!button("cmdRetryFailed")->isEnabled());
}

// A site's folders hold files of one name: each row says which by its path within the
// batch's folder; its tooltip (and what a screen reader hears of it) has both ends in full.
void TestTransfersPanel::rowsNameThePathWithinTheBatch()
{
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.makeDir(QStringLiteral("www")));
    QTemporaryDir local, back;
    QVERIFY(QDir(local.path()).mkpath(QStringLiteral("blog/2026")) && QDir(local.path()).mkpath(QStringLiteral("news")));
    // Four files with the same name at different depths: a row showing the bare name could not be
    // told from the others.
    for (const char *name : {"index.html", "blog/index.html", "blog/2026/index.html", "news/index.html"})
        QVERIFY(writeFile(local.filePath(QLatin1String(name)), name));
    TransferEngine &engine = m_main->workspace().transfers();
    QSignalSpy batches(&engine, &TransferEngine::batchFinished);
    engine.upload(siteOf(server),
                  {local.filePath(QStringLiteral("index.html")), local.filePath(QStringLiteral("blog")),
                   local.filePath(QStringLiteral("news"))},
                  QStringLiteral("/www"));
    QVERIFY(QTest::qWaitFor([&] { return batches.count() == 1; }, 60000));
    TransferItem blog;
    blog.remotePath = QStringLiteral("/www/blog");
    // The path alone does not tell a folder from a file, so the item has to say it. The download
    // reads what the first batch put on the server, hence the wait before it.
    blog.folder = true;
    engine.download(siteOf(server), {blog}, back.path());
    QVERIFY(QTest::qWaitFor([&] { return batches.count() == 2; }, 60000));

    // The map sorts its keys, so the order of the rows does not matter. Rows with the same action
    // and name would fall together and leave the list too short.
    QMap<QString, QString> shown; // action and name -> tooltip
    for (int row = 0; row < list()->model()->rowCount(); ++row)
        shown.insert(cell(*list(), row, TransferListModel::Action) + QLatin1Char(' ')
                         + cell(*list(), row, TransferListModel::Name),
                     list()->model()->index(row, TransferListModel::Name).data(Qt::ToolTipRole).toString());
    // The upload gives 4 files and 3 folders, the download of blog 2 files and 2 folders: 11 rows
    // in all, as folders have rows too.
    const QStringList expected{"Download blog/2026/index.html", "Download blog/index.html", "Download folder blog",
                               "Download folder blog/2026", "Upload blog/2026/index.html", "Upload blog/index.html",
                               "Upload folder blog", "Upload folder blog/2026", "Upload folder news",
                               "Upload index.html", "Upload news/index.html"};
    QCOMPARE(shown.keys(), expected);
    QCOMPARE(shown.value(QStringLiteral("Upload blog/2026/index.html")),
             QStringLiteral("Local: %1\nServer: /www/blog/2026/index.html").arg(local.filePath(QStringLiteral("blog/2026/index.html"))));
    // The local end comes first for a download as well, although the file travels from the server.
    QCOMPARE(shown.value(QStringLiteral("Download blog/index.html")),
             QStringLiteral("Local: %1\nServer: /www/blog/index.html").arg(back.filePath(QStringLiteral("blog/index.html"))));

    // Asks as a screen reader would: the cell's name must be the text shown and its description
    // the tooltip.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list());
    QVERIFY(table && table->tableInterface());
    for (int row = 0; row < list()->model()->rowCount(); ++row) {
        QAccessibleInterface *name = table->tableInterface()->cellAt(row, TransferListModel::Name);
        QVERIFY(name);
        QCOMPARE(name->text(QAccessible::Name), cell(*list(), row, TransferListModel::Name));
        QCOMPARE(name->text(QAccessible::Description),
                 list()->model()->index(row, TransferListModel::Name).data(Qt::ToolTipRole).toString());
    }
}

void TestTransfersPanel::closingWithJobsQueuedAsksFirst()
{
    FtpServerFixture::Options o;
    // Each file has 256 KB and the server stalls after 16 KB, so no job can finish before the
    // question is asked.
    o.stallAfter = 16 * 1024;
    FtpServerFixture server(o);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QTemporaryDir local;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << local.filePath(QStringLiteral("big%1.bin").arg(i));
        QVERIFY(writeFile(paths.last(), QByteArray(256 * 1024, 'x')));
    }
    TransferEngine &engine = m_main->workspace().transfers();
    engine.upload(siteOf(server), paths, QStringLiteral("/"));
    // Two jobs run at a time and the third waits. The question counts all three, so waiting jobs
    // are included.
    QVERIFY(QTest::qWaitFor([&] { return engine.count(TransferState::Running) == 2; }, 60000));

    // No: the program stays, and so do its transfers.
    scriptedPrompter().messageAnswers = {MsgAnswer::No};
    // close() returns false when the window refuses to close, which is what No must lead to.
    QVERIFY(!m_main->close());
    QCOMPARE(scriptedPrompter().messages(),
             (QList<QPair<QString, QString>>{
                 {QStringLiteral("Pelmora"),
                  QStringLiteral("3 transfers are still queued or running.\r\nCancel them and close the program?")}}));
    QCOMPARE(scriptedPrompter().calls.first().buttons, MsgButtons::YesNo);
    QCOMPARE(scriptedPrompter().calls.first().icon, MsgIcon::Question);
    QCOMPARE(engine.unfinishedCount(), 3);

    // Yes: everything is cancelled, and what was under way leaves nothing on the server.
    scriptedPrompter().clear();
    scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
    QVERIFY(m_main->close());
    // Destroyed here and not in cleanup(), while the server is still there to be looked at. The
    // root is compared without a retry, so partial files must be gone when the destructor returns;
    // cleanup() then resets an empty pointer, which does nothing.
    m_main.reset();
    QCOMPARE(QDir(server.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Window > "Transfers Panel" takes the keyboard to the list, also when new work has shown the
// panel already (the dock's own toggle would hide it); from the list it hides it again.
void TestTransfersPanel::windowMenuTakesTheKeyboardToTheList()
{
    QAction *toggle = m_main->findChild<QAction *>(QStringLiteral("mnuWindowTransfers"));
    QVERIFY(toggle);
    // The ampersand only marks the menu's access key, so it is taken out before comparing.
    QCOMPARE(toggle->text().remove(QLatin1Char('&')), QStringLiteral("Transfers Panel"));
    m_main->fileCommands()->newDocument();
    PageWindow *page = m_main->workspace().activePage();
    QVERIFY(page);
    m_main->activateWindow();
    // A widget has the focus only in an active window, so without this wait the hasFocus() checks
    // could fail.
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    // Stands for new work having shown the panel: it is visible and the action checked, but the
    // keyboard is still in the page.
    dock()->show();
    page->editor()->setFocus();
    QTRY_VERIFY(page->editor()->hasFocus());
    QVERIFY(toggle->isChecked());
    // A plain toggle would hide the panel here, as the action is already checked. The next
    // trigger, with the focus in the list, does hide it, and the third shows it and takes the
    // focus in one step.
    toggle->trigger();
    QVERIFY(dock()->isVisible());
    QVERIFY(list()->hasFocus());
    toggle->trigger();
    QVERIFY(dock()->isHidden());
    QVERIFY(!toggle->isChecked());
    toggle->trigger();
    QVERIFY(dock()->isVisible());
    QVERIFY(list()->hasFocus());
}

PELMORA_TEST_MAIN(TestTransfersPanel)
#include "tst_transfers_panel.moc"
