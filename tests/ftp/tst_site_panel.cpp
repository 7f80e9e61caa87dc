#include "core/common/Services.h"
#include "AnyServerFixture.h"
#include "SiteTestSupport.h"
#include "app/KeyTable.h"
#include "app/ProgramWindow.h"
#include "core/files/AppSettings.h"
#include "core/ftp/RemoteTreeModel.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "core/transfer/TransferEngine.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/RemotePages.h"
#include "ftp/SiteCommands.h"
#include "ftp/SyncCommands.h"
#include "core/transfer/SyncCompare.h"
#include "ftp/SitePanel.h"
#include "ftp/SitePanelCommands.h"
#include "ftp/SyncCommands.h"
#include "ftp/SyncPreviewDialog.h"
#include "ftp/SiteTreeView.h"
#include "ftp/UploadCommands.h"
#include "files/FileCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/Controls.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace


class TestSitePanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    AnyServer server;
    std::unique_ptr<QTemporaryDir> local;

    SitePanelCommands &commands() { return *main->sitePanel(); }
    SitePanel &panel() { return *main->sitePanel()->panel(); }
    RemoteTreeModel &remote() { return panel().remoteModel(); }
    // The panel's controls, found by their names.
    QComboBox *siteBox() { return control<QComboBox>(panel(), "cboSitePanelSite"); }
    QPushButton *refreshButton() { return control<QPushButton>(panel(), "cmdSitePanelRefresh"); }
    QLabel *stateLabel() { return control<QLabel>(panel(), "lblSitePanelState"); }
    SiteTreeView *localTree() { return control<SiteTreeView>(panel(), "treeSiteLocal"); }
    SiteTreeView *remoteTree() { return control<SiteTreeView>(panel(), "treeSiteRemote"); }
    QFileSystemModel *localModel() { return control<QFileSystemModel>(panel(), "sitePanelLocalModel"); }
    QMenu *localMenu() { return control<QMenu>(panel(), "mnuSiteLocal"); }
    QMenu *remoteMenu() { return control<QMenu>(panel(), "mnuSiteRemote"); }

    bool writeLocal(const QString &rel, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(local->filePath(rel)).path());
        QFile f(local->filePath(rel));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    // A page with CR LF breaks, an image and a font in the local folder: a site's files, which
    // go byte for byte whatever their names (a font is no text).
    struct SiteFiles
    {
        bool written = false;
        QByteArray image;
        QByteArray font;
    };
    SiteFiles writeSiteFiles()
    {
        SiteFiles files;
        files.image = QByteArray(70000, '\0');
        for (int i = 0; i < files.image.size(); ++i)
            files.image[i] = char(i * 7);
        files.font = QByteArray("wOF2\r\n\0\r\r\n\x1a\n", 12);
        files.written = writeLocal(QStringLiteral("page.html"), "<p>local</p>\r\n")
                        && writeLocal(QStringLiteral("img/logo.png"), files.image)
                        && writeLocal(QStringLiteral("img/site.woff2"), files.font);
        return files;
    }
    QByteArray readLocal(const QString &rel)
    {
        QFile f(local->filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The site stored with the temporary folder as its local folder, the panel shown on it.
    bool showPanel(RemoteProtocol protocol)
    {
        if (!server.start(protocol))
            return false;
        server.write(QStringLiteral("www/index.html"), "<p>home</p>");
        server.write(QStringLiteral("www/css/site.css"), "body{}");
        server.write(QStringLiteral("www/b.txt"), "12345");
        SiteList::SiteDetails d;
        d.startFolder = QStringLiteral("www");
        d.localFolder = local->path();
        d.exclusions = QStringList{QStringLiteral("*.bak"), QStringLiteral(".git/")};
        server.storeSite(d);
        main->siteCommands()->loadSiteMenu();
        // A certificate not seen before is asked about once; the queue's logins then trust it.
        if (protocol == RemoteProtocol::FtpTls)
            scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        commands().toggle();
        scriptedPrompter().clear();
        return !panel().isHidden() && remote().hasRoot();
    }
    QModelIndex remoteIndex(const QString &rel) { return remote().indexOf(server.remote(QStringLiteral("www/") + rel)); }
    QModelIndex localIndex(const QString &rel) { return localModel()->index(local->filePath(rel)); }
    // Waits for every job of the window's queue to end.
    bool transfersDone()
    {
        TransferEngine &engine = main->workspace().transfers();
        return QTest::qWaitFor([&] { return engine.unfinishedCount() == 0; }, 60000);
    }
    void drop(SiteTreeView *tree, QMimeData *data, const QModelIndex &on)
    {
        const QPoint at = on.isValid() ? tree->visualRect(on).center() : QPoint(4, tree->viewport()->height() - 4);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &dropped);
        QVERIFY(dropped.isAccepted());
    }
    // Lets the file system's model read folder and waits until name shows in it.
    bool localShows(const QString &rel)
    {
        return QTest::qWaitFor([&] { return localIndex(rel).isValid(); }, 10000);
    }

    // Every job over, and what the engine said of them delivered (the panel records a file
    // when it hears that the job finished).
    bool transfersOver()
    {
        if (!transfersDone())
            return false;
        QCoreApplication::sendPostedEvents();
        return true;
    }
    // The differences a compare of the site finds now: each file's state and whether it is ticked.
    QMap<QString, QPair<QString, bool>> differences()
    {
        SyncCommands &sync = *main->syncCommands();
        QSignalSpy done(&sync, &SyncCommands::compareFinished);
        scriptedPrompter().onCall = [](const ScriptedPrompter::Call &call) {
            if (call.text.contains(QLatin1String("certificate")))
                scriptedPrompter().messageAnswers.prepend(MsgAnswer::Yes);
        };
        sync.compareSite(0);
        const bool compared = done.wait(60000) && done.first().first().toBool() && sync.preview();
        scriptedPrompter().onCall = nullptr;
        if (!compared)
            return {{QStringLiteral("<no compare>"), {}}};
        QMap<QString, QPair<QString, bool>> result;
        auto *list = sync.preview()->findChild<QTreeWidget *>(QStringLiteral("syncList"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = list->topLevelItem(i);
            result.insert(row->text(0), {row->text(1), row->checkState(0) == Qt::Checked});
        }
        sync.preview()->close();
        return result;
    }

private slots:
    void init()
    {
        main = freshSiteTestWindow(QPoint(40, 40));
        QVERIFY(main);
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
        local = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        main.reset();
        server.reset();
        local.reset();
    }

    // The Window menu's entry and its key, which no other command and no editing key has.
    void windowMenuAndKeyShowThePanel()
    {
        QAction *toggle = main->action(QStringLiteral("mnuWindowSitePanel"));
        QVERIFY(toggle);
        QCOMPARE(toggle->text().remove(QLatin1Char('&')), QStringLiteral("Site Panel"));
        QVERIFY(main->menu(QStringLiteral("mnuWindow"))->actions().contains(toggle));
        const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
        for (const KeyTable::Binding &b : KeyTable::bindings()) {
            const bool ours = QByteArray(b.name) == "mnuWindowSitePanel";
            QCOMPARE(b.keys.contains(key), ours);
            QCOMPARE(b.desktopKeys.contains(key), ours);
        }
        for (QAction *a : main->findChildren<QAction *>())
            QVERIFY2(a == toggle || !a->shortcuts().contains(key), qPrintable(a->objectName()));
        // Typed in a page, the key reaches the command and leaves the text alone.
        main->fileCommands()->newDocument();
        PageWindow *page = main->workspace().activePage();
        QVERIFY(page);
        page->editor()->setText(QStringLiteral("abc\ndef"));
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        page->editor()->setFocus();
        QTRY_VERIFY(page->editor()->hasFocus());
        QTest::keySequence(QApplication::focusWidget(), key);
        QVERIFY(panel().isVisible());
        QCOMPARE(page->editor()->text(), QStringLiteral("abc\ndef"));
        QVERIFY(toggle->isChecked());
        QVERIFY(panel().isAncestorOf(QApplication::focusWidget()));
        // No site yet: the panel says how to get one.
        QVERIFY(stateLabel()->text().contains(QStringLiteral("Add A Site")));
        toggle->trigger();
        QVERIFY(panel().isHidden());
        QVERIFY(!toggle->isChecked());
    }

    // Every tree, column heading and menu is named for a screen reader.
    void everyPartIsNamed()
    {
        QCOMPARE(siteBox()->accessibleName(), QStringLiteral("Site"));
        QCOMPARE(localTree()->accessibleName(), QStringLiteral("Local folder"));
        QCOMPARE(remoteTree()->accessibleName(), QStringLiteral("Server folders"));
        QVERIFY(!localTree()->header()->accessibleName().isEmpty());
        QVERIFY(!remoteTree()->header()->accessibleName().isEmpty());
        const QStringList columns = {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified")};
        for (int c = 0; c < 3; ++c)
            QCOMPARE(remote().headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString(), columns[c]);
        for (QMenu *m : {localMenu(), remoteMenu()}) {
            QVERIFY(!m->accessibleName().isEmpty());
            for (QAction *a : m->actions())
                QVERIFY(a->isSeparator() || !a->property("accessibleName").toString().isEmpty());
        }
        const QStringList local = {"Open", "Upload", "New Folder", "Rename", "Delete", "Refresh"};
        const QStringList server = {"Open", "Download", "New Folder", "Rename", "Delete", "Refresh"};
        const auto captions = [](QMenu *m) {
            QStringList out;
            for (QAction *a : m->actions())
                if (!a->isSeparator())
                    out.append(a->text().remove(QLatin1Char('&')));
            return out;
        };
        QCOMPARE(captions(localMenu()), local);
        QCOMPARE(captions(remoteMenu()), server);
    }

    void serverTreeIsLazyWithSizesAndDates_data() { addEveryProtocol(); }
    // The start folder is read when the panel opens; a folder below only when opened.
    void serverTreeIsLazyWithSizesAndDates()
    {
        QFETCH(RemoteProtocol, protocol);
        QVERIFY(showPanel(protocol));
        QTRY_VERIFY(remote().rowCount() > 0);
        QCOMPARE(remote().namesIn({}), (QStringList{"css", "b.txt", "index.html"}));
        const QModelIndex css = remoteIndex(QStringLiteral("css"));
        QVERIFY(remote().isFolder(css));
        QVERIFY(remote().canFetchMore(css));
        QCOMPARE(remote().rowCount(css), 0);
        remoteTree()->expand(css);
        QTRY_COMPARE(remote().namesIn(css), QStringList{"site.css"});
        const QModelIndex b = remoteIndex(QStringLiteral("b.txt"));
        QCOMPARE(remote().sizeOf(b), 5);
        QVERIFY(!remote().data(b.siblingAtColumn(RemoteTreeModel::SizeColumn)).toString().isEmpty());
        QVERIFY(remote().modifiedOf(b).isValid());
        QVERIFY(!remote().data(b.siblingAtColumn(RemoteTreeModel::ModifiedColumn)).toString().isEmpty());
        // The local tree stands at the site's local folder.
        QCOMPARE(panel().localFolder(), QFileInfo(local->path()).absoluteFilePath());
        QVERIFY(localTree()->isVisibleTo(&panel()));

        // Refresh shows what changed on the server and keeps the open folder open.
        server.write(QStringLiteral("www/css/more.css"), "x");
        server.write(QStringLiteral("www/new.htm"), "y");
        refreshButton()->click();
        QVERIFY(remoteIndex(QStringLiteral("new.htm")).isValid());
        QTRY_VERIFY(remoteTree()->isExpanded(remoteIndex(QStringLiteral("css"))));
        QCOMPARE(remote().namesIn(remoteIndex(QStringLiteral("css"))), (QStringList{"more.css", "site.css"}));
    }

    // A folder that cannot be read is not asked for again at every layout of the view,
    // only on Refresh; it keeps its arrow so it can be tried again.
    void failedListingWaitsForRefresh()
    {
        RemoteTreeModel model;
        int calls = 0;
        bool up = false;
        model.setRoot(QStringLiteral("/"), [&](const QString &, QString *error) -> std::optional<QList<RemoteTreeModel::Entry>> {
            ++calls;
            if (!up) {
                *error = QStringLiteral("gone");
                return std::nullopt;
            }
            return QList<RemoteTreeModel::Entry>{{QStringLiteral("z.txt"), false, 1, {}}, {QStringLiteral("a"), true, -1, {}}};
        });
        QSignalSpy failed(&model, &RemoteTreeModel::listingFailed);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("gone"));
        QVERIFY(!model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(calls, 1);
        QVERIFY(model.hasChildren({}));
        up = true;
        QVERIFY(model.refresh({}));
        QCOMPARE(calls, 2);
        // Folders first.
        QCOMPARE(model.namesIn({}), (QStringList{"a", "z.txt"}));
    }

    // Cancel in the "Connecting to" window is what the user asked for: no failure box, and no
    // password asked for either.
    void cancelledConnectIsNoFailure()
    {
        FtpServerFixture::Options o;
        o.silent = true;
        FtpServerFixture silent(o);
        QVERIFY(silent.start());
        {
            const Keyring keyring;
            SiteList sites(testServices().store, keyring);
            SiteList::SiteDetails d;
            d.localFolder = local->path();
            sites.storeNewSite(silent.hostPort(), silent.user(), QString(), false, scrambleKey(testServices().settings), d);
        }
        main->siteCommands()->loadSiteMenu();
        int presses = 0;
        {
            ConnectingCanceller user;
            commands().toggle();
            presses = user.presses();
        }
        QVERIFY(presses >= 1);
        QCOMPARE(scriptedPrompter().calls.size(), 0);
        QVERIFY(!remote().hasRoot());
    }

    // Names a server sends that could not be one entry of a folder are never shown.
    void hostileNamesAreNotShown()
    {
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        server.write(QStringLiteral("www/back\\slash"), "x");
        server.write(QStringLiteral("www/ctl\x01name"), "x");
        refreshButton()->click();
        QTRY_VERIFY(remote().namesIn({}).contains(QStringLiteral("b.txt")));
        for (const QString &name : remote().namesIn({}))
            QVERIFY2(!name.contains(QLatin1Char('\\')) && !name.contains(QChar(1)), qPrintable(name));
    }

    void dropsGoBothWays_data() { addEveryProtocol(); }
    // Files and folders dropped from the local tree and from a file manager go up, byte for
    // byte, into the folder dropped on; server entries dropped on the local tree come down.
    void dropsGoBothWays()
    {
        QFETCH(RemoteProtocol, protocol);
        const SiteFiles files = writeSiteFiles();
        QVERIFY(files.written);
        const QByteArray &image = files.image;
        const QByteArray &font = files.font;
        QVERIFY(writeLocal(QStringLiteral("img/deep/x.gif"), "GIF89a"));
        QVERIFY(writeLocal(QStringLiteral("img/deep/x.gif.bak"), "old"));
        QVERIFY(showPanel(protocol));
        QTRY_VERIFY(remoteIndex(QStringLiteral("css")).isValid());
        QVERIFY(localShows(QStringLiteral("page.html")));
        QVERIFY(localShows(QStringLiteral("img")));

        // From the local tree, onto the folder css: a file and a folder.
        std::unique_ptr<QMimeData> fromTree(
            localModel()->mimeData({localIndex(QStringLiteral("page.html")), localIndex(QStringLiteral("img"))}));
        drop(remoteTree(), fromTree.get(), remoteIndex(QStringLiteral("css")));
        QVERIFY(transfersDone());
        QCOMPARE(server.read(QStringLiteral("www/css/page.html")), QByteArray("<p>local</p>\r\n"));
        QCOMPARE(server.read(QStringLiteral("www/css/img/logo.png")), image);
        QCOMPARE(server.read(QStringLiteral("www/css/img/site.woff2")), font);
        QCOMPARE(server.read(QStringLiteral("www/css/img/deep/x.gif")), QByteArray("GIF89a"));
        // The site's own exclusion list holds.
        QVERIFY(!QFileInfo::exists(server.local(QStringLiteral("www/css/img/deep/x.gif.bak"))));

        // From a file manager's list, onto the tree's empty part: the start folder.
        QTemporaryDir elsewhere;
        QFile a(elsewhere.filePath(QStringLiteral("a.txt"))), b(elsewhere.filePath(QStringLiteral("b b.txt")));
        QVERIFY(a.open(QIODevice::WriteOnly) && a.write("aaa") == 3);
        QVERIFY(b.open(QIODevice::WriteOnly) && b.write("bbb") == 3);
        a.close();
        b.close();
        QMimeData fromFiles;
        fromFiles.setUrls({QUrl::fromLocalFile(a.fileName()), QUrl::fromLocalFile(b.fileName())});
        drop(remoteTree(), &fromFiles, QModelIndex());
        QVERIFY(transfersDone());
        QCOMPARE(server.read(QStringLiteral("www/a.txt")), QByteArray("aaa"));
        QCOMPARE(server.read(QStringLiteral("www/b b.txt")), QByteArray("bbb"));
        // The tree shows the new entries once the batch is over.
        QTRY_VERIFY(remoteIndex(QStringLiteral("a.txt")).isValid());

        // Down: a file and a folder from the server's tree onto the local folder img.
        std::unique_ptr<QMimeData> fromServer(
            remote().mimeData({remoteIndex(QStringLiteral("index.html")), remoteIndex(QStringLiteral("css"))}));
        drop(localTree(), fromServer.get(), localIndex(QStringLiteral("img")));
        QVERIFY(transfersDone());
        QCOMPARE(readLocal(QStringLiteral("img/index.html")), QByteArray("<p>home</p>"));
        QCOMPARE(readLocal(QStringLiteral("img/css/site.css")), QByteArray("body{}"));
        QCOMPARE(readLocal(QStringLiteral("img/css/img/logo.png")), image);
        QCOMPARE(readLocal(QStringLiteral("img/css/img/site.woff2")), font);
        QCOMPARE(readLocal(QStringLiteral("img/css/page.html")), QByteArray("<p>local</p>\r\n"));
        // Nothing temporary stays behind on either side.
        for (const QString &root : {local->path(), server.local(QStringLiteral("www"))}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                QVERIFY2(!it.next().contains(QStringLiteral(".pelmora-upload")), qPrintable(it.filePath()));
        }
    }

    // A tree never takes its own entries back, and a drop of anything else is refused.
    void foreignDropsAreRefused()
    {
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        QMimeData text;
        text.setText(QStringLiteral("/etc/passwd"));
        for (SiteTreeView *tree : {localTree(), remoteTree()}) {
            QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &enter);
            QVERIFY(!enter.isAccepted());
        }
        // A server path that the tree does not list is not downloaded.
        QMimeData forged;
        forged.setData(RemoteTreeModel::pathsMimeType(), "/etc/passwd\n" + server.remote("www/../secret").toUtf8());
        commands().dropOnLocal(&forged, QModelIndex());
        QCOMPARE(main->workspace().transfers().jobCount(), 0);
    }

    // A batch that fails ends with one line that says how many and why.
    void failedBatchSaysWhy()
    {
        QVERIFY(writeLocal(QStringLiteral("page.html"), "x"));
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        server.stop();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(local->filePath(QStringLiteral("page.html")))});
        commands().dropOnRemote(&files, QModelIndex());
        QTRY_VERIFY_WITH_TIMEOUT(stateLabel()->text().startsWith(QStringLiteral("0 files uploaded, 1 failed: ")), 60000);
        // The reason follows.
        QVERIFY(stateLabel()->text().size() > 28);
        QVERIFY(scriptedPrompter().messages().isEmpty());
    }

    void serverCommands_data() { addEveryProtocol(); }
    // New Folder, Rename and Delete on the server, each with its checks and questions.
    void serverCommands()
    {
        QFETCH(RemoteProtocol, protocol);
        QVERIFY(showPanel(protocol));
        QTRY_VERIFY(remoteIndex(QStringLiteral("css")).isValid());
        ScriptedPrompter &p = scriptedPrompter();
        p.clear();

        // A name that is a path is refused, with the reason; a plain one is made.
        p.inputAnswers = {QStringLiteral("../escape"), QStringLiteral("fresh")};
        remoteTree()->clearSelection();
        commands().newRemoteFolder();
        QCOMPARE(p.messages().last(), qMakePair(QStringLiteral("DIRECTORY NOT MADE"), QStringLiteral("Could not create the Directory.")));
        QVERIFY(!QFileInfo::exists(server.local(QStringLiteral("escape"))));
        commands().newRemoteFolder();
        QVERIFY(QFileInfo(server.local(QStringLiteral("www/fresh"))).isDir());
        QVERIFY(remoteIndex(QStringLiteral("fresh")).isValid());

        // Rename onto a taken name is refused; to a free one it goes.
        remoteTree()->setCurrentIndex(remoteIndex(QStringLiteral("b.txt")));
        p.clear();
        p.inputAnswers = {QStringLiteral("index.html")};
        commands().renameRemote();
        QCOMPARE(p.messages().last().first, QStringLiteral("NET GLITCH"));
        QVERIFY(p.calls.last().detail.contains(QStringLiteral("already exists")));
        QCOMPARE(server.read(QStringLiteral("www/index.html")), QByteArray("<p>home</p>"));
        QCOMPARE(p.calls.first().input.defaultText, QStringLiteral("b.txt"));
        p.inputAnswers = {QStringLiteral("c.txt")};
        commands().renameRemote();
        QCOMPARE(server.read(QStringLiteral("www/c.txt")), QByteArray("12345"));
        QVERIFY(remoteIndex(QStringLiteral("c.txt")).isValid());

        // Delete asks first; No keeps it, Yes takes a folder with everything in it.
        remoteTree()->setCurrentIndex(remoteIndex(QStringLiteral("css")));
        p.clear();
        p.messageAnswers = {MsgAnswer::No};
        QTest::keyClick(remoteTree(), Qt::Key_Delete);
        QCOMPARE(p.calls.size(), 1);
        QCOMPARE(p.calls.first().title, QStringLiteral("DELETION CONFIRMATION"));
        QCOMPARE(p.calls.first().buttons, MsgButtons::YesNo);
        QVERIFY(QFileInfo::exists(server.local(QStringLiteral("www/css/site.css"))));
        p.messageAnswers = {MsgAnswer::Yes};
        QTest::keyClick(remoteTree(), Qt::Key_Delete);
        QVERIFY(transfersDone());
        QVERIFY(!QFileInfo::exists(server.local(QStringLiteral("www/css"))));
        QTRY_VERIFY(!remoteIndex(QStringLiteral("css")).isValid());
    }

    // The same commands on the local folder; Delete moves to the wastebasket.
    void localCommands()
    {
        QVERIFY(writeLocal(QStringLiteral("old.html"), "x"));
        QVERIFY(writeLocal(QStringLiteral("taken.html"), "keep"));
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QVERIFY(localShows(QStringLiteral("old.html")));
        ScriptedPrompter &p = scriptedPrompter();
        p.clear();
        p.inputAnswers = {QStringLiteral("a/b"), QStringLiteral("made")};
        localTree()->clearSelection();
        commands().newLocalFolder();
        QCOMPARE(p.messages().last().first, QStringLiteral("DIRECTORY NOT MADE"));
        commands().newLocalFolder();
        QVERIFY(QFileInfo(local->filePath(QStringLiteral("made"))).isDir());

        localTree()->setCurrentIndex(localIndex(QStringLiteral("old.html")));
        p.inputAnswers = {QStringLiteral("taken.html"), QStringLiteral("new.html")};
        commands().renameLocal();
        QCOMPARE(p.messages().last().first, QStringLiteral("NET GLITCH"));
        QCOMPARE(readLocal(QStringLiteral("taken.html")), QByteArray("keep"));
        commands().renameLocal();
        QCOMPARE(readLocal(QStringLiteral("new.html")), QByteArray("x"));

        QVERIFY(localShows(QStringLiteral("new.html")));
        localTree()->setCurrentIndex(localIndex(QStringLiteral("new.html")));
        p.clear();
        p.messageAnswers = {MsgAnswer::Yes};
        QTest::keyClick(localTree(), Qt::Key_Delete);
        QCOMPARE(p.calls.first().title, QStringLiteral("DELETION CONFIRMATION"));
        QVERIFY(!QFileInfo::exists(local->filePath(QStringLiteral("new.html"))));
        // In the wastebasket of the user, or of the folder's own disk.
        const QStringList trashes = {
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/"),
            QStorageInfo(local->path()).rootPath() + QStringLiteral("/.Trash-%1/files/").arg(getuid()),
            QStorageInfo(local->path()).rootPath() + QStringLiteral("/.Trash/%1/files/").arg(getuid())};
        bool kept = false;
        for (const QString &trash : trashes)
            kept = kept || QFileInfo::exists(trash + QStringLiteral("new.html"));
        QVERIFY(kept);
    }

    // Enter opens: a local file as a page, a server file as a page that saves back.
    void enterOpensFilesAsPages()
    {
        QVERIFY(writeLocal(QStringLiteral("here.html"), "<p>here</p>"));
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QVERIFY(localShows(QStringLiteral("here.html")));
        QTRY_VERIFY(remoteIndex(QStringLiteral("index.html")).isValid());

        localTree()->setFocus();
        localTree()->setCurrentIndex(localIndex(QStringLiteral("here.html")));
        QTest::keyClick(localTree(), Qt::Key_Return);
        PageWindow *page = main->workspace().activePage();
        QVERIFY(page);
        QCOMPARE(page->filePath(), local->filePath(QStringLiteral("here.html")));
        // Again: the open page comes forward, no second one.
        const auto before = main->workspace().pages().size();
        QTest::keyClick(localTree(), Qt::Key_Return);
        QCOMPARE(main->workspace().pages().size(), before);

        remoteTree()->setFocus();
        remoteTree()->setCurrentIndex(remoteIndex(QStringLiteral("index.html")));
        QTest::keyClick(remoteTree(), Qt::Key_Return);
        PageWindow *fromServer = main->workspace().activePage();
        QVERIFY(fromServer && fromServer != page);
        QVERIFY(main->uploadCommands()->remotePages().originOf(fromServer));
        QVERIFY(fromServer->windowTitle().endsWith(QStringLiteral(":") + server.remote("www/index.html")));

        // A double-click opens a folder, a second one closes it.
        SiteTreeView *tree = remoteTree();
        const QModelIndex css = remoteIndex(QStringLiteral("css"));
        const QPoint at = tree->visualRect(css).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(tree->isExpanded(css));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!tree->isExpanded(css));
    }

    // A server page saved back shows its new size in the tree at once, in the start folder
    // and in an open folder below it (which stays open).
    void savedServerPageShowsInTheTree()
    {
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QTRY_VERIFY(remoteIndex(QStringLiteral("index.html")).isValid());
        remoteTree()->expand(remoteIndex(QStringLiteral("css")));
        QTRY_VERIFY(remoteIndex(QStringLiteral("css/site.css")).isValid());
        for (const char *name : {"index.html", "css/site.css"}) {
            const QString rel = QLatin1String(name);
            const QByteArray bytes = "<p>saved back, longer than before</p>";
            remoteTree()->setCurrentIndex(remoteIndex(rel));
            commands().openRemoteSelection();
            PageWindow *page = main->workspace().activePage();
            QVERIFY(page && main->uploadCommands()->remotePages().originOf(page));
            page->editor()->setText(QString::fromLatin1(bytes));
            main->fileCommands()->saveDocument(page);
            QCOMPARE(server.read(QStringLiteral("www/") + rel), bytes);
            QTRY_COMPARE(remote().sizeOf(remoteIndex(rel)), qint64(bytes.size()));
            QVERIFY(remoteTree()->isExpanded(remoteIndex(QStringLiteral("css"))));
        }
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    // Tab goes chooser, Refresh, Compare, local tree, server tree; the Menu key opens the tree's menu.
    void keyboardOnly()
    {
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        siteBox()->setFocus();
        QWidget *expected[] = {refreshButton(), control<QPushButton>(panel(), "cmdSitePanelCompare"), localTree(), remoteTree()};
        for (QWidget *w : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w);
        }
        remoteTree()->setCurrentIndex(remoteIndex(QStringLiteral("b.txt")));
        QTest::keyClick(remoteTree(), Qt::Key_Menu);
        QTRY_VERIFY(remoteMenu()->isVisible());
        QVERIFY(control<QAction>(panel(), "mnuSiteRemoteDownload")->isEnabled());
        QVERIFY(control<QAction>(panel(), "mnuSiteRemoteRename")->isEnabled());
        remoteMenu()->close();
        // The key hides the panel while it has the keyboard, and hands it back to the page.
        main->action(QStringLiteral("mnuWindowSitePanel"))->trigger();
        QVERIFY(panel().isHidden());
    }

    // Two sites on one host: the address tells them apart by port (and names its user),
    // each is its own entry with its own folders, and titles name the address.
    // A site with no stored password is asked for it once in a run: the queue's connection,
    // the panel's and Compare's share the answer; one the server refused is asked again.
    // Rows: which connection is made first, and is told the wrong password.
    void passwordAskedOncePerSite_data()
    {
        QTest::addColumn<bool>("queueFirst");
        QTest::newRow("queue first") << true;
        QTest::newRow("panel first") << false;
    }
    void passwordAskedOncePerSite()
    {
        QFETCH(bool, queueFirst);
        FtpServerFixture ftp;
        QVERIFY(ftp.start());
        ftp.writeFile(QStringLiteral("1.txt"), "1");
        writeLocal(QStringLiteral("up.txt"), "up");
        SiteList::SiteDetails d;
        d.localFolder = local->path();
        QCOMPARE(siteList().storeNewSite(ftp.hostPort(), ftp.user(), QString(), false,
                                         scrambleKey(main->workspace().settings()), d),
                 SiteList::StoreResult::Stored);
        main->siteCommands()->loadSiteMenu();
        const auto asked = [] {
            int n = 0;
            for (const ScriptedPrompter::Call &c : scriptedPrompter().calls)
                n += c.kind == ScriptedPrompter::Call::Input && c.input.password;
            return n;
        };
        scriptedPrompter().inputAnswers = {QStringLiteral("wrong"), ftp.password()};
        const QString upPath = ftp.pathOf(QStringLiteral("up.txt"));
        TransferEngine &engine = main->workspace().transfers();
        TransferSite site;
        site.login = {ftp.hostPort(), ftp.user(), QString(), d};

        if (queueFirst) {
            engine.upload(site, {local->filePath(QStringLiteral("up.txt"))}, QStringLiteral("/"));
            QVERIFY(transfersDone());
            QCOMPARE(asked(), 1);
            QVERIFY(!QFileInfo::exists(upPath));
            engine.retryFailed();
            QVERIFY(transfersDone());
            QCOMPARE(asked(), 2);
            commands().toggle();
        } else {
            commands().toggle();
            QCOMPARE(asked(), 1);
            QVERIFY(!remote().hasRoot());
            refreshButton()->click();
            QCOMPARE(asked(), 2);
            commands().upload({local->filePath(QStringLiteral("up.txt"))}, QStringLiteral("/"));
            QVERIFY(transfersDone());
        }
        QCOMPARE(ftp.readFile(QStringLiteral("up.txt")), QByteArray("up"));
        QTRY_COMPARE(remote().namesIn({}), (QStringList{"1.txt", "up.txt"}));
        QSignalSpy compared(main->syncCommands(), &SyncCommands::compareFinished);
        control<QPushButton>(panel(), "cmdSitePanelCompare")->click();
        QVERIFY(compared.wait(60000));
        QCOMPARE(asked(), 2);
    }

    void twoSitesOnOneHost()
    {
        FtpServerFixture first, second;
        QVERIFY(first.start() && second.start());
        first.writeFile(QStringLiteral("1.txt"), "1");
        second.writeFile(QStringLiteral("2.txt"), "2");
        first.writeFile(QStringLiteral("same.html"), "first");
        second.writeFile(QStringLiteral("same.html"), "second");
        const QString key = scrambleKey(main->workspace().settings());
        const QString named = QStringLiteral("tester@") + second.hostPort();
        QCOMPARE(siteList().storeNewSite(first.hostPort(), QStringLiteral("tester"), QStringLiteral("secret"), true, key), SiteList::StoreResult::Stored);
        // The user the address names logs in, whatever the name box says.
        QCOMPARE(siteList().storeNewSite(named, QStringLiteral("someone"), QStringLiteral("secret"), true, key), SiteList::StoreResult::Stored);
        main->siteCommands()->loadSiteMenu();
        commands().toggle();
        QCOMPARE(siteBox()->count(), 2);
        QCOMPARE(siteBox()->itemText(0), named);
        QCOMPARE(siteBox()->itemText(1), QStringLiteral("tester@") + first.hostPort());
        // A page of each server: the caption names the site's user and port, so the two
        // pages of one path are two pages, each of its own server.
        const auto openSame = [this] {
            remoteTree()->setCurrentIndex(remote().indexOf(QStringLiteral("/same.html")));
            commands().openRemoteSelection();
            PageWindow *page = main->workspace().activePage();
            return page ? qMakePair(page->windowTitle(), page->editor()->text()) : qMakePair(QString(), QString());
        };
        QTRY_COMPARE(remote().namesIn({}), (QStringList{"2.txt", "same.html"}));
        QCOMPARE(openSame(), qMakePair(named + QStringLiteral(":/same.html"), QStringLiteral("second")));
        commands().chooseSite(1);
        QTRY_COMPARE(remote().namesIn({}), (QStringList{"1.txt", "same.html"}));
        QCOMPARE(siteBox()->currentIndex(), 1);
        QCOMPARE(openSame(), qMakePair(QStringLiteral("tester@") + first.hostPort() + QStringLiteral(":/same.html"),
                                       QStringLiteral("first")));
        QCOMPARE(main->workspace().pages().size(), 2);
        QVERIFY(scriptedPrompter().calls.isEmpty());
        // The browser's title names the site it opened.
        RemoteBrowserWindow *b = main->siteCommands()->openBrowser(0);
        QVERIFY(b && !b->notConnected());
        QCOMPARE(b->windowTitle(), QStringLiteral("Pelmora FTP - ") + named);
        b->closeBrowser();
    }

    // A failed batch retried ends again: the line and the server's tree follow its last word.
    void retriedBatchIsReportedAgain()
    {
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        commands().upload({local->filePath(QStringLiteral("late.html"))}, server.remote(QStringLiteral("www")));
        QTRY_VERIFY_WITH_TIMEOUT(stateLabel()->text().startsWith(QStringLiteral("0 files uploaded, 1 failed: ")), 60000);
        QVERIFY(writeLocal(QStringLiteral("late.html"), "<p>late</p>"));
        main->workspace().transfers().retryFailed();
        QTRY_COMPARE_WITH_TIMEOUT(stateLabel()->text(), QStringLiteral("1 file uploaded"), 60000);
        QCOMPARE(server.read(QStringLiteral("www/late.html")), QByteArray("<p>late</p>"));
        QTRY_VERIFY(remoteIndex(QStringLiteral("late.html")).isValid());
    }

    void panelTransfersGoIntoTheSyncRecord_data() { addEveryProtocol(); }
    // Files the panel sent up or fetched are recorded as a sync records them: the next
    // compare calls them the same (not "Differ"), and only a file changed since differs.
    void panelTransfersGoIntoTheSyncRecord()
    {
        QFETCH(RemoteProtocol, protocol);
        QVERIFY(writeLocal(QStringLiteral("page.html"), "<p>page</p>"));
        QVERIFY(writeLocal(QStringLiteral("img/logo.png"), "PNG"));
        for (const char *name : {"page.html", "img/logo.png"}) {
            QFile f(local->filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        QVERIFY(showPanel(protocol));
        QVERIFY(localShows(QStringLiteral("page.html")) && localShows(QStringLiteral("img")));
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        remoteTree()->clearSelection();
        localTree()->selectAll();
        commands().uploadSelection();
        QVERIFY(transfersDone());
        QTRY_VERIFY(remoteIndex(QStringLiteral("page.html")).isValid());
        QList<QPersistentModelIndex> rows;
        for (const char *name : {"index.html", "css", "b.txt"})
            rows.append(remoteIndex(QLatin1String(name)));
        commands().download(rows, local->path());
        QVERIFY(transfersDone());
        QCOMPARE(readLocal(QStringLiteral("css/site.css")), QByteArray("body{}"));

        SyncCommands &sync = *main->syncCommands();
        const auto compare = [&sync]() -> SyncPreviewDialog * {
            QSignalSpy done(&sync, &SyncCommands::compareFinished);
            sync.compareSite(0);
            return done.wait(60000) && done.first().first().toBool() ? sync.preview() : nullptr;
        };
        scriptedPrompter().clear();
        SyncPreviewDialog *preview = compare();
        QVERIFY(!preview);
        QVERIFY(control<QLabel>(main.get(), "lblResults")->text().startsWith(QStringLiteral("The site and ")));
        QCOMPARE(scriptedPrompter().calls.last().text, control<QLabel>(main.get(), "lblResults")->text());

        QVERIFY(writeLocal(QStringLiteral("page.html"), "<p>page, edited</p>"));
        preview = compare();
        QVERIFY(preview);
        auto *list = preview->findChild<QTreeWidget *>(QStringLiteral("syncList"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("page.html"));
        QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Checked);
        preview->close();
    }

    // Everything chosen in either tree (a select-all of the site) leaves out what the site's
    // exclusion list names, up and down.
    void chosenEntriesFollowTheExclusionList()
    {
        QVERIFY(writeLocal(QStringLiteral(".git/HEAD"), "ref"));
        QVERIFY(writeLocal(QStringLiteral("old.bak"), "old"));
        QVERIFY(writeLocal(QStringLiteral("page.html"), "<p>page</p>"));
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        for (const char *name : {".git", "old.bak", "page.html"})
            QVERIFY(localShows(QLatin1String(name)));
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        remoteTree()->clearSelection();
        localTree()->selectAll();
        QCOMPARE(panel().selectedLocalPaths().size(), 3);
        commands().uploadSelection();
        QVERIFY(transfersDone());
        QCOMPARE(server.read(QStringLiteral("www/page.html")), QByteArray("<p>page</p>"));
        QVERIFY(!QFileInfo::exists(server.local(QStringLiteral("www/.git"))));
        QVERIFY(!QFileInfo::exists(server.local(QStringLiteral("www/old.bak"))));

        server.write(QStringLiteral("www/.git/config"), "[remote]");
        server.write(QStringLiteral("www/x.bak"), "x");
        commands().refreshRemote();
        QTRY_VERIFY(remoteIndex(QStringLiteral(".git")).isValid() && remoteIndex(QStringLiteral("x.bak")).isValid());
        localTree()->clearSelection();
        remoteTree()->selectAll();
        commands().downloadSelection();
        QVERIFY(transfersDone());
        QCOMPARE(readLocal(QStringLiteral("index.html")), QByteArray("<p>home</p>"));
        QVERIFY(!QFileInfo::exists(local->filePath(QStringLiteral(".git/config"))));
        QVERIFY(!QFileInfo::exists(local->filePath(QStringLiteral("x.bak"))));

        // Only excluded entries chosen: nothing is queued, and the line says why.
        const int jobs = main->workspace().transfers().jobCount();
        commands().upload({local->filePath(QStringLiteral("old.bak"))}, server.remote(QStringLiteral("www")));
        QCOMPARE(main->workspace().transfers().jobCount(), jobs);
        QCOMPARE(stateLabel()->text(), QStringLiteral("Nothing uploaded: the site's exclusion list names everything chosen."));
    }

    // A user without a data folder yet: Delete still puts the entry in the wastebasket, not
    // under "files/" in the program's current folder.
    void transfersKeepTheSyncRecord_data() { addEveryProtocol(); }
    // What the panel moves between the site's two folders is recorded as a sync records it: a
    // compare afterwards has nothing to do. A file edited while it goes up is offered again;
    // one deleted or renamed through the panel is forgotten.
    void transfersKeepTheSyncRecord()
    {
        QFETCH(RemoteProtocol, protocol);
        QVERIFY(writeSiteFiles().written);
        QVERIFY(writeLocal(QStringLiteral("img/x.bak"), "excluded"));
        QVERIFY(showPanel(protocol));
        QTRY_VERIFY(remoteIndex(QStringLiteral("css")).isValid());
        const QString start = server.remote(QStringLiteral("www"));

        commands().download({remoteIndex(QStringLiteral("index.html")), remoteIndex(QStringLiteral("css")),
                             remoteIndex(QStringLiteral("b.txt"))},
                            local->path());
        QVERIFY(transfersOver());
        commands().upload({local->filePath(QStringLiteral("page.html")), local->filePath(QStringLiteral("img"))}, start);
        // Into another folder of the server: not the same file on both sides, so not recorded.
        commands().upload({local->filePath(QStringLiteral("page.html"))}, start + QStringLiteral("/css"));
        QVERIFY(transfersOver());
        QCOMPARE(readLocal(QStringLiteral("css/site.css")), QByteArray("body{}"));
        using Rows = QMap<QString, QPair<QString, bool>>;
        const auto newOnServer = qMakePair(SyncCompare::stateText(SyncState::NewOnServer), true);
        QCOMPARE(differences(), (Rows{{QStringLiteral("css/page.html"), newOnServer}}));

        // Edited after the engine read it, before the record was written.
        QVERIFY(writeLocal(QStringLiteral("page.html"), "<p>second</p>"));
        TransferEngine &engine = main->workspace().transfers();
        const QMetaObject::Connection editor = connect(&engine, &TransferEngine::jobChanged, this, [&](TransferJobId id) {
            const auto job = engine.job(id);
            if (job && job->state == TransferState::Finished && job->localPath.endsWith(QLatin1String("/page.html")))
                writeLocal(QStringLiteral("page.html"), "<p>third, longer</p>");
        });
        commands().upload({local->filePath(QStringLiteral("page.html"))}, start);
        QVERIFY(transfersOver());
        disconnect(editor);
        QCOMPARE(server.read(QStringLiteral("www/page.html")), QByteArray("<p>second</p>"));
        QCOMPARE(differences(), (Rows{{QStringLiteral("css/page.html"), newOnServer},
                                      {QStringLiteral("page.html"),
                                       {SyncCompare::stateText(SyncState::ChangedHere), true}}}));

        // Deleted and renamed on the server through the panel: forgotten, so what is still here
        // is new here, never "deleted on the server" waiting for a decision.
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        remoteTree()->setCurrentIndex(remoteIndex(QStringLiteral("css")));
        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        commands().deleteRemote();
        QVERIFY(transfersOver());
        QTRY_VERIFY(remoteIndex(QStringLiteral("b.txt")).isValid());
        remoteTree()->setCurrentIndex(remoteIndex(QStringLiteral("b.txt")));
        scriptedPrompter().inputAnswers = {QStringLiteral("c.txt")};
        commands().renameRemote();
        QCOMPARE(server.read(QStringLiteral("www/c.txt")), QByteArray("12345"));
        const auto newHere = qMakePair(SyncCompare::stateText(SyncState::NewHere), true);
        Rows expected{{QStringLiteral("css/site.css"), newHere}, {QStringLiteral("b.txt"), newHere},
                      {QStringLiteral("c.txt"), newOnServer},
                      {QStringLiteral("page.html"), {SyncCompare::stateText(SyncState::ChangedHere), true}}};
        QCOMPARE(differences(), expected);

        // Deleted here through the panel too: nothing left to decide about it.
        QVERIFY(localShows(QStringLiteral("css")));
        localTree()->setCurrentIndex(localIndex(QStringLiteral("css")));
        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        commands().deleteLocal();
        QVERIFY(!QFileInfo::exists(local->filePath(QStringLiteral("css"))));
        expected.remove(QStringLiteral("css/site.css"));
        QCOMPARE(differences(), expected);
    }

    void deleteMakesTheWastebasketFirst()
    {
        QVERIFY(writeLocal(QStringLiteral("gone.html"), "x"));
        QVERIFY(showPanel(RemoteProtocol::Ftp));
        QVERIFY(localShows(QStringLiteral("gone.html")));
        QTemporaryDir fresh, current;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("XDG_DATA_HOME", QFile::encodeName(fresh.filePath(QStringLiteral("not/yet"))));
        QVERIFY(QDir::setCurrent(current.path()));
        localTree()->setCurrentIndex(localIndex(QStringLiteral("gone.html")));
        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        commands().deleteLocal();
        QDir::setCurrent(oldCurrent);
        qputenv("XDG_DATA_HOME", oldData);
        QVERIFY(!QFileInfo::exists(local->filePath(QStringLiteral("gone.html"))));
        QVERIFY(!QFileInfo::exists(current.filePath(QStringLiteral("files"))));
        QVERIFY(QFileInfo::exists(fresh.filePath(QStringLiteral("not/yet/Trash/files/gone.html"))));
    }
};

PELMORA_TEST_MAIN(TestSitePanel)
#include "tst_site_panel.moc"

