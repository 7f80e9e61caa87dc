/*
 * Edits a listed upload site in a modal dialog. openOn() fills the site box with the occupied
 * positions and showSite() loads one of them into the fields; picking another site in the box
 * loads that one the same way. save() checks the fields, builds a SiteEdit and passes it to
 * updateSite() for the position selected in the box. The stored password is not loaded:
 * m_hadPassword only remembers that there is one, so that an empty password box can mean
 * "unchanged". The dialog closes only when save() returns true or the user cancels.
 */
#include "ftp/EditSiteDialog.h"

#include "core/common/Prompter.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "core/transfer/ExclusionList.h"
#include "ftp/AddressPortField.h"
#include "ftp/WindowPlacement.h"
#include "shell/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

EditSiteDialog::EditSiteDialog(Workspace &workspace)
    : QDialog(&workspace.window())
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmEditSite"));
    setWindowTitle(tr("Edit Site"));
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(240);
        return e;
    };
    m_siteBox = new QComboBox(this);
    m_siteBox->setObjectName(QStringLiteral("cboEditSite"));
    m_addressField = edit("txtEditURL");
    m_addressField->setPlaceholderText(tr("user@host:port, or host"));
    m_userField = edit("txtEditName");
    m_passwordField = edit("txtEditPassWord");
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    m_savePasswordBox = new QCheckBox(tr("Save Password"), this);
    m_savePasswordBox->setObjectName(QStringLiteral("chkEditPass"));
    m_protocolBox = new QComboBox(this);
    m_protocolBox->setObjectName(QStringLiteral("cboEditProtocol"));
    // The enum value is kept as item data, so showSite() and save() find a protocol by value and
    // not by row.
    for (const RemoteProtocol p : {RemoteProtocol::Ftp, RemoteProtocol::FtpTls, RemoteProtocol::Sftp})
        m_protocolBox->addItem(SiteList::protocolName(p), int(p));
    m_portField = edit("txtEditPort");
    m_portField->setValidator(new QIntValidator(1, 65535, m_portField));
    m_portFollow = new AddressPortField(*m_addressField, *m_portField);
    m_modeBox = new QComboBox(this);
    m_modeBox->setObjectName(QStringLiteral("cboEditMode"));
    // Index 0 is passive and index 1 active; showSite() and save() both rely on this order.
    m_modeBox->addItems({tr("Passive"), tr("Active")});
    m_folderField = edit("txtEditFolder");
    m_localFolderField = edit("txtEditLocalFolder");
    m_uploadOnSaveBox = new QCheckBox(tr("Upload on Save"), this);
    m_uploadOnSaveBox->setObjectName(QStringLiteral("chkEditUploadOnSave"));
    m_keyFileField = edit("txtEditKeyFile");
    m_keyFileField->setPlaceholderText(tr("SFTP: the usual key files only"));
    m_connectionsBox = new QSpinBox(this);
    m_connectionsBox->setObjectName(QStringLiteral("spnEditConnections"));
    m_connectionsBox->setRange(1, SiteList::maxConnections);
    m_exclusionsField = new QPlainTextEdit(this);
    m_exclusionsField->setObjectName(QStringLiteral("txtEditExclusions"));
    // Without this, Tab would type a tab character into the patterns and the keyboard could not
    // move on to the buttons.
    m_exclusionsField->setTabChangesFocus(true);
    m_exclusionsField->setFixedHeight(m_exclusionsField->fontMetrics().lineSpacing() * 5);
    m_exclusionsField->setToolTip(tr("One pattern a line: a name ending with \"/\" is a folder, \"*\" stands for any characters"));

    auto *form = new QFormLayout;
    form->addRow(tr("&Site"), m_siteBox);
    form->addRow(tr("FTP &URL"), m_addressField);
    form->addRow(tr("&Name"), m_userField);
    form->addRow(tr("&Password"), m_passwordField);
    form->addRow(QString(), m_savePasswordBox);
    form->addRow(tr("P&rotocol"), m_protocolBox);
    form->addRow(tr("P&ort"), m_portField);
    form->addRow(tr("&Mode"), m_modeBox);
    form->addRow(tr("S&tart Folder"), m_folderField);
    form->addRow(tr("&Local Folder"), m_localFolderField);
    form->addRow(QString(), m_uploadOnSaveBox);
    form->addRow(tr("&Key File"), m_keyFileField);
    form->addRow(tr("&Connections"), m_connectionsBox);
    form->addRow(tr("Skip in Fol&ders"), m_exclusionsField);
    // Each field is named on the accessibility bus as its label reads.
    for (int row = 0; row < form->rowCount(); ++row) {
        QWidget *field = form->itemAt(row, QFormLayout::FieldRole)->widget();
        // The check box rows were added with an empty label text and so have no label item; they
        // keep the name from their own text. For the others the shortcut mark is removed, so
        // "P&rotocol" is announced as "Protocol". The text is read as a property because the
        // layout returns a plain QWidget.
        if (QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole))
            field->setAccessibleName(label->widget()->property("text").toString().remove(QLatin1Char('&')));
    }
    auto *buttons = new QDialogButtonBox(this);
    m_saveButton = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    m_saveButton->setObjectName(QStringLiteral("cmdEditSave"));
    m_cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("cmdEditCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // activated is sent only for a choice made by the user. The filling in openOn() and the
    // setCurrentIndex() in showSite() therefore do not load a site a second time. What was typed
    // for the previous site is replaced without being stored.
    connect(m_siteBox, &QComboBox::activated, this, [this](int row) { showSite(m_siteBox->itemData(row).toInt()); });
    connect(m_protocolBox, &QComboBox::currentIndexChanged, this, [this] {
        const auto protocol = RemoteProtocol(m_protocolBox->currentData().toInt());
        m_portField->setPlaceholderText(QString::number(FtpClient::defaultPort(protocol)));
        m_modeBox->setEnabled(protocol != RemoteProtocol::Sftp);
    });
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The number in the site list, carried as item data. It differs from the row in the box as soon as
// an earlier position is empty.
int EditSiteDialog::position() const
{
    return m_siteBox->currentData().toInt();
}

// With sites at positions 0, 2 and 5 the box has rows 0, 1 and 2. openOn(2) finds row 1; openOn(3)
// finds none and falls back to row 0, which is position 0. With no sites at all it gives a message
// and the dialog is not shown.
void EditSiteDialog::openOn(int position)
{
    m_siteBox->clear();
    for (int p = 0; p < SiteList::capacity; ++p) {
        const SiteList::UploadSite s = m_workspace.sites().site(p);
        if (!s.url.isEmpty())
            m_siteBox->addItem(SiteAddress::shown(s.url, s.user, s.details.protocol, s.details.port), p);
    }
    if (m_siteBox->count() == 0) {
        m_workspace.prompter().message(tr("NO SITES LISTED"), tr("Must enter NEW FTP info before you can upload files."));
        return;
    }
    const int row = m_siteBox->findData(position);
    showSite(m_siteBox->itemData(row >= 0 ? row : 0).toInt());
    // Has to come before show(), as Qt applies a change of modality only when the window is next
    // shown.
    setModal(true);
    show();
    placeAtTopRightOf(*this, m_workspace.window());
    raise();
    activateWindow();
    m_addressField->setFocus();
}

// Expects a position that is listed in the box, which both callers take from its item data.
void EditSiteDialog::showSite(int position)
{
    m_siteBox->setCurrentIndex(m_siteBox->findData(position));
    const SiteList::UploadSite s = m_workspace.sites().site(position);
    m_addressField->setText(s.url);
    m_userField->setText(s.user);
    m_passwordField->clear();
    // Remembered for save(), which uses it to tell "keep the stored password" from "a password is
    // missing". The placeholder tells the user the same.
    m_hadPassword = m_workspace.sites().hasStoredPassword(position);
    m_passwordField->setPlaceholderText(m_hadPassword ? tr("(stored; type to change)") : QString());
    m_savePasswordBox->setChecked(m_hadPassword);
    m_protocolBox->setCurrentIndex(m_protocolBox->findData(int(s.details.protocol)));
    // If the address just set names a port, the box is locked on it and this setting is held back
    // until the address names none.
    m_portFollow->setSetting(s.details.port);
    m_modeBox->setCurrentIndex(s.details.passive ? 0 : 1);
    m_folderField->setText(s.details.startFolder);
    m_localFolderField->setText(s.details.localFolder);
    m_uploadOnSaveBox->setChecked(s.details.uploadOnSave);
    m_keyFileField->setText(s.details.keyFile);
    m_connectionsBox->setValue(s.details.connections);
    // A site without a list of its own shows the defaults, one pattern a line; save() recognises
    // them if they are left as they are.
    m_exclusionsField->setPlainText(s.details.exclusions.value_or(ExclusionList::defaults()).join(QLatin1Char('\n')));
}

// Tests the address, user name and password in that order and stops at the first failure, with the
// focus put in the field concerned. Nothing is stored before updateSite(), so a false return
// leaves the site as it was.
bool EditSiteDialog::save()
{
    Prompter &prompter = m_workspace.prompter();
    const QString reminder = tr("REMINDER");
    if (const auto scheme = SiteList::protocolOfScheme(m_addressField->text()))
        m_protocolBox->setCurrentIndex(m_protocolBox->findData(int(*scheme)));
    // The cleaned address goes into a local variable; unlike in the Add dialog, the field keeps
    // the text as typed, even when it is refused.
    const QString url = SiteList::stripScheme(m_addressField->text().trimmed());
    if (url.isEmpty()) {
        prompter.message(reminder, tr("You need to enter an FTP URL."));
        m_addressField->setFocus();
        return false;
    }
    if (!SiteList::looksLikeHost(url)) {
        prompter.message(tr("FTP URL NEEDED"), tr("You must enter a valid FTP URL, for example: \r\nftp.example.com"),
                         MsgButtons::Ok, MsgIcon::Information);
        m_addressField->setFocus();
        return false;
    }
    // The user the address names is the one who logs in.
    QString user = m_userField->text();
    if (const QString named = SiteAddress::split(url).user; !named.isEmpty())
        user = named;
    if (user.isEmpty()) {
        prompter.message(reminder, tr("You need to enter a USER NAME."));
        m_userField->setFocus();
        return false;
    }
    SiteList::SiteEdit edit;
    edit.url = url;
    edit.user = user;
    const bool saveIt = m_savePasswordBox->isChecked();
    // A cleared box forgets the password, whatever is typed, and typed text replaces it. An empty
    // field with a stored password leaves edit.password at its initial value, which keeps the old
    // one. An empty field with nothing stored is refused.
    if (!saveIt) {
        edit.password = SiteList::SiteEdit::Password::Forget;
    } else if (!m_passwordField->text().isEmpty()) {
        edit.password = SiteList::SiteEdit::Password::Replace;
        edit.newPassword = m_passwordField->text();
    } else if (!m_hadPassword) {
        prompter.message(reminder, tr("You need to enter a PASSWORD to save it."));
        m_passwordField->setFocus();
        return false;
    }
    edit.details.protocol = RemoteProtocol(m_protocolBox->currentData().toInt());
    // An empty box gives 0, the setting for the protocol's own port.
    edit.details.port = m_portField->text().toInt();
    edit.details.passive = m_modeBox->currentIndex() == 0;
    edit.details.startFolder = m_folderField->text().trimmed();
    edit.details.localFolder = m_localFolderField->text().trimmed();
    edit.details.uploadOnSave = m_uploadOnSaveBox->isChecked();
    edit.details.keyFile = m_keyFileField->text().trimmed();
    edit.details.connections = m_connectionsBox->value();
    // Blank lines and outer spaces are dropped, so "*.o", an empty line and " build/ " give two
    // patterns. The comparison below includes the order, so the defaults in a different order
    // count as a list of the site's own.
    QStringList patterns;
    for (const QString &line : m_exclusionsField->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            patterns.append(line.trimmed());
    // The default list as it stands stays the default, and follows it when it changes.
    if (patterns != ExclusionList::defaults())
        edit.details.exclusions = patterns;
    const int p = position();
    const SiteList::UpdateResult result = m_workspace.sites().updateSite(p, edit, scrambleKey(m_workspace.settings()));
    edit.newPassword.fill(QChar(0));
    // The new address and user may match another entry; the dialog stays open so they can be
    // changed.
    if (result == SiteList::UpdateResult::Duplicate) {
        prompter.message(tr("REDUNDANT LOCATION"), tr("There is already an entry for ") + url + QLatin1Char('.'),
                         MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    if (result == SiteList::UpdateResult::NoSuchSite) {
        prompter.message(tr("NO SITES LISTED"), tr("Must enter NEW FTP info before you can upload files."));
        return false;
    }
    // Sent before the caller's accept(), so listeners run while the dialog is still open.
    emit siteEdited(p);
    return true;
}

void EditSiteDialog::done(int result)
{
    // A typed password is not kept in a hidden window.
    m_passwordField->clear();
    QDialog::done(result);
    // Runs for Save and Cancel alike, after the base class has hidden the dialog.
    focusActivePage(m_workspace);
}
