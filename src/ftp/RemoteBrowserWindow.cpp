/*
 * Shows one site's remote folder in a window of its own and holds the FTP connection behind it.
 * load() picks the site and logs in with a stored password, without one over SFTP, or with one
 * typed into the path field; a successful login goes on to listRemote(), which fills the list.
 * Changing folders moves the server's current folder and lists again, while file commands leave as
 * signals. Several steps let events run, so the window can be closed midway: closeEvent() sets
 * m_closed, and the code still running checks it before going on.
 */
#include "ftp/RemoteBrowserWindow.h"

#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "shell/Mnemonics.h"
#include "shell/Workspace.h"
#include "core/ftp/FtpListing.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "ftp/WindowPlacement.h"
#include "ftp/ConnectionStatusWindow.h"
#include "ftp/RemoteListColumns.h"

#include <QHeaderView>

#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QLocale>
#include <QProgressDialog>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

QString notConnectedText()
{
    return QCoreApplication::translate("RemoteBrowserWindow", "NOT CONNECTED");
}
// Serves both as the prompt put into the path field and as the text the field is compared with, so
// updatePasswordEcho() and enterPassword() can tell the untouched prompt from typed input.
QString enterPasswordText()
{
    return QCoreApplication::translate("RemoteBrowserWindow", "ENTER PASSWORD HERE");
}
QString noteTitle()
{
    return QCoreApplication::translate("RemoteBrowserWindow", "Pelmora Note:");
}

// The busy pointer over the browser for as long as it lives, restored on every way out.
class BusyPointer
{
public:
    explicit BusyPointer(QWidget &window) : m_window(window) { setWindowBusy(m_window, true); }
    ~BusyPointer() { release(); }
    // Called early where a message box follows, so the box does not come up under a busy pointer.
    // m_on makes the destructor's later call do nothing.
    void release()
    {
        if (m_on) {
            setWindowBusy(m_window, false);
            m_on = false;
        }
    }
    // A copy would clear the busy state a second time, and possibly too early, when it went out of
    // scope.
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    QWidget &m_window;
    bool m_on = true;
};

} // namespace

