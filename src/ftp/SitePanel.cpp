/*
 * Builds the dock with the site chooser and the local and server trees, and turns user actions
 * into signals without touching a file or the server's content itself. Buttons, tree events and
 * pop-up menu items end in the same set of request signals, whose receiver reads the selection
 * back through the accessors. Two pieces of state steer the panel: m_localFolder, where empty
 * means no local tree, and m_connected, which is consulted when a menu opens. The reload methods
 * read a tree again; for the server's tree, open folders and the current entry are carried over as
 * paths.
 */
#include "ftp/SitePanel.h"

#include "core/ftp/RemoteTreeModel.h"
#include "ftp/SiteTreeView.h"
#include "shell/Mnemonics.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <functional>

namespace {

// The menu owns the action. The object name is also the key by which the constructor's table of
// shortcut letters refers to it, so the two must be changed together.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setProperty("accessibleName", caption);
    return a;
}

QMenu *popup(QWidget *parent, const char *name, const QString &title)
{
    auto *m = new QMenu(title, parent);
    m->setObjectName(QLatin1String(name));
    m->setAccessibleName(title);
    return m;
}

} // namespace

SitePanel::SitePanel(QWidget *parent)
    : QDockWidget(tr("Site Panel"), parent)
{
    setObjectName(QStringLiteral("sitePanelDock"));
    // Floating is left out, so the panel can be moved between dock areas and closed but not torn
    // off as a window.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("sitePanel"));

    m_siteBox = new QComboBox(body);
    m_siteBox->setObjectName(QStringLiteral("cboSitePanelSite"));
    m_siteBox->setAccessibleName(tr("Site"));
    auto *siteCaption = new QLabel(tr("Site:"), body);
    siteCaption->setBuddy(m_siteBox);
    m_refreshButton = new QPushButton(tr("Refresh"), body);
    m_refreshButton->setObjectName(QStringLiteral("cmdSitePanelRefresh"));
    m_refreshButton->setAccessibleName(tr("Refresh both trees"));
    // Outside a dialog a push button is not auto-default by itself; with this set, Enter presses
    // the focused button as Space does.
    m_refreshButton->setAutoDefault(true);
    m_compareButton = new QPushButton(tr("Compare"), body);
    m_compareButton->setObjectName(QStringLiteral("cmdSitePanelCompare"));
    m_compareButton->setAccessibleName(tr("Compare With Server"));
    m_compareButton->setToolTip(tr("Compare With Server"));
    m_compareButton->setAutoDefault(true);
    connect(m_compareButton, &QPushButton::clicked, this, &SitePanel::compareRequested);
    m_stateLabel = new QLabel(body);
    m_stateLabel->setObjectName(QStringLiteral("lblSitePanelState"));
    m_stateLabel->setWordWrap(true);
    m_stateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_localModel = new QFileSystemModel(this);
    m_localModel->setObjectName(QStringLiteral("sitePanelLocalModel"));
    // The tree cannot change files through the model; renaming, deleting and new folders leave the
    // panel as signals.
    m_localModel->setReadOnly(true);
    // Hidden and system entries are listed too, so a site's dot files such as ".htaccess" show up.
    m_localModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The local tree takes the server's entries (downloads), the server's tree local files.
    m_localTree = new SiteTreeView(RemoteTreeModel::pathsMimeType(), body);
    m_localTree->setObjectName(QStringLiteral("treeSiteLocal"));
    m_localTree->setAccessibleName(tr("Local folder"));
    // The model goes in before the sorting and column settings, because a header has no columns to
    // hide until then. Setting it also creates the selection model that the accessors read.
    m_localTree->setModel(m_localModel);
    m_localTree->setSortingEnabled(true);
    m_localTree->sortByColumn(0, Qt::AscendingOrder);
    m_localTree->hideColumn(2);   // the type: the name already tells
    m_localTree->header()->setAccessibleName(tr("Local folder columns"));
    m_localNote = new QLabel(tr("This site has no local folder. Edit Site in the Upload menu sets one."), body);
    m_localNote->setObjectName(QStringLiteral("lblSitePanelNoLocal"));
    m_localNote->setWordWrap(true);

    m_remoteModel = new RemoteTreeModel(this);
    m_remoteModel->setObjectName(QStringLiteral("sitePanelRemoteModel"));
    m_remoteTree = new SiteTreeView(QStringLiteral("text/uri-list"), body);
    m_remoteTree->setObjectName(QStringLiteral("treeSiteRemote"));
    m_remoteTree->setAccessibleName(tr("Server folders"));
    m_remoteTree->setModel(m_remoteModel);
    m_remoteTree->header()->setAccessibleName(tr("Server folder columns"));
    for (SiteTreeView *tree : {m_localTree, m_remoteTree}) {
        // The name takes the room a narrow panel has; size and date as wide as they need.
        tree->header()->setStretchLastSection(false);
        // This form sets every column at once, so it has to come before the call for column 0,
        // which it would otherwise undo.
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        tree->setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    auto *localCaption = new QLabel(tr("Local folder"), body);
    localCaption->setBuddy(m_localTree);
    auto *remoteCaption = new QLabel(tr("Server"), body);
    remoteCaption->setBuddy(m_remoteTree);

    auto *top = new QHBoxLayout;
    top->addWidget(siteCaption);
    top->addWidget(m_siteBox, 1);
    top->addWidget(m_refreshButton);
    top->addWidget(m_compareButton);
    auto *splitter = new QSplitter(Qt::Vertical, body);
    splitter->setObjectName(QStringLiteral("sitePanelSplitter"));
    // Neither pane can be dragged down to nothing, so both trees stay reachable.
    splitter->setChildrenCollapsible(false);
    // Puts a caption above a tree in a splitter pane and returns the pane's layout, so that the
    // caller can add more below: the local pane gets the note that takes the tree's place.
    const auto pane = [splitter](QLabel *caption, QWidget *tree) -> QVBoxLayout * {
        auto *w = new QWidget(splitter);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(caption);
        l->addWidget(tree);
        splitter->addWidget(w);
        return l;
    };
    pane(localCaption, m_localTree)->addWidget(m_localNote);
    pane(remoteCaption, m_remoteTree);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_stateLabel);
    layout->addWidget(splitter, 1);
    setWidget(body);
    // The chooser, Refresh, Compare, the local tree, the server's tree.
    setTabOrder(m_siteBox, m_refreshButton);
    // Each call continues the chain from the widget placed by the one before, so the pairs must
    // stay in this order.
    setTabOrder(m_refreshButton, m_compareButton);
    setTabOrder(m_compareButton, m_localTree);
    setTabOrder(m_localTree, m_remoteTree);

    m_localMenu = popup(this, "mnuSiteLocal", tr("Local folder commands"));
    m_localOpen = item(m_localMenu, "mnuSiteLocalOpen", tr("Open"));
    m_localUpload = item(m_localMenu, "mnuSiteLocalUpload", tr("Upload"));
    m_localMenu->addSeparator();
    m_localNewFolder = item(m_localMenu, "mnuSiteLocalNewFolder", tr("New Folder"));
    m_localRename = item(m_localMenu, "mnuSiteLocalRename", tr("Rename"));
    m_localDelete = item(m_localMenu, "mnuSiteLocalDelete", tr("Delete"));
    m_localMenu->addSeparator();
    QAction *localRefresh = item(m_localMenu, "mnuSiteLocalRefresh", tr("Refresh"));

    m_remoteMenu = popup(this, "mnuSiteRemote", tr("Server commands"));
    m_remoteOpen = item(m_remoteMenu, "mnuSiteRemoteOpen", tr("Open"));
    m_remoteDownload = item(m_remoteMenu, "mnuSiteRemoteDownload", tr("Download"));
    m_remoteMenu->addSeparator();
    m_remoteNewFolder = item(m_remoteMenu, "mnuSiteRemoteNewFolder", tr("New Folder"));
    m_remoteRename = item(m_remoteMenu, "mnuSiteRemoteRename", tr("Rename"));
    m_remoteDelete = item(m_remoteMenu, "mnuSiteRemoteDelete", tr("Delete"));
    m_remoteMenu->addSeparator();
    QAction *remoteRefresh = item(m_remoteMenu, "mnuSiteRemoteRefresh", tr("Refresh"));
    // Letters need to differ only within one menu, so both use O, N, R, D and F. Rename has R,
    // which leaves F for Refresh; on the server's menu Delete has D, which leaves W for Download.
    const Mnemonics::Preferred letters = {
        {QStringLiteral("mnuSiteLocalOpen"), QLatin1Char('O')},       {QStringLiteral("mnuSiteLocalUpload"), QLatin1Char('U')},
        {QStringLiteral("mnuSiteLocalNewFolder"), QLatin1Char('N')},  {QStringLiteral("mnuSiteLocalRename"), QLatin1Char('R')},
        {QStringLiteral("mnuSiteLocalDelete"), QLatin1Char('D')},     {QStringLiteral("mnuSiteLocalRefresh"), QLatin1Char('F')},
        {QStringLiteral("mnuSiteRemoteOpen"), QLatin1Char('O')},      {QStringLiteral("mnuSiteRemoteDownload"), QLatin1Char('W')},
        {QStringLiteral("mnuSiteRemoteNewFolder"), QLatin1Char('N')}, {QStringLiteral("mnuSiteRemoteRename"), QLatin1Char('R')},
        {QStringLiteral("mnuSiteRemoteDelete"), QLatin1Char('D')},    {QStringLiteral("mnuSiteRemoteRefresh"), QLatin1Char('F')},
    };
    // Runs once both menus are complete, as an item added later would get no letter here.
    Mnemonics::assign(*m_localMenu, letters);
    Mnemonics::assign(*m_remoteMenu, letters);

    // QComboBox::activated comes only from the user, so showSite can move the chooser without a
    // siteChosen. The row is translated to the site's position through the item data, as the two
    // may differ.
    connect(m_siteBox, &QComboBox::activated, this, [this](int row) { emit siteChosen(m_siteBox->itemData(row).toInt()); });
    connect(m_refreshButton, &QPushButton::clicked, this, &SitePanel::refreshRequested);
    // The index that activated carries is dropped: a double-click and the menu's Open send the
    // same signal, and both act on the selection.
    connect(m_localTree, &QAbstractItemView::activated, this, &SitePanel::openLocalRequested);
    connect(m_remoteTree, &QAbstractItemView::activated, this, &SitePanel::openRemoteRequested);
    connect(m_localTree, &SiteTreeView::deleteRequested, this, &SitePanel::deleteLocalRequested);
    connect(m_remoteTree, &SiteTreeView::deleteRequested, this, &SitePanel::deleteRemoteRequested);
    connect(m_localTree, &SiteTreeView::dropRequested, this, &SitePanel::droppedOnLocal);
    connect(m_remoteTree, &SiteTreeView::dropRequested, this, &SitePanel::droppedOnRemote);
    connect(m_localTree, &SiteTreeView::menuRequested, this, &SitePanel::popUpLocalMenu);
    connect(m_remoteTree, &SiteTreeView::menuRequested, this, &SitePanel::popUpRemoteMenu);
    connect(m_localOpen, &QAction::triggered, this, &SitePanel::openLocalRequested);
    connect(m_localUpload, &QAction::triggered, this, &SitePanel::uploadRequested);
    connect(m_localNewFolder, &QAction::triggered, this, &SitePanel::newLocalFolderRequested);
    connect(m_localRename, &QAction::triggered, this, &SitePanel::renameLocalRequested);
    connect(m_localDelete, &QAction::triggered, this, &SitePanel::deleteLocalRequested);
    // The menus' Refresh items ask for one tree only, unlike the Refresh button, which asks for
    // both.
    connect(localRefresh, &QAction::triggered, this, &SitePanel::refreshLocalRequested);
    connect(m_remoteOpen, &QAction::triggered, this, &SitePanel::openRemoteRequested);
    connect(m_remoteDownload, &QAction::triggered, this, &SitePanel::downloadRequested);
    connect(m_remoteNewFolder, &QAction::triggered, this, &SitePanel::newRemoteFolderRequested);
    connect(m_remoteRename, &QAction::triggered, this, &SitePanel::renameRemoteRequested);
    connect(m_remoteDelete, &QAction::triggered, this, &SitePanel::deleteRemoteRequested);
    connect(remoteRefresh, &QAction::triggered, this, &SitePanel::refreshRemoteRequested);
    // Starts in the state without a local folder: tree hidden, note shown.
    setLocalFolder(QString());
}

