#include "ftp/EditSiteDialog.h"

#include "core/common/Prompter.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "ftp/WindowPlacement.h"
#include "shell/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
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
    siteBox = new QComboBox(this);
    siteBox->setObjectName(QStringLiteral("cboEditSite"));
    addressField = edit("txtEditURL");
    addressField->setPlaceholderText(tr("user@host:port, or host"));
    userField = edit("txtEditName");
    passwordField = edit("txtEditPassWord");
    passwordField->setEchoMode(QLineEdit::Password);
    passwordField->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    savePasswordBox = new QCheckBox(tr("Save Password"), this);
    savePasswordBox->setObjectName(QStringLiteral("chkEditPass"));
    protocolBox = new QComboBox(this);
    protocolBox->setObjectName(QStringLiteral("cboEditProtocol"));
    for (const RemoteProtocol p : {RemoteProtocol::Ftp, RemoteProtocol::FtpTls, RemoteProtocol::Sftp})
        protocolBox->addItem(SiteList::protocolName(p), int(p));
    portField = edit("txtEditPort");
    portField->setValidator(new QIntValidator(1, 65535, portField));
    modeBox = new QComboBox(this);
    modeBox->setObjectName(QStringLiteral("cboEditMode"));
    modeBox->addItems({tr("Passive"), tr("Active")});
    folderField = edit("txtEditFolder");
    localFolderField = edit("txtEditLocalFolder");
    uploadOnSaveBox = new QCheckBox(tr("Upload on Save"), this);
    uploadOnSaveBox->setObjectName(QStringLiteral("chkEditUploadOnSave"));

    auto *form = new QFormLayout;
    form->addRow(tr("&Site"), siteBox);
    form->addRow(tr("FTP &URL"), addressField);
    form->addRow(tr("&Name"), userField);
    form->addRow(tr("&Password"), passwordField);
    form->addRow(QString(), savePasswordBox);
    form->addRow(tr("P&rotocol"), protocolBox);
    form->addRow(tr("P&ort"), portField);
    form->addRow(tr("&Mode"), modeBox);
    form->addRow(tr("S&tart Folder"), folderField);
    form->addRow(tr("&Local Folder"), localFolderField);
    form->addRow(QString(), uploadOnSaveBox);
    // Each field is named on the accessibility bus as its label reads.
    for (int row = 0; row < form->rowCount(); ++row) {
        QWidget *field = form->itemAt(row, QFormLayout::FieldRole)->widget();
        if (QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole))
            field->setAccessibleName(label->widget()->property("text").toString().remove(QLatin1Char('&')));
    }
    auto *buttons = new QDialogButtonBox(this);
    saveButton = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("cmdEditSave"));
    cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cmdEditCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(siteBox, &QComboBox::activated, this, [this](int row) { showSite(siteBox->itemData(row).toInt()); });
    connect(protocolBox, &QComboBox::currentIndexChanged, this, [this] {
        const auto protocol = RemoteProtocol(protocolBox->currentData().toInt());
        portField->setPlaceholderText(QString::number(FtpClient::defaultPort(protocol)));
        modeBox->setEnabled(protocol != RemoteProtocol::Sftp);
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

int EditSiteDialog::position() const
{
    return siteBox->currentData().toInt();
}

void EditSiteDialog::openOn(int position)
{
    siteBox->clear();
    for (int p = 0; p < SiteList::capacity; ++p) {
        const SiteList::UploadSite s = SiteList::site(p);
        if (!s.url.isEmpty())
            siteBox->addItem(SiteAddress::shown(s.url, s.user, s.details.protocol, s.details.port), p);
    }
    if (siteBox->count() == 0) {
        m_workspace.prompter().message(tr("NO SITES LISTED"), tr("Must enter NEW FTP info before you can upload files."));
        return;
    }
    const int row = siteBox->findData(position);
    showSite(siteBox->itemData(row >= 0 ? row : 0).toInt());
    setModal(true);
    show();
    placeAtTopRightOf(*this, m_workspace.window());
    raise();
    activateWindow();
    addressField->setFocus();
}

void EditSiteDialog::showSite(int position)
{
    siteBox->setCurrentIndex(siteBox->findData(position));
    const SiteList::UploadSite s = SiteList::site(position);
    addressField->setText(s.url);
    userField->setText(s.user);
    passwordField->clear();
    m_hadPassword = SiteList::hasStoredPassword(position);
    passwordField->setPlaceholderText(m_hadPassword ? tr("(stored; type to change)") : QString());
    savePasswordBox->setChecked(m_hadPassword);
    protocolBox->setCurrentIndex(protocolBox->findData(int(s.details.protocol)));
    portField->setText(s.details.port > 0 ? QString::number(s.details.port) : QString());
    modeBox->setCurrentIndex(s.details.passive ? 0 : 1);
    folderField->setText(s.details.startFolder);
    localFolderField->setText(s.details.localFolder);
    uploadOnSaveBox->setChecked(s.details.uploadOnSave);
}

bool EditSiteDialog::save()
{
    Prompter &prompter = m_workspace.prompter();
    const QString reminder = tr("REMINDER");
    if (const auto scheme = SiteList::protocolOfScheme(addressField->text()))
        protocolBox->setCurrentIndex(protocolBox->findData(int(*scheme)));
    const QString url = SiteList::stripScheme(addressField->text().trimmed());
    if (url.isEmpty()) {
        prompter.message(reminder, tr("You need to enter an FTP URL."));
        addressField->setFocus();
        return false;
    }
    if (!SiteList::looksLikeHost(url)) {
        prompter.message(tr("FTP URL NEEDED"), tr("You must enter a valid FTP URL, for example: \r\nftp.example.com"),
                         MsgButtons::Ok, MsgIcon::Information);
        addressField->setFocus();
        return false;
    }
    // The user the address names is the one who logs in.
    QString user = userField->text();
    if (const QString named = SiteAddress::split(url).user; !named.isEmpty())
        user = named;
    if (user.isEmpty()) {
        prompter.message(reminder, tr("You need to enter a USER NAME."));
        userField->setFocus();
        return false;
    }
    SiteList::SiteEdit edit;
    edit.url = url;
    edit.user = user;
    const bool saveIt = savePasswordBox->isChecked();
    if (!saveIt) {
        edit.password = SiteList::SiteEdit::Password::Forget;
    } else if (!passwordField->text().isEmpty()) {
        edit.password = SiteList::SiteEdit::Password::Replace;
        edit.newPassword = passwordField->text();
    } else if (!m_hadPassword) {
        prompter.message(reminder, tr("You need to enter a PASSWORD to save it."));
        passwordField->setFocus();
        return false;
    }
    edit.details.protocol = RemoteProtocol(protocolBox->currentData().toInt());
    edit.details.port = portField->text().toInt();
    edit.details.passive = modeBox->currentIndex() == 0;
    edit.details.startFolder = folderField->text().trimmed();
    edit.details.localFolder = localFolderField->text().trimmed();
    edit.details.uploadOnSave = uploadOnSaveBox->isChecked();
    const int p = position();
    const SiteList::UpdateResult result = SiteList::updateSite(p, edit, scrambleKey(m_workspace.settings()));
    edit.newPassword.fill(QChar(0));
    if (result == SiteList::UpdateResult::Duplicate) {
        prompter.message(tr("REDUNDANT LOCATION"), tr("There is already an entry for ") + url + QLatin1Char('.'),
                         MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    if (result == SiteList::UpdateResult::NoSuchSite) {
        prompter.message(tr("NO SITES LISTED"), tr("Must enter NEW FTP info before you can upload files."));
        return false;
    }
    emit siteEdited(p);
    return true;
}

void EditSiteDialog::done(int result)
{
    // A typed password is not kept in a hidden window.
    passwordField->clear();
    QDialog::done(result);
    focusActivePage(m_workspace);
}
