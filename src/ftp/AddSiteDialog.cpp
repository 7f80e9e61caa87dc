#include "ftp/AddSiteDialog.h"

#include "core/common/Prompter.h"
#include "shell/Workspace.h"
#include "core/files/AppSettings.h"
#include "core/ftp/PasswordStore.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "ftp/WindowPlacement.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString reminderTitle()
{
    return QCoreApplication::translate("AddSiteDialog", "REMINDER");
}
const QString kNotesSection = QStringLiteral("FTP Notes");
const QString kHiddenPasswordNote = QStringLiteral("hiddenPassword");
} // namespace

AddSiteDialog::AddSiteDialog(Workspace &workspace)
    : QDialog(&workspace.window())
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmCrypt"));
    setWindowTitle(tr(" ADD An Upload Site"));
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
    addressLabel = label("lblURL", QStringLiteral("FTP URL"));
    userLabel = label("lblName", QStringLiteral("Name"));
    passwordLabel = label("lblPassWord", QStringLiteral("Password"));
    addressField = edit("txtURL");
    userField = edit("txtName");
    passwordField = edit("txtPassWord");
    passwordField->setEchoMode(QLineEdit::Password);
    passwordField->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    savePasswordBox = new QCheckBox(tr("Save Password"), this);
    savePasswordBox->setObjectName(QStringLiteral("chkPass"));
    enterButton = new QPushButton(tr("ENTER"), this);
    enterButton->setObjectName(QStringLiteral("cmdSetVal"));
    enterButton->setAutoDefault(false);
    enterButton->setDefault(true);

    protocolLabel = label("protocolLabel", tr("Protocol"));
    protocolBox = new QComboBox(this);
    protocolBox->setObjectName(QStringLiteral("protocolBox"));
    for (const RemoteProtocol p : {RemoteProtocol::Ftp, RemoteProtocol::FtpTls, RemoteProtocol::Sftp})
        protocolBox->addItem(SiteList::protocolName(p), int(p));
    portLabel = label("portLabel", tr("Port"));
    portField = edit("portField");
    portField->setValidator(new QIntValidator(1, 65535, portField));
    modeLabel = label("modeLabel", tr("Mode"));
    modeBox = new QComboBox(this);
    modeBox->setObjectName(QStringLiteral("modeBox"));
    modeBox->addItems({tr("Passive"), tr("Active")});
    folderLabel = label("folderLabel", tr("Start Folder"));
    folderField = edit("folderField");
    localFolderLabel = label("localFolderLabel", tr("Local Folder"));
    localFolderField = edit("localFolderField");
    uploadOnSaveBox = new QCheckBox(tr("Upload on Save"), this);
    uploadOnSaveBox->setObjectName(QStringLiteral("chkUploadOnSave"));
    passwordNote = label("passwordNote", tr("No desktop keyring is running: a saved password is only hidden "
                                            "in the settings file, not encrypted."));
    passwordNote->setWordWrap(true);
    passwordNote->setVisible(false);

    addressLabel->setBuddy(addressField);
    userLabel->setBuddy(userField);
    passwordLabel->setBuddy(passwordField);
    grid->addWidget(addressLabel, 0, 0);
    grid->addWidget(addressField, 0, 1);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(userField, 1, 1);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(passwordField, 2, 1);
    grid->addWidget(savePasswordBox, 3, 1);
    grid->addWidget(passwordNote, 4, 1);
    grid->addWidget(protocolLabel, 5, 0);
    grid->addWidget(protocolBox, 5, 1);
    grid->addWidget(portLabel, 6, 0);
    grid->addWidget(portField, 6, 1);
    grid->addWidget(modeLabel, 7, 0);
    grid->addWidget(modeBox, 7, 1);
    grid->addWidget(folderLabel, 8, 0);
    grid->addWidget(folderField, 8, 1);
    grid->addWidget(localFolderLabel, 9, 0);
    grid->addWidget(localFolderField, 9, 1);
    grid->addWidget(uploadOnSaveBox, 10, 1);
    grid->addWidget(enterButton, 11, 1, Qt::AlignRight);
    localFolderLabel->setBuddy(localFolderField);
    protocolLabel->setBuddy(protocolBox);
    portLabel->setBuddy(portField);
    modeLabel->setBuddy(modeBox);
    folderLabel->setBuddy(folderField);
    setTabOrder(addressField, userField);
    setTabOrder(userField, passwordField);
    setTabOrder(passwordField, savePasswordBox);
    setTabOrder(savePasswordBox, protocolBox);
    setTabOrder(protocolBox, portField);
    setTabOrder(portField, modeBox);
    setTabOrder(modeBox, folderField);
    setTabOrder(folderField, localFolderField);
    setTabOrder(localFolderField, uploadOnSaveBox);
    setTabOrder(uploadOnSaveBox, enterButton);
    connect(savePasswordBox, &QCheckBox::toggled, this, &AddSiteDialog::onSaveToggled);
    connect(protocolBox, &QComboBox::currentIndexChanged, this, &AddSiteDialog::onProtocolChanged);
    onProtocolChanged();

    connect(enterButton, &QPushButton::clicked, this, &AddSiteDialog::checkAddress);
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
    addressField->clear();
    userField->clear();
    passwordField->clear();
    savePasswordBox->setChecked(false);
    protocolBox->setCurrentIndex(0);
    portField->clear();
    modeBox->setCurrentIndex(0);
    folderField->clear();
    localFolderField->clear();
    uploadOnSaveBox->setChecked(false);
    passwordNote->setVisible(false);
    setKeptOnTop(*this, true);
    adjustSize();
    show();
    placeAtTopRightOf(*this, m_workspace.window());
    raise();
    activateWindow();
    addressField->setFocus();
}

