#include "ftp/SitePanel.h"

#include "core/ftp/RemoteTreeModel.h"
#include "ftp/SiteTreeView.h"
#include "shell/Mnemonics.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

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
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("sitePanel"));

    siteBox = new QComboBox(body);
    siteBox->setObjectName(QStringLiteral("cboSitePanelSite"));
    siteBox->setAccessibleName(tr("Site"));
    auto *siteCaption = new QLabel(tr("Site:"), body);
    siteCaption->setBuddy(siteBox);
    refreshButton = new QPushButton(tr("Refresh"), body);
    refreshButton->setObjectName(QStringLiteral("cmdSitePanelRefresh"));
    refreshButton->setAccessibleName(tr("Refresh both trees"));
    refreshButton->setAutoDefault(true);
    m_compareButton = new QPushButton(tr("Compare"), body);
    m_compareButton->setObjectName(QStringLiteral("cmdSitePanelCompare"));
    m_compareButton->setAccessibleName(tr("Compare With Server"));
    m_compareButton->setToolTip(tr("Compare With Server"));
    m_compareButton->setAutoDefault(true);
    connect(m_compareButton, &QPushButton::clicked, this, &SitePanel::compareRequested);
    stateLabel = new QLabel(body);
    stateLabel->setObjectName(QStringLiteral("lblSitePanelState"));
    stateLabel->setWordWrap(true);
    stateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    localModel = new QFileSystemModel(this);
    localModel->setObjectName(QStringLiteral("sitePanelLocalModel"));
    localModel->setReadOnly(true);
    localModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The local tree takes the server's entries (downloads), the server's tree local files.
    localTree = new SiteTreeView(RemoteTreeModel::pathsMimeType(), body);
    localTree->setObjectName(QStringLiteral("treeSiteLocal"));
    localTree->setAccessibleName(tr("Local folder"));
    localTree->setModel(localModel);
    localTree->setSortingEnabled(true);
    localTree->sortByColumn(0, Qt::AscendingOrder);
    localTree->hideColumn(2);   // the type: the name already tells
    localTree->header()->setAccessibleName(tr("Local folder columns"));
    localNote = new QLabel(tr("This site has no local folder. Edit Site in the Upload menu sets one."), body);
    localNote->setObjectName(QStringLiteral("lblSitePanelNoLocal"));
    localNote->setWordWrap(true);

    remoteModel = new RemoteTreeModel(this);
    remoteModel->setObjectName(QStringLiteral("sitePanelRemoteModel"));
    remoteTree = new SiteTreeView(QStringLiteral("text/uri-list"), body);
    remoteTree->setObjectName(QStringLiteral("treeSiteRemote"));
    remoteTree->setAccessibleName(tr("Server folders"));
    remoteTree->setModel(remoteModel);
    remoteTree->header()->setAccessibleName(tr("Server folder columns"));
    for (SiteTreeView *tree : {localTree, remoteTree}) {
        // The name takes the room a narrow panel has; size and date as wide as they need.
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        tree->setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    localCaption = new QLabel(tr("Local folder"), body);
    localCaption->setBuddy(localTree);
    remoteCaption = new QLabel(tr("Server"), body);
    remoteCaption->setBuddy(remoteTree);

    auto *top = new QHBoxLayout;
    top->addWidget(siteCaption);
    top->addWidget(siteBox, 1);
    top->addWidget(refreshButton);
    top->addWidget(m_compareButton);
    auto *splitter = new QSplitter(Qt::Vertical, body);
    splitter->setObjectName(QStringLiteral("sitePanelSplitter"));
    splitter->setChildrenCollapsible(false);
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
    pane(localCaption, localTree)->addWidget(localNote);
    pane(remoteCaption, remoteTree);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(stateLabel);
    layout->addWidget(splitter, 1);
    setWidget(body);
    // The chooser, Refresh, Compare, the local tree, the server's tree.
    setTabOrder(siteBox, refreshButton);
    setTabOrder(refreshButton, m_compareButton);
    setTabOrder(m_compareButton, localTree);
    setTabOrder(localTree, remoteTree);

    localMenu = popup(this, "mnuSiteLocal", tr("Local folder commands"));
    localOpen = item(localMenu, "mnuSiteLocalOpen", tr("Open"));
    localUpload = item(localMenu, "mnuSiteLocalUpload", tr("Upload"));
    localMenu->addSeparator();
    localNewFolder = item(localMenu, "mnuSiteLocalNewFolder", tr("New Folder"));
    localRename = item(localMenu, "mnuSiteLocalRename", tr("Rename"));
    localDelete = item(localMenu, "mnuSiteLocalDelete", tr("Delete"));
    localMenu->addSeparator();
    localRefresh = item(localMenu, "mnuSiteLocalRefresh", tr("Refresh"));

    remoteMenu = popup(this, "mnuSiteRemote", tr("Server commands"));
    remoteOpen = item(remoteMenu, "mnuSiteRemoteOpen", tr("Open"));
    remoteDownload = item(remoteMenu, "mnuSiteRemoteDownload", tr("Download"));
    remoteMenu->addSeparator();
    remoteNewFolder = item(remoteMenu, "mnuSiteRemoteNewFolder", tr("New Folder"));
    remoteRename = item(remoteMenu, "mnuSiteRemoteRename", tr("Rename"));
    remoteDelete = item(remoteMenu, "mnuSiteRemoteDelete", tr("Delete"));
    remoteMenu->addSeparator();
    remoteRefresh = item(remoteMenu, "mnuSiteRemoteRefresh", tr("Refresh"));
    const Mnemonics::Preferred letters = {
        {QStringLiteral("mnuSiteLocalOpen"), QLatin1Char('O')},       {QStringLiteral("mnuSiteLocalUpload"), QLatin1Char('U')},
        {QStringLiteral("mnuSiteLocalNewFolder"), QLatin1Char('N')},  {QStringLiteral("mnuSiteLocalRename"), QLatin1Char('R')},
        {QStringLiteral("mnuSiteLocalDelete"), QLatin1Char('D')},     {QStringLiteral("mnuSiteLocalRefresh"), QLatin1Char('F')},
        {QStringLiteral("mnuSiteRemoteOpen"), QLatin1Char('O')},      {QStringLiteral("mnuSiteRemoteDownload"), QLatin1Char('W')},
        {QStringLiteral("mnuSiteRemoteNewFolder"), QLatin1Char('N')}, {QStringLiteral("mnuSiteRemoteRename"), QLatin1Char('R')},
        {QStringLiteral("mnuSiteRemoteDelete"), QLatin1Char('D')},    {QStringLiteral("mnuSiteRemoteRefresh"), QLatin1Char('F')},
    };
    Mnemonics::assign(*localMenu, letters);
    Mnemonics::assign(*remoteMenu, letters);
    setLocalFolder(QString());
}

void SitePanel::setLocalFolder(const QString &folder)
{
    m_localFolder = folder;
    localTree->clearSelection();
    localTree->setVisible(!folder.isEmpty());
    localNote->setVisible(folder.isEmpty());
    if (!folder.isEmpty())
        localTree->setRootIndex(localModel->setRootPath(folder));
}

QString SitePanel::localPathOf(const QModelIndex &index) const
{
    return index.isValid() ? localModel->filePath(index) : m_localFolder;
}

QStringList SitePanel::selectedLocalPaths() const
{
    QStringList paths;
    if (m_localFolder.isEmpty())
        return paths;
    for (const QModelIndex &i : localTree->selectionModel()->selectedRows(0))
        paths.append(localModel->filePath(i));
    return paths;
}

QModelIndexList SitePanel::selectedRemote() const
{
    return remoteTree->selectionModel()->selectedRows(0);
}

QString SitePanel::localTargetFolder() const
{
    const QModelIndex current = localTree->currentIndex();
    if (!current.isValid() || !localTree->selectionModel()->isSelected(current))
        return m_localFolder;
    const QString path = localModel->filePath(current);
    return localModel->isDir(current) ? path : QFileInfo(path).path();
}