void SitePanel::setSites(const QList<SiteEntry> &sites)
{
    // Clearing and filling move the current row, which would emit change signals. The first item
    // added to an empty box becomes current, so a filled chooser shows row 0 until showSite picks
    // another.
    const QSignalBlocker quiet(m_siteBox);
    m_siteBox->clear();
    for (const SiteEntry &site : sites)
        m_siteBox->addItem(site.text, site.position);
}

int SitePanel::siteCount() const
{
    return m_siteBox->count();
}

bool SitePanel::showSite(int position)
{
    // Looks for the position stored with each item, not for a row number. When it is not found the
    // chooser keeps what it showed.
    const int row = m_siteBox->findData(position);
    if (row < 0)
        return false;
    m_siteBox->setCurrentIndex(row);
    return true;
}

int SitePanel::shownSite() const
{
    // The row is tested first because the missing data of an empty chooser would convert to 0,
    // which is a real position.
    return m_siteBox->currentIndex() >= 0 ? m_siteBox->currentData().toInt() : -1;
}

QString SitePanel::shownSiteText() const
{
    return m_siteBox->currentText();
}

void SitePanel::focusSiteChooser()
{
    m_siteBox->setFocus(Qt::ShortcutFocusReason);
}

void SitePanel::setState(const QString &text)
{
    m_stateLabel->setText(text);
}