// DropOnly lets files be dropped here but starts no drag from the list. Single selection is what
// lets selectedEntry() take the first selected item as the only one.
RemoteFileList::RemoteFileList(QWidget *parent)
    : QListWidget(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

namespace {

// An upload copies: a source told Move would delete the files just sent.
void offerCopy(QDropEvent *e)
{
    // The test is on what the source allows: one that offers Move alone is turned down, since Copy
    // is the only action ever set here.
    if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

// One local file among the URLs is enough for true; web addresses beside it do not change the
// answer. Missing data counts as holding none.
bool holdsLocalFiles(const QMimeData *data)
{
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                return true;
    return false;
}

} // namespace

// Entering and moving look at the offered actions alone. What the data holds is judged in
// dropEvent(), so that a drop of something else can still be reported.
void RemoteFileList::dragEnterEvent(QDragEnterEvent *e)
{
    offerCopy(e);
}

void RemoteFileList::dragMoveEvent(QDragMoveEvent *e)
{
    offerCopy(e);
}

void RemoteFileList::dropEvent(QDropEvent *e)
{
    // Only files are uploaded; anything else is reported and left with its source.
    const bool files = holdsLocalFiles(e->mimeData());
    // Sent whatever was dropped, because the receiver does the reporting. Whether files were among
    // it was settled before the signal, so the answer given to the source does not depend on what
    // the receivers do meanwhile.
    emit dropped(e->mimeData());
    if (files) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void RemoteFileList::mouseReleaseEvent(QMouseEvent *e)
{
    // The list finishes its own handling of the release first; showPopup() then reads the
    // selection as it stands.
    QListWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton)
        emit popupRequested(e->globalPosition().toPoint());
}

void RemoteFileList::keyPressEvent(QKeyEvent *e)
{
    // The Menu key, and Shift+F10 where a keyboard has none.
    if ((e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)
        || (e->key() == Qt::Key_Menu && e->modifiers() == Qt::NoModifier)) {
        // Both keys go through the same code as a keyboard request from the system. The empty
        // positions do not matter, as contextMenuEvent() works out the place from the current
        // item.
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(), QPoint(), e->modifiers());
        contextMenuEvent(&menuEvent);
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void RemoteFileList::contextMenuEvent(QContextMenuEvent *e)
{
    // The mouse's pop-up comes with the button's release; this serves the keyboard.
    if (e->reason() == QContextMenuEvent::Keyboard) {
        // The pop-up is for the entry the keyboard is on.
        if (currentItem() && !currentItem()->isSelected())
            currentItem()->setSelected(true);
        // With no current item, or one without a visible rectangle, the pop-up request falls back
        // to a point 8 pixels in from the list's top left corner. The rectangle is in viewport
        // coordinates, hence the viewport's mapToGlobal().
        QRect r = visualItemRect(currentItem());
        emit popupRequested(viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(8, 8)));
    }
    e->accept();
}

RemoteBrowserWindow::RemoteBrowserWindow(Workspace &workspace, ConnectionStatusWindow *status)
    : QWidget(&workspace.window(), Qt::Window)
    , m_workspace(workspace)
    , m_status(status)
    , m_trust(workspace.prompter())
    , m_progress(workspace.services().transfers, this)
{
    setObjectName(QStringLiteral("frmUpload"));
    // An accepted close leads to a deferred delete, so functions still on the stack at that moment
    // can read m_closed and leave.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Pelmora FTP -  -  -   -    -  "));

    m_pathField = new QLineEdit(notConnectedText(), this);
    m_pathField->setObjectName(QStringLiteral("txtCurDir"));
    m_pathField->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    m_fileList = new RemoteFileList(this);
    m_fileList->setObjectName(QStringLiteral("lstRemoteFiles"));
    m_fileList->setUniformItemSizes(true); // one line each: a long listing lays out at once
    m_columns = new RemoteListColumns(*m_fileList, this);
    m_columns->setObjectName(QStringLiteral("remoteColumns"));

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Enter presses the button that has the focus, as Space does.
        b->setAutoDefault(true);
        return b;
    };
    m_passwordButton = button("cmdPassword", QStringLiteral("Enter Password"));
    m_upButton = button("cmdUpDir", tr("Move Up a Directory"));
    m_makeFolderButton = button("cmdMakeDir", tr("Create a New Directory"));
    m_uploadButton = button("cmdUp", QStringLiteral("Upload Current Document"));
    m_refreshButton = button("cmdRefresh", QStringLiteral("Refresh"));
    m_closeConnectionButton = button("cmdShut", QStringLiteral("Close Connection"));
    m_editButton = button("cmdEdit", tr("Edit"));
    // Enabled by askPassword() for as long as a password is awaited. The Up button waits for a
    // listing of a folder other than the login folder.
    m_passwordButton->setEnabled(false);
    m_upButton->setEnabled(false);

    m_transferGroup = new QGroupBox(tr("Transfer Mode"), this);
    m_transferGroup->setObjectName(QStringLiteral("lbl1"));
    m_transferTypes = new QButtonGroup(this);
    m_transferTypes->setObjectName(QStringLiteral("upType"));
    auto *modes = new QVBoxLayout(m_transferGroup);
    const QString captions[3] = {tr("Auto"), tr("Ascii"), tr("Binary")};
    // The index becomes the button's id, which transferMode() returns: 0 for Auto, 1 for Ascii, 2
    // for Binary.
    for (int i = 0; i < 3; ++i) {
        m_transferTypeOptions[i] = new QRadioButton(captions[i], m_transferGroup);
        m_transferTypeOptions[i]->setObjectName(QStringLiteral("upType_%1").arg(i));
        m_transferTypes->addButton(m_transferTypeOptions[i], i);
        modes->addWidget(m_transferTypeOptions[i]);
    }

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {m_passwordButton, m_upButton, m_makeFolderButton, m_uploadButton, m_refreshButton, m_editButton})
        side->addWidget(b);
    side->addWidget(m_transferGroup);
    side->addStretch();
    side->addWidget(m_closeConnectionButton);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_pathField, 0, 0, 1, 2);
    auto *listColumn = new QVBoxLayout;
    listColumn->setSpacing(0);
    listColumn->addWidget(m_columns->header());
    listColumn->addWidget(m_fileList);
    grid->addLayout(listColumn, 1, 0);
    grid->addLayout(side, 1, 1);
    // Tab follows the layout: the path, the list, the buttons down the side, the mode, Close.
    QWidget *order[] = {m_pathField, m_fileList, m_passwordButton, m_upButton, m_makeFolderButton, m_uploadButton,
                        m_refreshButton, m_transferTypeOptions[0], m_transferTypeOptions[1], m_transferTypeOptions[2],
                        m_closeConnectionButton};
    for (int i = 1; i < int(std::size(order)); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Settled now, so the size used to place the window is the size it shows with.
    grid->activate();
    resize(QSize(560, 380).expandedTo(minimumSizeHint()));

    m_fileMenu = new QMenu(this);
    m_fileMenu->setObjectName(QStringLiteral("mnuRC"));
    m_fileMenu->setTitle(tr("File commands"));
    m_fileMenu->setAccessibleName(m_fileMenu->title());
    // An empty caption makes a separator, here at 1 and 4. The positions are used again in the
    // object names, the mnemonics and the connections below, so a new entry in the middle would
    // shift the commands.
    const QString rc[6] = {tr("Check File Size"), QString(), tr("Download"),
                           tr("Rename File"), QString(), tr("Delete File")};
    for (int i = 0; i < 6; ++i) {
        m_fileMenuActions[i] = rc[i].isEmpty() ? m_fileMenu->addSeparator() : m_fileMenu->addAction(rc[i]);
        m_fileMenuActions[i]->setObjectName(QStringLiteral("mnuRClist_%1").arg(i));
    }
    // After the fixed entries, so their positions stay.
    m_fileMenu->addSeparator();
    m_editAction = m_fileMenu->addAction(tr("Edit"));
    m_editAction->setObjectName(QStringLiteral("mnuRClistEdit"));
    m_folderMenu = new QMenu(this);
    m_folderMenu->setObjectName(QStringLiteral("mnuDir"));
    m_folderMenu->setTitle(tr("Directory commands"));
    m_folderMenu->setAccessibleName(m_folderMenu->title());
    m_deleteFolderAction = m_folderMenu->addAction(tr("Delete Directory"));
    m_deleteFolderAction->setObjectName(QStringLiteral("mnuDirDelete"));
    for (QMenu *m : {m_fileMenu, m_folderMenu}) {
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                a->setProperty("accessibleName", a->text());
        // Each command also takes its letter while the pop-up is open.
        Mnemonics::assign(*m, {{QStringLiteral("mnuRClist_0"), QLatin1Char('C')}, {QStringLiteral("mnuRClist_2"), QLatin1Char('D')},
                               {QStringLiteral("mnuRClist_3"), QLatin1Char('R')}, {QStringLiteral("mnuRClist_5"), QLatin1Char('E')},
                               {QStringLiteral("mnuDirDelete"), QLatin1Char('D')}});
    }

    connect(m_passwordButton, &QPushButton::clicked, this, &RemoteBrowserWindow::enterPassword);
    // Return in the path field acts only while the password button is enabled, that is between
    // askPassword() and an accepted entry. At other times the field just shows a path or a state.
    connect(m_pathField, &QLineEdit::returnPressed, this, [this] {
        if (m_passwordButton->isEnabled())
            enterPassword();
    });
    // Every change of the text, typed or set by setPathText(), decides the echo mode anew. Code
    // that changes m_waitingForPassword must therefore do so before it sets the text.
    connect(m_pathField, &QLineEdit::textChanged, this, &RemoteBrowserWindow::updatePasswordEcho);
    connect(m_upButton, &QPushButton::clicked, this, &RemoteBrowserWindow::goUp);
    connect(m_refreshButton, &QPushButton::clicked, this, &RemoteBrowserWindow::refresh);
    connect(m_closeConnectionButton, &QPushButton::clicked, this, &RemoteBrowserWindow::closeBrowser);
    connect(m_fileList, &QListWidget::itemActivated, this, &RemoteBrowserWindow::openEntry);
    connect(m_fileList, &RemoteFileList::popupRequested, this, &RemoteBrowserWindow::showPopup);
    // Shared by the button and the menu entry. Folders, which end in a slash, are left out, and so
    // is any request made without a selection or a connection.
    const auto requestEdit = [this] {
        const QString entry = selectedEntry();
        if (!entry.isEmpty() && !entry.endsWith(QLatin1Char('/')) && !notConnected())
            emit editRequested(entry);
    };
    connect(m_editButton, &QPushButton::clicked, this, requestEdit);
    connect(m_editAction, &QAction::triggered, this, requestEdit);
    connect(m_fileMenuActions[0], &QAction::triggered, this, &RemoteBrowserWindow::checkFileSizeRequested);
    connect(m_fileMenuActions[2], &QAction::triggered, this, &RemoteBrowserWindow::downloadRequested);
    connect(m_fileMenuActions[3], &QAction::triggered, this, &RemoteBrowserWindow::renameFileRequested);
    connect(m_fileMenuActions[5], &QAction::triggered, this, &RemoteBrowserWindow::deleteFileRequested);
    connect(m_deleteFolderAction, &QAction::triggered, this, &RemoteBrowserWindow::deleteFolderRequested);
    connect(m_makeFolderButton, &QPushButton::clicked, this, &RemoteBrowserWindow::makeFolderRequested);
    connect(m_uploadButton, &QPushButton::clicked, this, &RemoteBrowserWindow::uploadRequested);
    connect(m_fileList, &RemoteFileList::dropped, this, &RemoteBrowserWindow::filesDropped);

    // Window creation.
    m_key = scrambleKey(m_workspace.settings());
    // The client gets plain pointers to members of this window, so they must not be used once
    // those members are gone; the destructor takes the progress reporter off again.
    m_client.setProgress(&m_progress);
    m_client.setHostTrust(&m_trust);
}

