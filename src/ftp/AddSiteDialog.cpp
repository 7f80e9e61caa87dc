/*
 * Collects a new upload site in a non-modal dialog and hands it to the site list. open() empties
 * the fields and shows the dialog. checkUrl() tidies the address when the focus leaves it, and
 * checkAddress() repeats that check before gathering the other fields for storeNewSite(). The port
 * box follows the address through AddressPortField, and the protocol decides whether the mode and
 * key file can be edited. A refused entry leaves the dialog open with a message; a stored one
 * emits siteStored() and closes through done(), which clears the password box and returns the
 * focus to the active page.
 */
#include "ftp/AddSiteDialog.h"

#include "core/common/Prompter.h"
#include "shell/Workspace.h"
#include "core/files/AppSettings.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "ftp/AddressPortField.h"
#include "ftp/WindowPlacement.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString reminderTitle()
{
    // A free function has no tr(), so the translation context is written out. It must stay the
    // class name to share the context of the dialog's own strings.
    return QCoreApplication::translate("AddSiteDialog", "REMINDER");
}
// Section and key of the mark that the hidden-password note has been shown. The value "1" stops
// onSaveToggled() from showing it again.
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
    // Both helpers make the dialog the parent, so Qt deletes the widgets with it, and set the
    // object name by which a widget can be found.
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
    m_addressLabel = label("lblURL", tr("FTP URL"));
    m_userLabel = label("lblName", tr("Name"));
    m_passwordLabel = label("lblPassWord", tr("Password"));
    m_addressField = edit("txtURL");
    m_userField = edit("txtName");
    m_passwordField = edit("txtPassWord");
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    m_savePasswordBox = new QCheckBox(tr("Save Password"), this);
    m_savePasswordBox->setObjectName(QStringLiteral("chkPass"));
    m_enterButton = new QPushButton(tr("ENTER"), this);
    m_enterButton->setObjectName(QStringLiteral("cmdSetVal"));
    // As the default button it is clicked by Enter in a line edit too, so checkAddress() can run
    // while the focus is still in the address field.
    m_enterButton->setAutoDefault(false);
    m_enterButton->setDefault(true);

    m_protocolLabel = label("protocolLabel", tr("Protocol"));
    m_protocolBox = new QComboBox(this);
    m_protocolBox->setObjectName(QStringLiteral("protocolBox"));
    // The enum value travels as item data and is read back from there, so the texts can be
    // translated freely. FTP has to stay first, because open() resets the box to index 0.
    for (const RemoteProtocol p : {RemoteProtocol::Ftp, RemoteProtocol::FtpTls, RemoteProtocol::Sftp})
        m_protocolBox->addItem(SiteList::protocolName(p), int(p));
    m_portLabel = label("portLabel", tr("Port"));
    m_portField = edit("portField");
    m_portField->setValidator(new QIntValidator(1, 65535, m_portField));
    // Becomes a child of the port field and is deleted along with it.
    m_portFollow = new AddressPortField(*m_addressField, *m_portField);
    m_modeLabel = label("modeLabel", tr("Mode"));
    m_modeBox = new QComboBox(this);
    m_modeBox->setObjectName(QStringLiteral("modeBox"));
    // The order matters: index 0 is read as passive in checkAddress() and selected as passive in
    // open() and onProtocolChanged().
    m_modeBox->addItems({tr("Passive"), tr("Active")});
    m_folderLabel = label("folderLabel", tr("Start Folder"));
    m_folderField = edit("folderField");
    m_keyFileLabel = label("keyFileLabel", tr("Key File"));
    m_keyFileField = edit("keyFileField");
    m_keyFileField->setPlaceholderText(tr("none: the usual keys in ~/.ssh"));
    m_localFolderLabel = label("localFolderLabel", tr("Local Folder"));
    m_localFolderField = edit("localFolderField");
    m_uploadOnSaveBox = new QCheckBox(tr("Upload on Save"), this);
    m_uploadOnSaveBox->setObjectName(QStringLiteral("chkUploadOnSave"));
    m_passwordNote = label("passwordNote", tr("No desktop keyring is running: a saved password is only hidden "
                                            "in the settings file, not encrypted."));
    m_passwordNote->setWordWrap(true);
    m_passwordNote->setVisible(false);

    m_addressLabel->setBuddy(m_addressField);
    m_userLabel->setBuddy(m_userField);
    m_passwordLabel->setBuddy(m_passwordField);
    grid->addWidget(m_addressLabel, 0, 0);
    grid->addWidget(m_addressField, 0, 1);
    grid->addWidget(m_userLabel, 1, 0);
    grid->addWidget(m_userField, 1, 1);
    grid->addWidget(m_passwordLabel, 2, 0);
    grid->addWidget(m_passwordField, 2, 1);
    grid->addWidget(m_savePasswordBox, 3, 1);
    grid->addWidget(m_passwordNote, 4, 1);
    grid->addWidget(m_protocolLabel, 5, 0);
    grid->addWidget(m_protocolBox, 5, 1);
    grid->addWidget(m_portLabel, 6, 0);
    grid->addWidget(m_portField, 6, 1);
    grid->addWidget(m_modeLabel, 7, 0);
    grid->addWidget(m_modeBox, 7, 1);
    grid->addWidget(m_folderLabel, 8, 0);
    grid->addWidget(m_folderField, 8, 1);
    grid->addWidget(m_keyFileLabel, 9, 0);
    grid->addWidget(m_keyFileField, 9, 1);
    grid->addWidget(m_localFolderLabel, 10, 0);
    grid->addWidget(m_localFolderField, 10, 1);
    grid->addWidget(m_uploadOnSaveBox, 11, 1);
    grid->addWidget(m_enterButton, 12, 1, Qt::AlignRight);
    m_keyFileLabel->setBuddy(m_keyFileField);
    m_localFolderLabel->setBuddy(m_localFolderField);
    m_protocolLabel->setBuddy(m_protocolBox);
    m_portLabel->setBuddy(m_portField);
    m_modeLabel->setBuddy(m_modeBox);
    m_folderLabel->setBuddy(m_folderField);
    // Qt's default tab order is the order of creation, which would put ENTER straight after Save
    // Password. This chain follows the rows of the grid instead.
    setTabOrder(m_addressField, m_userField);
    setTabOrder(m_userField, m_passwordField);
    setTabOrder(m_passwordField, m_savePasswordBox);
    setTabOrder(m_savePasswordBox, m_protocolBox);
    setTabOrder(m_protocolBox, m_portField);
    setTabOrder(m_portField, m_modeBox);
    setTabOrder(m_modeBox, m_folderField);
    setTabOrder(m_folderField, m_keyFileField);
    setTabOrder(m_keyFileField, m_localFolderField);
    setTabOrder(m_localFolderField, m_uploadOnSaveBox);
    setTabOrder(m_uploadOnSaveBox, m_enterButton);
    connect(m_savePasswordBox, &QCheckBox::toggled, this, &AddSiteDialog::onSaveToggled);
    connect(m_protocolBox, &QComboBox::currentIndexChanged, this, &AddSiteDialog::onProtocolChanged);
    // The box was filled before the signal was connected, so the port placeholder and the enabled
    // fields for the first protocol are set by hand here.
    onProtocolChanged();

    connect(m_enterButton, &QPushButton::clicked, this, &AddSiteDialog::checkAddress);
    // This signal reports focus moves in the whole application, so the slot has to pick out the
    // ones that concern this dialog.
    connect(qApp, &QApplication::focusChanged, this, &AddSiteDialog::onFocusChanged);
}