QString SitePanel::stateText() const
{
    return m_stateLabel->text();
}

void SitePanel::setConnected(bool connected)
{
    // Only noted here. The menu items take it into account the next time a menu is popped up; one
    // already open does not change.
    m_connected = connected;
}

void SitePanel::popUpLocalMenu(const QPoint &at)
{
    // Item states are worked out afresh at each opening. With two files selected and no
    // connection, Open and Delete are enabled, Upload and Rename are not. Activation and
    // deleteRequested reach their signals without these actions, so a disabled item does not hold
    // those back.
    const qsizetype n = selectedLocalPaths().size();
    m_localOpen->setEnabled(n > 0);
    m_localUpload->setEnabled(n > 0 && m_connected);
    m_localRename->setEnabled(n == 1);
    m_localDelete->setEnabled(n > 0);
    m_localNewFolder->setEnabled(!m_localFolder.isEmpty());
    m_localMenu->popup(at);
}

void SitePanel::popUpRemoteMenu(const QPoint &at)
{
    // Every server command but Refresh needs the connection. Download also needs a local folder to
    // put the files in, and Rename exactly one row.
    const qsizetype n = selectedRemote().size();
    m_remoteOpen->setEnabled(m_connected && n > 0);
    m_remoteDownload->setEnabled(m_connected && n > 0 && !m_localFolder.isEmpty());
    m_remoteRename->setEnabled(m_connected && n == 1);
    m_remoteDelete->setEnabled(m_connected && n > 0);
    m_remoteNewFolder->setEnabled(m_connected);
    m_remoteMenu->popup(at);
}

