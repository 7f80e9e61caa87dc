#include "ftp/RemoteBrowserWindow.h"

#include "core/common/Prompter.h"
#include "shell/MainWindow.h"
#include "core/ftp/FtpListing.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "ftp/WindowPlacement.h"
#include "ftp/ConnectionStatusWindow.h"

#include <QApplication>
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
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kNotConnected = QStringLiteral("NOT CONNECTED");
const QString kEnterPassword = QStringLiteral("ENTER PASSWORD HERE");
const QString kNoteTitle = QStringLiteral("Pelmora Note:");

// The busy pointer for as long as it lives, restored on every way out.
class BusyPointer
{
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { release(); }
    void release()
    {
        if (m_on) {
            QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    bool m_on = true;
};

} // namespace

RemoteFileList::RemoteFileList(QWidget *parent)
    : QListWidget(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void RemoteFileList::dragEnterEvent(QDragEnterEvent *e)
{
    e->acceptProposedAction();
}

void RemoteFileList::dragMoveEvent(QDragMoveEvent *e)
{
    e->acceptProposedAction();
}

void RemoteFileList::dropEvent(QDropEvent *e)
{
    e->acceptProposedAction();
    emit dropped(e->mimeData());
}

void RemoteFileList::mouseReleaseEvent(QMouseEvent *e)
{
    QListWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton)
        emit popupRequested(e->globalPosition().toPoint());
}

void RemoteFileList::contextMenuEvent(QContextMenuEvent *e)
{
    // The mouse's pop-up comes with the button's release; this serves the keyboard.
    if (e->reason() == QContextMenuEvent::Keyboard) {
        QRect r = visualItemRect(currentItem());
        emit popupRequested(viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(8, 8)));
    }
    e->accept();
}