RemoteBrowserWindow::~RemoteBrowserWindow()
{
    // Detached before the members are destroyed, so that whatever the client does while it is torn
    // down no longer reports to m_progress.
    m_client.setProgress(nullptr);
    m_sitePassword.fill(QChar(0));
}

bool RemoteBrowserWindow::notConnected() const
{
    return !m_client.isConnected();
}

// Tells how load() went, not the present state: the flag is set when load() has to ask for a
// password, and entering one does not clear it.
bool RemoteBrowserWindow::noInfoNeeded() const
{
    return !m_needPassword;
}

void RemoteBrowserWindow::setPathText(const QString &text)
{
    m_pathField->setText(text);
}

// While a password is awaited, what is typed shows as "*"; the prompt itself stays readable.
void RemoteBrowserWindow::updatePasswordEcho()
{
    const bool mask = m_waitingForPassword && m_pathField->text() != enterPasswordText();
    m_pathField->setEchoMode(mask ? QLineEdit::Password : QLineEdit::Normal);
}

// Ends in one of three ways: a message when the site has no address, a shown window waiting for
// enterPassword(), or a finished login with the window placed beside the program's. The status
// window may be null, so each use of it is tested.
void RemoteBrowserWindow::load(int site)
{
    m_currentDir.clear();
    m_transferTypeOptions[0]->setChecked(true);
    m_site = site;
    const SiteList::UploadSite s = m_workspace.sites().site(m_site);
    m_siteUrl = s.url;
    if (m_siteUrl.isEmpty()) {
        if (m_status)
            m_status->shut();
        m_workspace.prompter().message(tr("NO SITES LISTED"),
                           tr("Must enter NEW FTP info before you can upload files."));
        return;
    }
    m_siteUser = s.user;
    m_details = s.details;
    // Sites on one host differ by user and port: the title names which one this is.
    setWindowTitle(tr("Pelmora FTP - ") + SiteAddress::shown(m_siteUrl, m_siteUser, m_details.protocol, m_details.port));
    // An empty password means that none is stored. That alone leads to the attempt without a
    // password over SFTP, and to the prompt if the attempt fails or the protocol is another one.
    m_sitePassword = m_workspace.sites().hasStoredPassword(m_site) ? m_workspace.sites().storedPasswordOf(m_site, m_key) : QString();
    // An SFTP site may need no password at all (the SSH agent or a key file).
    const bool keyLogin = m_sitePassword.isEmpty() && m_details.protocol == RemoteProtocol::Sftp && logInByKey();
    if (m_sitePassword.isEmpty() && !keyLogin) {
        m_needPassword = true;
        // The browser takes over the status window's place, so the position is read before that
        // window is shut.
        if (m_status)
            move(m_status->pos());
        if (m_status)
            m_status->shut();
        show();
        m_uploadButton->setEnabled(false);
        letWindowsPaint();
        askPassword();
        return;
    }
    // A successful logInByKey() has already connected and listed the folder; connecting again
    // would only repeat both.
    if (!keyLogin)
        connectSite();
    // connectSite() closes the browser when it gets no handle, and the user can close it while
    // events run. The steps below would then act on a closed window.
    if (m_closed)
        return;
    // The folder the login led to becomes the top for goUp() and decides in listRemote() whether
    // there is a way up.
    m_homeDir = m_currentDir;
    if (notConnected()) {
        dropConnection();
        return;
    }
    if (m_status)
        m_status->shut();
    letWindowsPaint();
    setKeptOnTop(*this, true);
    placeAtTopRightOf(*this, m_workspace.window());
    // The listing ran before m_homeDir was set to this folder and may have switched the button on,
    // though the browser is at its top.
    m_upButton->setEnabled(false);
    letWindowsPaint();
    emit loggedIn(m_site);
}