void SitePanel::setLocalFolder(const QString &folder)
{
    m_localFolder = folder;
    // Rows of the previous folder must not count as selected in the new one. The current index
    // survives clearSelection, which is why localTargetFolder also asks whether it is selected.
    m_localTree->clearSelection();
    m_localTree->setVisible(!folder.isEmpty());
    m_localNote->setVisible(folder.isEmpty());
    // For an empty folder the hidden tree keeps its old root, so other methods test m_localFolder
    // rather than the tree. Otherwise setRootPath makes the model watch the folder and returns the
    // index that becomes the tree's top.
    if (!folder.isEmpty())
        m_localTree->setRootIndex(m_localModel->setRootPath(folder));
}

QString SitePanel::localPathOf(const QModelIndex &index) const
{
    // An invalid index stands for the top, as it does in the drop signals.
    return index.isValid() ? m_localModel->filePath(index) : m_localFolder;
}

QStringList SitePanel::selectedLocalPaths() const
{
    QStringList paths;
    // The hidden tree may still be rooted at an earlier folder, so nothing is read from it.
    if (m_localFolder.isEmpty())
        return paths;
    // Column 0 of each selected row gives one path per entry, where the plain selection would give
    // one index per column.
    for (const QModelIndex &i : m_localTree->selectionModel()->selectedRows(0))
        paths.append(m_localModel->filePath(i));
    return paths;
}