bool AddSiteDialog::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        addressField->setFocus();
    return QDialog::event(e);
}

void AddSiteDialog::onFocusChanged(QWidget *old, QWidget *now)
{
    if (old == addressField && (now == userField || now == passwordField || now == enterButton))
        checkUrl();
}

void AddSiteDialog::onSaveToggled(bool on)
{
    if (!on || AppSettings::value(kNotesSection, kHiddenPasswordNote) == QLatin1String("1")
        || PasswordStore::keyringAvailable())
        return;
    passwordNote->setVisible(true);
    // Room for the note's lines, still at the main window's top-right corner.
    adjustSize();
    placeAtTopRightOf(*this, m_workspace.window());
    AppSettings::setValue(kNotesSection, kHiddenPasswordNote, QStringLiteral("1"));
}

void AddSiteDialog::onProtocolChanged()
{
    const auto protocol = RemoteProtocol(protocolBox->currentData().toInt());
    portField->setPlaceholderText(QString::number(FtpClient::defaultPort(protocol)));
    // SFTP has a single connection: there is no passive or active mode.
    modeBox->setEnabled(protocol != RemoteProtocol::Sftp);
}

bool AddSiteDialog::checkUrl()
{
    // "sftp://" or "ftps://" typed in front chooses the protocol.
    if (const auto scheme = SiteList::protocolOfScheme(addressField->text()))
        protocolBox->setCurrentIndex(protocolBox->findData(int(*scheme)));
    const QString text = SiteList::stripScheme(addressField->text());
    if (text != addressField->text())
        addressField->setText(text);
    // "user@host": the address names who logs in.
    if (const QString named = SiteAddress::split(text).user; !named.isEmpty() && userField->text().isEmpty())
        userField->setText(named);
    if (!SiteList::looksLikeHost(text)) {
        m_workspace.prompter().message(tr("FTP URL NEEDED"),
                           tr("You must enter a valid FTP URL, for example: \r\nftp.example.com"),
                           MsgButtons::Ok, MsgIcon::Information);
        addressField->clear();
        addressField->setFocus();
        return false;
    }
    return true;
}

void AddSiteDialog::checkAddress()
{
    if (addressField->text().isEmpty()) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter an FTP URL."));
        return;
    }
    // Enter in the address field accepts without the focus ever leaving it: the address is
    // checked here too, not only when the focus moves on.
    if (!checkUrl())
        return;
    if (userField->text().isEmpty()) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter a USER NAME."));
        return;
    }
    m_key = scrambleKey(m_workspace.settings());
    m_password = passwordField->text();
    m_save = savePasswordBox->checkState() != Qt::Unchecked;
    if (m_password.isEmpty() && m_save) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter a PASSWORD to save it."));
        return;
    }
    const QString url = addressField->text();
    SiteList::SiteDetails details;
    details.protocol = RemoteProtocol(protocolBox->currentData().toInt());
    details.port = portField->text().toInt();
    details.passive = modeBox->currentIndex() == 0;
    details.startFolder = folderField->text().trimmed();
    details.localFolder = localFolderField->text().trimmed();
    details.uploadOnSave = uploadOnSaveBox->isChecked();
    const auto result = SiteList::storeNewSite(url, userField->text(), m_password, m_save, m_key, details);
    m_password.fill(QChar(0));
    m_password.clear();
    if (result == SiteList::StoreResult::Duplicate) {
        m_workspace.prompter().message(tr("REDUNDANT LOCATION"),
                           tr("There is already an entry for ") + url + QLatin1Char('.'), MsgButtons::Ok,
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
    passwordField->clear();
    focusActivePage(m_workspace);
}