// Has to run before connect(), as both login paths do. The key file is set to nothing for
// protocols other than SFTP, so a value from an earlier login does not stay on the client.
void RemoteBrowserWindow::configureClient()
{
    m_client.setProtocol(m_details.protocol);
    m_client.setPort(m_details.port);
    m_client.setPassive(m_details.passive);
    m_client.setStartFolder(m_details.startFolder);
    m_client.setKeyFile(m_details.protocol == RemoteProtocol::Sftp ? m_details.keyFile : QString());
}

// Tries the login with an empty password. On failure the client is closed again, so connectSite()
// starts from a fresh open() once the password is there; on success the folder is already listed
// and the buttons are on.
bool RemoteBrowserWindow::logInByKey()
{
    BusyPointer busy(*this);
    if (!m_client.open())
        return false;
    m_progress.setLabel(tr("Connecting to ") + m_siteUrl);
    configureClient();
    if (!m_client.connect(m_siteUrl, m_siteUser, QString())) {
        // Not a failure yet: the password comes next.
        qCWarning(lcFtp) << "logging in to" << m_siteUrl << "without a password failed:" << m_client.lastError();
        m_client.close();
        return false;
    }
    listRemote();
    m_makeFolderButton->setEnabled(true);
    m_uploadButton->setEnabled(true);
    return true;
}