RemoteBrowserWindow::RemoteBrowserWindow(MainWindow &main, ConnectionStatusWindow *status)
    : QWidget(&main, Qt::Window)
    , m_main(main)
    , m_status(status)
    , m_progress(this)
{
    setObjectName(QStringLiteral("frmUpload"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pelmora FTP -  -  -   -    -  "));

    txtCurDir = new QLineEdit(kNotConnected, this);
    txtCurDir->setObjectName(QStringLiteral("txtCurDir"));
    txtCurDir->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    lstRemoteFiles = new RemoteFileList(this);
    lstRemoteFiles->setObjectName(QStringLiteral("lstRemoteFiles"));

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdPassword = button("cmdPassword", QStringLiteral("Enter Password"));
    cmdUpDir = button("cmdUpDir", QStringLiteral("Move Up a Directory"));
    cmdMakeDir = button("cmdMakeDir", QStringLiteral("Create a New Directory"));
    cmdUp = button("cmdUp", QStringLiteral("Upload Current Document"));
    cmdRefresh = button("cmdRefresh", QStringLiteral("Refresh"));
    cmdShut = button("cmdShut", QStringLiteral("Close Connection"));
    cmdPassword->setEnabled(false);
    cmdUpDir->setEnabled(false);

    lbl1 = new QGroupBox(QStringLiteral("Transfer Mode"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    upType = new QButtonGroup(this);
    upType->setObjectName(QStringLiteral("upType"));
    auto *modes = new QVBoxLayout(lbl1);
    const QString captions[3] = {QStringLiteral("Auto"), QStringLiteral("Ascii"), QStringLiteral("Binary")};
    for (int i = 0; i < 3; ++i) {
        upTypeOption[i] = new QRadioButton(captions[i], lbl1);
        upTypeOption[i]->setObjectName(QStringLiteral("upType_%1").arg(i));
        upType->addButton(upTypeOption[i], i);
        modes->addWidget(upTypeOption[i]);
    }

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {cmdPassword, cmdUpDir, cmdMakeDir, cmdUp, cmdRefresh})
        side->addWidget(b);
    side->addWidget(lbl1);
    side->addStretch();
    side->addWidget(cmdShut);
    auto *grid = new QGridLayout(this);
    grid->addWidget(txtCurDir, 0, 0, 1, 2);
    grid->addWidget(lstRemoteFiles, 1, 0);
    grid->addLayout(side, 1, 1);
    // Settled now, so the size used to place the window is the size it shows with.
    grid->activate();
    resize(QSize(560, 380).expandedTo(minimumSizeHint()));

    mnuRC = new QMenu(this);
    mnuRC->setObjectName(QStringLiteral("mnuRC"));
    const QString rc[6] = {QStringLiteral("Check File Size"), QString(), QStringLiteral("Download"),
                           QStringLiteral("Rename File"), QString(), QStringLiteral("Delete File")};
    for (int i = 0; i < 6; ++i) {
        mnuRClist[i] = rc[i].isEmpty() ? mnuRC->addSeparator() : mnuRC->addAction(rc[i]);
        mnuRClist[i]->setObjectName(QStringLiteral("mnuRClist_%1").arg(i));
    }
    mnuDir = new QMenu(this);
    mnuDir->setObjectName(QStringLiteral("mnuDir"));
    mnuDirDelete = mnuDir->addAction(QStringLiteral("Delete Directory"));
    mnuDirDelete->setObjectName(QStringLiteral("mnuDirDelete"));

    connect(cmdPassword, &QPushButton::clicked, this, &RemoteBrowserWindow::enterPassword);
    connect(txtCurDir, &QLineEdit::returnPressed, this, [this] {
        if (cmdPassword->isEnabled())
            enterPassword();
    });
    connect(txtCurDir, &QLineEdit::textChanged, this, &RemoteBrowserWindow::updatePasswordEcho);
    connect(cmdUpDir, &QPushButton::clicked, this, &RemoteBrowserWindow::goUp);
    connect(cmdRefresh, &QPushButton::clicked, this, &RemoteBrowserWindow::refresh);
    connect(cmdShut, &QPushButton::clicked, this, &RemoteBrowserWindow::closeBrowser);
    connect(lstRemoteFiles, &QListWidget::itemActivated, this, &RemoteBrowserWindow::openEntry);
    connect(lstRemoteFiles, &RemoteFileList::popupRequested, this, &RemoteBrowserWindow::showPopup);

    // Window creation.
    m_key = scrambleKey();
    m_client.setProgress(&m_progress);
}

RemoteBrowserWindow::~RemoteBrowserWindow()
{
    m_client.setProgress(nullptr);
    m_sitePassword.fill(QChar(0));
}

bool RemoteBrowserWindow::notConnected() const
{
    return !m_client.isConnected();
}

bool RemoteBrowserWindow::noInfoNeeded() const
{
    return !m_needPassword;
}

void RemoteBrowserWindow::setPathText(const QString &text)
{
    txtCurDir->setText(text);
}

// While a password is awaited, what is typed shows as "*"; the prompt itself stays readable.
void RemoteBrowserWindow::updatePasswordEcho()
{
    const bool mask = m_waitingForPassword && txtCurDir->text() != kEnterPassword;
    txtCurDir->setEchoMode(mask ? QLineEdit::Password : QLineEdit::Normal);
}

void RemoteBrowserWindow::load()
{
    try {
        m_currentDir.clear();
        upTypeOption[0]->setChecked(true);
        m_site = siteIndex;
        const SiteList::UploadSite s = SiteList::site(m_site);
        m_siteUrl = s.url;
        if (m_siteUrl.isEmpty()) {
            if (m_status)
                m_status->shut();
            prompter().message(QStringLiteral("NO SITES LISTED"),
                               QStringLiteral("Must enter NEW FTP info before you can upload files."));
            return;
        }
        m_siteUser = s.user;
        if (s.storedPassword.isEmpty()) {
            m_needPassword = true;
            if (m_status)
                move(m_status->pos());
            if (m_status)
                m_status->shut();
            show();
            cmdUp->setEnabled(false);
            letWindowsPaint();
            askPassword();
            return;
        }
        m_sitePassword = scramblePassword(s.storedPassword, m_key);
        connectSite();
        if (m_closed)
            return;
        m_homeDir = m_currentDir;
        if (notConnected()) {
            dropConnection();
            return;
        }
        if (m_status)
            m_status->shut();
        letWindowsPaint();
        setKeptOnTop(*this, true);
        placeAtTopRightOf(*this, m_main);
        cmdUpDir->setEnabled(false);
        letWindowsPaint();
        emit loggedIn(m_site);
    } catch (...) {
        if (m_status)
            m_status->shut();
        prompter().message(QStringLiteral("NO SITE LOADED"),
                           QStringLiteral("Preset FTP settings not retrieved.\r\nMay need to set them from ADD A SITE menu."));
    }
}

void RemoteBrowserWindow::connectSite()
{
    BusyPointer busy;
    const QString notConnectedTitle = kNotConnected;
    if (!FtpClient::autodial()) {
        busy.release();
        prompter().message(notConnectedTitle,
                           QStringLiteral("Could not connect to the internet through AutoDial.\r\n"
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
        prompter().message(notConnectedTitle, QStringLiteral("Cannot obtain internet handle..."), MsgButtons::Ok,
                           MsgIcon::Information);
        closeBrowser();
        return;
    }
    m_progress.setLabel(QStringLiteral("Connecting to ") + m_siteUrl);
    if (!m_client.connect(m_siteUrl, m_siteUser, m_sitePassword)) {
        if (m_status)
            m_status->shut();
        m_client.close();
        busy.release();
        prompter().message(notConnectedTitle, QStringLiteral("Cannot connect to FTP site..."), MsgButtons::Ok,
                           MsgIcon::Information);
        dropConnection();
        return;
    }
    listRemote();
    cmdMakeDir->setEnabled(true);
    cmdUp->setEnabled(true);
}

void RemoteBrowserWindow::askPassword()
{
    txtCurDir->setReadOnly(false);
    cmdPassword->setEnabled(true);
    cmdMakeDir->setEnabled(false);
    m_waitingForPassword = true;
    setPathText(kEnterPassword);
    // The window must take the keyboard, or the password would be typed into the page.
    activateWindow();
    txtCurDir->setFocus();
    txtCurDir->selectAll();
}

void RemoteBrowserWindow::enterPassword()
{
    const QString typed = txtCurDir->text();
    if (typed.isEmpty() || typed == kEnterPassword) {
        prompter().message(QStringLiteral("NO PASSWORD GIVEN"), QStringLiteral("Must enter PASSWORD to use FTP."));
        txtCurDir->setFocus();
        return;
    }
    m_sitePassword = typed;
    m_waitingForPassword = false;
    setPathText(QStringLiteral("Connecting to ") + m_siteUrl);
    cmdPassword->setEnabled(false);
    letWindowsPaint();
    txtCurDir->setReadOnly(true);
    connectSite();
}

QString RemoteBrowserWindow::readCurrentDir()
{
    return m_client.currentDirectory();
}

void RemoteBrowserWindow::listRemote()
{
    setPathText(QStringLiteral("Listing Files..."));
    BusyPointer busy;
    letWindowsPaint();
    lstRemoteFiles->clear();
    letWindowsPaint();
    try {
        m_currentDir = readCurrentDir();
        m_progress.setLabel(QStringLiteral("Listing Files..."));
        const auto found = m_client.find(QStringLiteral("*"));
        if (!found) {
            setPathText(m_currentDir);
            return;
        }
        struct Entry
        {
            QString name;
            bool knownFile;
        };
        QList<Entry> entries;
        for (const FtpFindData &e : *found) {
            // A name that could not stand for one entry here is never shown or used.
            if (!FtpListing::isSafeName(e.name))
                continue;
            entries.append({e.attributes == 16 ? e.name + QLatin1Char('/') : e.name, e.knownFile});
        }
        QStringList lines;
        for (const Entry &e : entries) {
            QString name = e.name;
            if (!name.endsWith(QLatin1Char('/')) && !e.knownFile && isRemoteDir(name))
                name += QLatin1Char('/');
            lines.append(name);
        }
        lstRemoteFiles->addItems(lines);
        if (m_homeDir != m_currentDir)
            cmdUpDir->setEnabled(true);
        busy.release();
        setPathText(m_currentDir);
    } catch (...) {
        setPathText(m_currentDir);
    }
}

bool RemoteBrowserWindow::isRemoteDir(const QString &name)
{
    if (!m_client.setCurrentDirectory(m_currentDir + QLatin1Char('/') + name))
        return false;
    m_client.setCurrentDirectory(m_currentDir);
    return true;
}

void RemoteBrowserWindow::openEntry()
{
    const QString text = selectedEntry();
    if (text.isEmpty() || text.contains(QLatin1Char('.')))
        return;
    try {
        setPathText(QStringLiteral("PROCESSING REQUEST..."));
        m_client.setCurrentDirectory(text);
        listRemote();
    } catch (...) {
        prompter().message(kNoteTitle, QStringLiteral("Cannot access Directory!"), MsgButtons::Ok,
                           MsgIcon::Exclamation);
    }
}

void RemoteBrowserWindow::goUp()
{
    if (m_homeDir == m_currentDir)
        return;
    try {
        cmdUpDir->setEnabled(false);
        const qsizetype restLength = m_currentDir.size() - m_homeDir.size();
        if (restLength < 0)
            throw std::out_of_range("current directory above the login directory");
        const QString rest = m_currentDir.right(restLength);
        if (rest.contains(QLatin1Char('/'))) {
            const QString last = rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
            const QString parent = m_currentDir.left(m_currentDir.size() - (last.size() + 1));
            if (m_client.setCurrentDirectory(parent))
                listRemote();
        } else {
            connectSite();
        }
    } catch (...) {
        prompter().message(kNoteTitle, QStringLiteral("Cannot find it!"), MsgButtons::Ok, MsgIcon::Exclamation);
    }
}

void RemoteBrowserWindow::refresh()
{
    listRemote();
}

QString RemoteBrowserWindow::selectedEntry() const
{
    const QList<QListWidgetItem *> sel = lstRemoteFiles->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

QString RemoteBrowserWindow::entryPath(const QString &entry) const
{
    return m_currentDir + QLatin1Char('/') + entry;
}

int RemoteBrowserWindow::transferMode() const
{
    return upType->checkedId();
}

QMenu *RemoteBrowserWindow::popupForSelection() const
{
    const QString text = selectedEntry();
    if (text.isEmpty())
        return nullptr;
    if (text.endsWith(QLatin1Char('/')))
        return mnuDir;
    if (text.contains(QLatin1Char('.')))
        return mnuRC;
    return nullptr;
}

void RemoteBrowserWindow::showPopup(const QPoint &globalPos)
{
    if (QMenu *menu = popupForSelection())
        menu->popup(globalPos);
}

void RemoteBrowserWindow::dropConnection()
{
    m_client.close();
    setPathText(QStringLiteral("NO SITE ACTIVE"));
    lstRemoteFiles->clear();
}

void RemoteBrowserWindow::closeBrowser()
{
    if (m_closed)
        return;
    close();
}

void RemoteBrowserWindow::closeEvent(QCloseEvent *e)
{
    if (m_client.isBusy()) {
        e->ignore();
        return;
    }
    m_closed = true;
    m_client.close();
    m_sitePassword.fill(QChar(0));
    m_sitePassword.clear();
    hide();
    setKeptOnTop(*this, false);
    focusActivePage(m_main);
    emit browserClosed();
    e->accept();
}
