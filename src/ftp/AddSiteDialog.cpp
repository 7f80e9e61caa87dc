#include "ftp/AddSiteDialog.h"

#include "core/common/Prompter.h"
#include "shell/Workspace.h"
#include "core/files/AppSettings.h"
#include "core/ftp/PasswordStore.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "ftp/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kReminder = QStringLiteral("REMINDER");
const QString kNotesSection = QStringLiteral("FTP Notes");
const QString kHiddenPasswordNote = QStringLiteral("hiddenPassword");
} // namespace

AddSiteDialog::AddSiteDialog(Workspace &workspace)
    : QDialog(&workspace.window())
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmCrypt"));
    setWindowTitle(QStringLiteral(" ADD An Upload Site"));
    setModal(false);

    auto *grid = new QGridLayout(this);
    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(220);
        return e;
    };
    lblURL = label("lblURL", QStringLiteral("FTP URL"));
    lblName = label("lblName", QStringLiteral("Name"));
    lblPassWord = label("lblPassWord", QStringLiteral("Password"));
    txtURL = edit("txtURL");
    txtName = edit("txtName");
    txtPassWord = edit("txtPassWord");
    txtPassWord->setEchoMode(QLineEdit::Password);
    txtPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    chkPass = new QCheckBox(QStringLiteral("Save Password"), this);
    chkPass->setObjectName(QStringLiteral("chkPass"));
    cmdSetVal = new QPushButton(QStringLiteral("ENTER"), this);
    cmdSetVal->setObjectName(QStringLiteral("cmdSetVal"));
    cmdSetVal->setAutoDefault(false);
    cmdSetVal->setDefault(true);

    lblProtocol = label("lblProtocol", QStringLiteral("Protocol"));
    cboProtocol = new QComboBox(this);
    cboProtocol->setObjectName(QStringLiteral("cboProtocol"));
    for (const RemoteProtocol p : {RemoteProtocol::Ftp, RemoteProtocol::FtpTls, RemoteProtocol::Sftp})
        cboProtocol->addItem(SiteList::protocolName(p), int(p));
    lblPort = label("lblPort", QStringLiteral("Port"));
    txtPort = edit("txtPort");
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    lblMode = label("lblMode", QStringLiteral("Mode"));
    cboMode = new QComboBox(this);
    cboMode->setObjectName(QStringLiteral("cboMode"));
    cboMode->addItems({QStringLiteral("Passive"), QStringLiteral("Active")});
    lblFolder = label("lblFolder", QStringLiteral("Start Folder"));
    txtFolder = edit("txtFolder");
    lblPassNote = label("lblPassNote", QStringLiteral("No desktop keyring is running: a saved password is only hidden "
                                                      "in the settings file, not encrypted."));
    lblPassNote->setWordWrap(true);
    lblPassNote->setVisible(false);

    lblURL->setBuddy(txtURL);
    lblName->setBuddy(txtName);
    lblPassWord->setBuddy(txtPassWord);
    grid->addWidget(lblURL, 0, 0);
    grid->addWidget(txtURL, 0, 1);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(txtName, 1, 1);
    grid->addWidget(lblPassWord, 2, 0);
    grid->addWidget(txtPassWord, 2, 1);
    grid->addWidget(chkPass, 3, 1);
    grid->addWidget(lblPassNote, 4, 1);
    grid->addWidget(lblProtocol, 5, 0);
    grid->addWidget(cboProtocol, 5, 1);
    grid->addWidget(lblPort, 6, 0);
    grid->addWidget(txtPort, 6, 1);
    grid->addWidget(lblMode, 7, 0);
    grid->addWidget(cboMode, 7, 1);
    grid->addWidget(lblFolder, 8, 0);
    grid->addWidget(txtFolder, 8, 1);
    grid->addWidget(cmdSetVal, 9, 1, Qt::AlignRight);
    lblProtocol->setBuddy(cboProtocol);
    lblPort->setBuddy(txtPort);
    lblMode->setBuddy(cboMode);
    lblFolder->setBuddy(txtFolder);
    setTabOrder(txtURL, txtName);
    setTabOrder(txtName, txtPassWord);
    setTabOrder(txtPassWord, chkPass);
    setTabOrder(chkPass, cboProtocol);
    setTabOrder(cboProtocol, txtPort);
    setTabOrder(txtPort, cboMode);
    setTabOrder(cboMode, txtFolder);
    setTabOrder(txtFolder, cmdSetVal);
    connect(chkPass, &QCheckBox::toggled, this, &AddSiteDialog::onSaveToggled);
    connect(cboProtocol, &QComboBox::currentIndexChanged, this, &AddSiteDialog::onProtocolChanged);
    onProtocolChanged();

    connect(cmdSetVal, &QPushButton::clicked, this, &AddSiteDialog::checkAddress);
    connect(qApp, &QApplication::focusChanged, this, &AddSiteDialog::onFocusChanged);
}