// The failures end differently: without a dial-up connection or a client handle the browser
// closes, while a refused or cancelled login keeps the window open and marks it as having no
// active site. The folder and upload buttons come on only after a connection.
void RemoteBrowserWindow::connectSite()
{
    BusyPointer busy(*this);
    const QString notConnectedTitle = notConnectedText();
    if (!FtpClient::autodial()) {
        busy.release();
        m_workspace.prompter().message(notConnectedTitle,
                           tr("Could not connect to the internet through AutoDial.\r\n"
                                          "Connect to Internet before attempting to use FTP."),
                           MsgButtons::Ok, MsgIcon::Information);
        if (m_status)
            m_status->shut();
        closeBrowser();
        return;
    }
    if (!m_client.open()) {
        if (m_status)
            m_status->shut();
        busy.release();
        m_workspace.prompter().message(notConnectedTitle, tr("Cannot obtain internet handle..."), MsgButtons::Ok,
                           MsgIcon::Information);
        closeBrowser();
        return;
    }
    m_progress.setLabel(tr("Connecting to ") + m_siteUrl);
    configureClient();
    if (!m_client.connect(m_siteUrl, m_siteUser, m_sitePassword)) {
        if (m_status)
            m_status->shut();
        m_client.close();
        busy.release();
        const QString reason = m_client.lastError();
        qCWarning(lcFtp) << "connecting to" << m_siteUrl << "failed:" << reason;
        // A cancel the user asked for is no failure to tell them about.
        if (!m_client.lastCancelled())
            m_workspace.prompter().message(notConnectedTitle, tr("Cannot connect to FTP site..."), MsgButtons::Ok,
                                           MsgIcon::Information, false, reason);
        dropConnection();
        return;
    }
    listRemote();
    m_makeFolderButton->setEnabled(true);
    m_uploadButton->setEnabled(true);
}

void RemoteBrowserWindow::askPassword()
{
    m_pathField->setReadOnly(false);
    m_passwordButton->setEnabled(true);
    m_makeFolderButton->setEnabled(false);
    // Set before the prompt goes into the field, because the text change runs
    // updatePasswordEcho(), which reads this flag.
    m_waitingForPassword = true;
    setPathText(enterPasswordText());
    // The window must take the keyboard, or the password would be typed into the page.
    activateWindow();
    m_pathField->setFocus();
    // With the whole prompt selected, the first key typed replaces it, so it does not end up as
    // part of the password.
    m_pathField->selectAll();
}