AddSiteDialog::~AddSiteDialog()
{
    // Hiding in the base destructor moves the focus; this half-destroyed dialog must not hear it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Overrides QDialog::open(), which would make the dialog window-modal. The same object is used
// again each time, so the fields are reset here.
void AddSiteDialog::open()
{
    // An open dialog only comes forward, and what has been typed in it stays.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    m_addressField->clear();
    m_userField->clear();
    m_passwordField->clear();
    m_savePasswordBox->setChecked(false);
    m_protocolBox->setCurrentIndex(0);
    // Clearing the address above has already unlocked a port box that was showing the address's
    // port. Setting 0 now empties it, which stands for the protocol's own port.
    m_portFollow->setSetting(0);
    m_modeBox->setCurrentIndex(0);
    m_folderField->clear();
    m_keyFileField->clear();
    m_localFolderField->clear();
    m_uploadOnSaveBox->setChecked(false);
    m_passwordNote->setVisible(false);
    // Paired with the call in closing() that turns this off again.
    setKeptOnTop(*this, true);
    adjustSize();
    show();
    placeAtTopRightOf(*this, m_workspace.window());
    raise();
    activateWindow();
    m_addressField->setFocus();
}

bool AddSiteDialog::event(QEvent *e)
{
    // Each activation of the window puts the cursor in the address field, also when the user comes
    // back to it from another window.
    if (e->type() == QEvent::WindowActivate)
        m_addressField->setFocus();
    return QDialog::event(e);
}

void AddSiteDialog::onFocusChanged(QWidget *old, QWidget *now)
{
    // Only these three destinations trigger the check, so moving on to the protocol box, for
    // example, passes unchecked until ENTER. When checkUrl() sends the focus back, the address is
    // the new widget and not the old one, so the check does not start itself again.
    if (old == m_addressField && (now == m_userField || now == m_passwordField || now == m_enterButton))
        checkUrl();
}

void AddSiteDialog::onSaveToggled(bool on)
{
    // Nothing is shown when the box is being cleared, when the note was shown before, or when a
    // keyring can hold the password. The keyring is asked last, only if the first two tests have
    // not settled it.
    if (!on || m_workspace.sites().settings().value(kNotesSection, kHiddenPasswordNote) == QLatin1String("1")
        || m_workspace.services().keyring.available())
        return;
    m_passwordNote->setVisible(true);
    // Room for the note's lines, still at the main window's top-right corner.
    adjustSize();
    placeAtTopRightOf(*this, m_workspace.window());
    // Kept in the settings, so the note stays away in later sessions too. Within this one it
    // remains visible until open() hides it.
    m_workspace.sites().settings().setValue(kNotesSection, kHiddenPasswordNote, QStringLiteral("1"));
}

void AddSiteDialog::onProtocolChanged()
{
    const auto protocol = RemoteProtocol(m_protocolBox->currentData().toInt());
    // Only a placeholder: the field itself stays empty, and checkAddress() then stores port 0 for
    // the protocol's own.
    m_portField->setPlaceholderText(QString::number(FtpClient::defaultPort(protocol)));
    // SFTP has a single connection: there is no passive or active mode. Over TLS only
    // passive mode keeps the data protected, so active is not offered.
    if (protocol == RemoteProtocol::FtpTls)
        m_modeBox->setCurrentIndex(0);
    m_modeBox->setEnabled(protocol == RemoteProtocol::Ftp);
    m_modeBox->setToolTip(protocol == RemoteProtocol::FtpTls ? tr("Over TLS the data goes in passive mode only.")
                                                              : QString());
    m_keyFileLabel->setEnabled(protocol == RemoteProtocol::Sftp);
    m_keyFileField->setEnabled(protocol == RemoteProtocol::Sftp);
}

bool AddSiteDialog::checkUrl()
{
    // "sftp://" or "ftps://" typed in front chooses the protocol.
    if (const auto scheme = SiteList::protocolOfScheme(m_addressField->text()))
        m_protocolBox->setCurrentIndex(m_protocolBox->findData(int(*scheme)));
    const QString text = SiteList::stripScheme(m_addressField->text());
    if (text != m_addressField->text())
        m_addressField->setText(text);
    // "user@host": the address names who logs in.
    if (const QString named = SiteAddress::split(text).user; !named.isEmpty() && m_userField->text().isEmpty())
        m_userField->setText(named);
    if (!SiteList::looksLikeHost(text)) {
        m_workspace.prompter().message(tr("FTP URL NEEDED"),
                           tr("You must enter a valid FTP URL, for example: \r\nftp.example.com"),
                           MsgButtons::Ok, MsgIcon::Information);
        // The rejected text is dropped, so the next ENTER meets an empty field and gives the
        // shorter reminder.
        m_addressField->clear();
        m_addressField->setFocus();
        return false;
    }
    return true;
}

// The user name and protocol are read only after checkUrl(), because that call may fill them in
// from the address. Each failed test shows its message and returns with the dialog still open.
void AddSiteDialog::checkAddress()
{
    if (m_addressField->text().isEmpty()) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter an FTP URL."));
        return;
    }
    // Enter in the address field accepts without the focus ever leaving it: the address is
    // checked here too, not only when the focus moves on.
    if (!checkUrl())
        return;
    if (m_userField->text().isEmpty()) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter a USER NAME."));
        return;
    }
    m_key = scrambleKey(m_workspace.settings());
    m_password = m_passwordField->text();
    m_save = m_savePasswordBox->checkState() != Qt::Unchecked;
    // An empty password is accepted as long as it is not to be saved.
    if (m_password.isEmpty() && m_save) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter a PASSWORD to save it."));
        return;
    }
    const QString url = m_addressField->text();
    SiteList::SiteDetails details;
    details.protocol = RemoteProtocol(m_protocolBox->currentData().toInt());
    // An empty box converts to 0, meaning the protocol's own port. While the address names a port,
    // the box shows that one and it is the number read here.
    details.port = m_portField->text().toInt();
    details.passive = m_modeBox->currentIndex() == 0;
    details.startFolder = m_folderField->text().trimmed();
    if (details.protocol == RemoteProtocol::Sftp) {
        details.keyFile = m_keyFileField->text().trimmed();
        // mid(1) drops only the tilde and keeps the slash: with the home folder /home/ann,
        // "~/keys/site" becomes "/home/ann/keys/site". For other protocols the key file stays
        // empty, whatever the disabled field holds.
        if (details.keyFile.startsWith(QLatin1String("~/")))
            details.keyFile = QDir::homePath() + details.keyFile.mid(1);
    }
    details.localFolder = m_localFolderField->text().trimmed();
    details.uploadOnSave = m_uploadOnSaveBox->isChecked();
    const auto result = m_workspace.sites().storeNewSite(url, m_userField->text(), m_password, m_save, m_key, details);
    m_password.fill(QChar(0));
    m_password.clear();
    // The fields keep their contents, so the user can correct the entry and press ENTER again.
    if (result == SiteList::StoreResult::Duplicate) {
        m_workspace.prompter().message(tr("REDUNDANT LOCATION"),
                           tr("There is already an entry for ") + url + QLatin1Char('.'), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    emit siteStored();
    // close() reaches done() through QDialog's close handling, so the clean-up in closing() runs
    // here as well.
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
    m_passwordField->clear();
    // Comes after the hiding, which moves the focus by itself.
    focusActivePage(m_workspace);
}