AddSiteDialog::~AddSiteDialog()
{
    // Hiding in the base destructor moves the focus; this half-destroyed dialog must not hear it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void AddSiteDialog::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    txtURL->clear();
    txtName->clear();
    txtPassWord->clear();
    chkPass->setChecked(false);
    cboProtocol->setCurrentIndex(0);
    txtPort->clear();
    cboMode->setCurrentIndex(0);
    txtFolder->clear();
    lblPassNote->setVisible(false);
    setKeptOnTop(*this, true);
    adjustSize();
    show();
    placeAtTopRightOf(*this, m_workspace.window());
    raise();
    activateWindow();
    txtURL->setFocus();
}

bool AddSiteDialog::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        txtURL->setFocus();
    return QDialog::event(e);
}

void AddSiteDialog::onFocusChanged(QWidget *old, QWidget *now)
{
    if (old == txtURL && (now == txtName || now == txtPassWord || now == cmdSetVal))
        checkUrl();
}

void AddSiteDialog::onSaveToggled(bool on)
{
    if (!on || AppSettings::value(kNotesSection, kHiddenPasswordNote) == QLatin1String("1")
        || PasswordStore::keyringAvailable())
        return;
    lblPassNote->setVisible(true);
    // Room for the note's lines, still at the main window's top-right corner.
    adjustSize();
    placeAtTopRightOf(*this, m_workspace.window());
    AppSettings::setValue(kNotesSection, kHiddenPasswordNote, QStringLiteral("1"));
}

void AddSiteDialog::onProtocolChanged()
{
    const auto protocol = RemoteProtocol(cboProtocol->currentData().toInt());
    txtPort->setPlaceholderText(QString::number(FtpClient::defaultPort(protocol)));
    // SFTP has a single connection: there is no passive or active mode.
    cboMode->setEnabled(protocol != RemoteProtocol::Sftp);
}

void AddSiteDialog::checkUrl()
{
    // "sftp://" or "ftps://" typed in front chooses the protocol.
    if (const auto scheme = SiteList::protocolOfScheme(txtURL->text()))
        cboProtocol->setCurrentIndex(cboProtocol->findData(int(*scheme)));
    const QString text = SiteList::stripScheme(txtURL->text());
    if (text != txtURL->text())
        txtURL->setText(text);
    if (!SiteList::looksLikeHost(text)) {
        prompter().message(QStringLiteral("FTP URL NEEDED"),
                           QStringLiteral("You must enter a valid FTP URL, for example: \r\nftp.example.com"),
                           MsgButtons::Ok, MsgIcon::Information);
        txtURL->clear();
        txtURL->setFocus();
    }
}

void AddSiteDialog::checkAddress()
{
    if (txtURL->text().isEmpty()) {
        prompter().message(kReminder, QStringLiteral("You need to enter an FTP URL."));
        return;
    }
    if (txtName->text().isEmpty()) {
        prompter().message(kReminder, QStringLiteral("You need to enter a USER NAME."));
        return;
    }
    m_key = scrambleKey();
    m_password = txtPassWord->text();
    m_save = chkPass->checkState() != Qt::Unchecked;
    if (m_password.isEmpty() && m_save) {
        prompter().message(kReminder, QStringLiteral("You need to enter a PASSWORD to save it."));
        return;
    }
    const QString url = txtURL->text();
    SiteList::SiteDetails details;
    details.protocol = RemoteProtocol(cboProtocol->currentData().toInt());
    details.port = txtPort->text().toInt();
    details.passive = cboMode->currentIndex() == 0;
    details.startFolder = txtFolder->text().trimmed();
    const auto result = SiteList::storeNewSite(url, txtName->text(), m_password, m_save, m_key, details);
    m_password.fill(QChar(0));
    m_password.clear();
    if (result == SiteList::StoreResult::Duplicate) {
        prompter().message(QStringLiteral("REDUNDANT LOCATION"),
                           QStringLiteral("There is already an entry for ") + url + QLatin1Char('.'), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    emit siteStored();
    close();
}

// Every way of closing (ENTER, the close box, Escape) ends here.
void AddSiteDialog::done(int result)
{
    QDialog::done(result);
    closing();
}

void AddSiteDialog::closing()
{
    hide();
    setKeptOnTop(*this, false);
    // A typed password is not kept in a hidden window.
    txtPassWord->clear();
    focusActivePage(m_workspace);
}