void RemoteBrowserWindow::enterPassword()
{
    const QString typed = m_pathField->text();
    // The untouched prompt counts as no entry. The field stays editable and the button enabled, so
    // the user can simply try again.
    if (typed.isEmpty() || typed == enterPasswordText()) {
        m_workspace.prompter().message(tr("NO PASSWORD GIVEN"), tr("Must enter PASSWORD to use FTP."));
        m_pathField->setFocus();
        return;
    }
    m_sitePassword = typed;
    // Cleared before the next text is set; otherwise the "Connecting to" line would be shown as
    // asterisks.
    m_waitingForPassword = false;
    setPathText(tr("Connecting to ") + m_siteUrl);
    m_passwordButton->setEnabled(false);
    letWindowsPaint();
    m_pathField->setReadOnly(true);
    connectSite();
}

QString RemoteBrowserWindow::readCurrentDir()
{
    return m_client.currentDirectory();
}

// Asks the server for its current folder, reads the entries, settles which are folders and only
// then fills the list. The list is emptied first, so a failed listing leaves no entries of the
// previous folder beside the new path.
void RemoteBrowserWindow::listRemote()
{
    setPathText(QStringLiteral("Listing Files..."));
    BusyPointer busy(*this);
    letWindowsPaint();
    m_fileList->clear();
    letWindowsPaint();
    m_currentDir = readCurrentDir();
    m_progress.setLabel(QStringLiteral("Listing Files..."));
    const auto found = m_client.find(QStringLiteral("*"));
    // No result means the listing failed, which is not the same as an empty folder. The path is
    // still shown, so the user sees where the connection stands.
    if (!found) {
        qCWarning(lcFtp) << "listing" << m_currentDir << "failed:" << m_client.lastError();
        setPathText(m_currentDir);
        return;
    }
    QList<ListedEntry> entries;
    for (const FtpFindData &e : *found) {
        // A name that could not stand for one entry here is never shown or used.
        if (!FtpListing::isSafeName(e.name))
            continue;
        // The trailing slash is how the rest of the window knows a folder: "docs" is listed as
        // "docs/". Entries whose kind is still open go in without it and may get it in
        // withFolderMarks().
        entries.append({e.attributes == 16 ? e.name + QLatin1Char('/') : e.name, e.knownFile, e.size, e.modified});
    }
    // The lines come back in the order of the entries and in the same number, which lets the loop
    // below pair text, size and date by one index. The checks may let events run, hence the test
    // for a closed window.
    const QStringList lines = withFolderMarks(entries);
    if (m_closed)
        return;
    // Filled in slices: a long listing leaves the window painting meanwhile.
    constexpr qsizetype kSlice = 5000;
    // With 12,000 lines the slices cover 0 to 4999, 5000 to 9999 and 10,000 to 11,999, with a
    // repaint after each. m_closed is looked at again before every slice, as the repaint may have
    // let a close through.
    for (qsizetype i = 0; i < lines.size() && !m_closed; i += kSlice) {
        for (qsizetype j = i; j < qMin(lines.size(), i + kSlice); ++j) {
            auto *item = new QListWidgetItem(lines.at(j));
            item->setData(RemoteListColumns::sizeRole, entries.at(j).size);
            item->setData(RemoteListColumns::modifiedRole, entries.at(j).modified);
            m_fileList->addItem(item);
        }
        letWindowsPaint();
    }
    if (m_closed)
        return;
    // The server's order, or the one a click on a heading chose.
    m_columns->apply();
    // Only switches the button on; switching it off is left to load() and goUp().
    if (m_homeDir != m_currentDir)
        m_upButton->setEnabled(true);
    busy.release();
    setPathText(m_currentDir);
    if (m_client.lastListingCut())
        m_workspace.prompter().message(noteTitle(),
                                       tr("This folder holds more entries than can be listed: only the first "
                                          "%1 lines of its listing are shown.")
                                           .arg(QLocale().toString(FtpClient::kMaxListingLines)));
}