QModelIndexList SitePanel::selectedRemote() const
{
    // The indexes belong to the server model and should not be kept across a refresh; a path from
    // the model's pathOf outlasts it.
    return m_remoteTree->selectionModel()->selectedRows(0);
}

QString SitePanel::localTargetFolder() const
{
    const QModelIndex current = m_localTree->currentIndex();
    // An entry can stay current after it was deselected, and then the top is meant. With
    // "/site/img" selected as a folder the result is "/site/img", with the file "/site/a.html" it
    // is "/site".
    if (!current.isValid() || !m_localTree->selectionModel()->isSelected(current))
        return m_localFolder;
    const QString path = m_localModel->filePath(current);
    return m_localModel->isDir(current) ? path : QFileInfo(path).path();
}

QModelIndex SitePanel::selectedRemoteCurrent() const
{
    const QModelIndex current = m_remoteTree->currentIndex();
    // Current alone is not enough, for the same reason as in localTargetFolder.
    return current.isValid() && m_remoteTree->selectionModel()->isSelected(current) ? current : QModelIndex();
}

void SitePanel::reloadLocal()
{
    if (m_localFolder.isEmpty())
        return;
    // setRootPath does nothing when given the path it already has, so the root is moved away first
    // to make the next call count.
    m_localModel->setRootPath(QString());
    m_localTree->setRootIndex(m_localModel->setRootPath(m_localFolder));
}

void SitePanel::toggleLocalFolder(const QString &path)
{
    const QModelIndex i = m_localModel->index(path);
    m_localTree->setExpanded(i, !m_localTree->isExpanded(i));
}

void SitePanel::toggleRemoteFolder(const QModelIndex &index)
{
    m_remoteTree->setExpanded(index, !m_remoteTree->isExpanded(index));
}

// Works in three steps: note the open folders and the current entry, refresh the model from the
// top, then open and select again whatever still exists.
bool SitePanel::reloadRemote()
{
    RemoteTreeModel *model = m_remoteModel;
    QStringList open;
    // Lists a folder before the folders inside it, for example "/a" and then "/a/b", and goes only
    // into open ones. A folder left open inside a closed one is therefore not remembered.
    // std::function is what lets the lambda call itself.
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (m_remoteTree->isExpanded(i)) {
                open.append(model->pathOf(i));
                collect(i);
            }
        }
    };
    collect(QModelIndex());
    // Kept as a path, like the folders, because an index taken now would not outlast the refresh.
    const QString current = model->pathOf(m_remoteTree->currentIndex());
    QString error;
    // When the top cannot be read, nothing is reopened and the caller learns it from the result.
    if (!model->refresh(QModelIndex(), &error))
        return false;
    for (const QString &path : std::as_const(open)) {
        // A folder that is gone from the server has no index and is skipped.
        const QModelIndex i = model->indexOf(path);
        if (i.isValid()) {
            // Reads the folder's entries now, so that the lookup of a folder inside it, which
            // comes later in the list, can find its row.
            model->fetchMore(i);
            m_remoteTree->expand(i);
        }
    }
    // If the entry has disappeared, no other is chosen in its place.
    if (const QModelIndex i = model->indexOf(current); i.isValid())
        m_remoteTree->setCurrentIndex(i);
    return true;
}

void SitePanel::showRemoteEntry(const QString &folder, const QString &path)
{
    // The folder is opened before the entry is looked up, since expanding lets the view ask the
    // model for rows not fetched yet. A folder without a row of its own is passed over, and the
    // entry is still looked for; if it is not found, the current entry stays.
    const QModelIndex parent = m_remoteModel->indexOf(folder);
    if (parent.isValid())
        m_remoteTree->expand(parent);
    if (const QModelIndex entry = m_remoteModel->indexOf(path); entry.isValid())
        m_remoteTree->setCurrentIndex(entry);
}