QStringList RemoteBrowserWindow::withFolderMarks(const QList<ListedEntry> &entries)
{
    // An entry whose kind the listing did not tell is tried as a folder, one question each,
    // on helper connections beside this one, a few at a time; what they cannot decide is
    // tried here. Past half a second one progress with Cancel covers all the tries, and
    // after Cancel the rest stay as listed.
    QStringList lines;
    // Runs in step with paths: unknownAt[k] is the line that paths[k] belongs to. If the first and
    // third of three entries are open, it holds 0 and 2, and a folder found at k = 1 marks
    // lines[2].
    QList<qsizetype> unknownAt;
    QStringList paths;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ListedEntry &e = entries.at(i);
        lines.append(e.name);
        if (!e.name.endsWith(QLatin1Char('/')) && !e.knownFile) {
            unknownAt.append(i);
            paths.append(FtpClient::joinPath(m_currentDir, e.name));
        }
    }
    if (unknownAt.isEmpty())
        return lines;
    QElapsedTimer clock;
    clock.start();
    // The tries report to this one progress only: each call's own would take the input
    // that belongs to its Cancel.
    FtpProgressScope quiet(m_client, nullptr);
    std::unique_ptr<QProgressDialog> progress;
    // Shows how far the tries are; false once Cancel was pressed or the window closed.
    const auto goOn = [&](int done) {
        if (!progress && clock.elapsed() >= m_workspace.services().transfers.panelDelay()) {
            progress = std::make_unique<QProgressDialog>(tr("Checking folders..."), tr("Cancel"), 0, int(paths.size()), this);
            progress->setWindowTitle(tr("Pelmora FTP"));
            // Events are processed while the tries run. Being modal keeps clicks away from the
            // browser, where they could start another command on the connection in use.
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->show();
        }
        if (progress) {
            progress->setValue(done);
            QCoreApplication::processEvents();
            return !progress->wasCanceled() && !m_closed;
        }
        return !m_closed;
    };
    // All start undecided, so a batch below the helper threshold goes straight to the loop that
    // asks over this window's own connection.
    QList<FolderProbe::Result> results(paths.size(), FolderProbe::Undecided);
    bool cancelled = false;
    if (paths.size() >= kHelperThreshold) {
        FolderProbe probe(helperLogin(), paths, kFolderHelpers);
        probe.start();
        // A cancel does not leave the loop: it is passed to the helpers once, and the results are
        // read only after the probe says it has finished. The short sleep keeps the waiting from
        // taking a whole processor core.
        while (!probe.finished()) {
            if (!cancelled && !goOn(probe.done())) {
                probe.cancel();
                cancelled = true;
            }
            QThread::msleep(5);
        }
        results = probe.results();
    }
    // Counts what the helpers settled, so the progress carries on from there: with 33 of 40 paths
    // decided, the loop below starts at 33.
    int done = 0;
    for (const FolderProbe::Result r : results)
        done += r != FolderProbe::Undecided;
    for (qsizetype k = 0; k < paths.size() && !cancelled; ++k) {
        if (results.at(k) != FolderProbe::Undecided)
            continue;
        if (!goOn(done)) {
            cancelled = true;
            break;
        }
        // There is no undecided answer here: whatever isDirectory() does not confirm stays listed
        // as a file.
        results[k] = m_client.isDirectory(paths.at(k)) ? FolderProbe::Folder : FolderProbe::NotFolder;
        ++done;
    }
    // Runs after a cancel as well, so folders found up to then keep their mark.
    for (qsizetype k = 0; k < paths.size(); ++k) {
        if (results.at(k) == FolderProbe::Folder)
            lines[unknownAt.at(k)] += QLatin1Char('/');
    }
    return lines;
}

FolderProbe::Connect RemoteBrowserWindow::helperLogin() const
{
    // Copies: the helpers run on threads of their own and ask nobody anything (a server
    // that would need a question is left to this window's connection).
    const SiteList::SiteDetails details = m_details;
    const QString url = m_siteUrl;
    const QString user = m_siteUser;
    const QString password = m_sitePassword;
    // No start folder is set, since the paths to try are already joined to m_currentDir. The
    // window itself is not captured, so the function uses nothing that the user interface thread
    // may change.
    return [details, url, user, password](FtpClient &client) {
        client.setProtocol(details.protocol);
        client.setPort(details.port);
        client.setPassive(details.passive);
        client.setKeyFile(details.protocol == RemoteProtocol::Sftp ? details.keyFile : QString());
        return client.connect(url, user, password);
    };
}

void RemoteBrowserWindow::openEntry()
{
    // A name with a dot is taken for a file and not opened, so activating "index.html" does
    // nothing while "docs/" is sent to the server as it is shown.
    const QString text = selectedEntry();
    if (text.isEmpty() || text.contains(QLatin1Char('.')))
        return;
    setPathText(QStringLiteral("PROCESSING REQUEST..."));
    // The list is read again whatever the change gave; a refused change shows the same folder.
    if (!m_client.setCurrentDirectory(text))
        qCWarning(lcFtp) << "changing to" << text << "failed:" << m_client.lastError();
    listRemote();
}

// Works out the parent from the lengths of the two paths, taking the login folder as the start of
// the current one. At the login folder itself there is nothing to do.
void RemoteBrowserWindow::goUp()
{
    if (m_homeDir == m_currentDir)
        return;
    m_upButton->setEnabled(false);
    const qsizetype restLength = m_currentDir.size() - m_homeDir.size();
    if (restLength < 0) {
        // The server put us above the login folder: there is no way up from here.
        qCWarning(lcFtp) << "current folder" << m_currentDir << "lies above the login folder" << m_homeDir;
        m_workspace.prompter().message(noteTitle(), tr("Cannot find it!"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    const QString rest = m_currentDir.right(restLength);
    // From "/www/a/b" with login folder "/www" the rest is "/a/b" and the last part "b", so 8 - 2
    // = 6 characters remain: "/www/a".
    if (rest.contains(QLatin1Char('/'))) {
        const QString last = rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
        const QString parent = m_currentDir.left(m_currentDir.size() - (last.size() + 1));
        if (m_client.setCurrentDirectory(parent))
            listRemote();
    } else {
        // With login folder "/" and current folder "/pub" the rest is "pub", without a slash: the
        // parent is the login folder, and it is reached by logging in again.
        connectSite();
    }
}

void RemoteBrowserWindow::refresh()
{
    listRemote();
}

// Carries the password as this window holds it, so one typed by hand is included even if the site
// list stores none.
SiteLogin RemoteBrowserWindow::siteLogin() const
{
    return SiteLogin{m_siteUrl, m_siteUser, m_sitePassword, m_details};
}

QString RemoteBrowserWindow::selectedEntry() const
{
    const QList<QListWidgetItem *> sel = m_fileList->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

QString RemoteBrowserWindow::entryPath(const QString &entry) const
{
    return m_currentDir + QLatin1Char('/') + entry;
}

// Gives -1 while no button is checked, which is the case until load() selects Auto.
int RemoteBrowserWindow::transferMode() const
{
    return m_transferTypes->checkedId();
}

// The slash is tested before the dot, so a folder named "v1.2/" gets the folder menu and not the
// file menu. A name with neither, such as "readme", has no pop-up.
QMenu *RemoteBrowserWindow::popupForSelection() const
{
    const QString text = selectedEntry();
    if (text.isEmpty())
        return nullptr;
    if (text.endsWith(QLatin1Char('/')))
        return m_folderMenu;
    if (text.contains(QLatin1Char('.')))
        return m_fileMenu;
    return nullptr;
}

void RemoteBrowserWindow::showPopup(const QPoint &globalPos)
{
    // The window system may follow the Menu key with a pop-up request of its own.
    if (QMenu *menu = popupForSelection(); menu && !menu->isVisible())
        menu->popup(globalPos);
}

// Ends the connection but keeps the window, unlike closeBrowser(). The list is emptied, so no
// entry is left to start a command on.
void RemoteBrowserWindow::dropConnection()
{
    m_client.close();
    setPathText(QStringLiteral("NO SITE ACTIVE"));
    m_fileList->clear();
}

void RemoteBrowserWindow::closeBrowser()
{
    // A call that arrives after the close, for instance from code that was still running, must not
    // go through closeEvent() again and emit browserClosed() twice.
    if (m_closed)
        return;
    close();
}

void RemoteBrowserWindow::closeEvent(QCloseEvent *e)
{
    // A call on the client is still running further up the stack; closing now would take the
    // connection away beneath it. The close is refused and has to be asked for again.
    if (m_client.isBusy()) {
        e->ignore();
        return;
    }
    // Set before anything is taken down, so that loops and functions waiting for events to be
    // processed find it when they resume.
    m_closed = true;
    m_client.close();
    // Overwritten first, because clear() alone lets go of the text without wiping its characters.
    m_sitePassword.fill(QChar(0));
    m_sitePassword.clear();
    hide();
    setKeptOnTop(*this, false);
    focusActivePage(m_workspace);
    // Sent while the window object still exists; the delete follows only after the event has been
    // accepted.
    emit browserClosed();
    e->accept();
}
