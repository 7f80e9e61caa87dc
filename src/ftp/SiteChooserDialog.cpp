/*
 * Lays out a modal dialog that shows one site and reports what the user does with it. The buttons
 * and the two publishing controls are wired straight to the dialog's own signals, so nothing here
 * connects, deletes, stores or even closes the window. The owner fills it through showSite and
 * showPublishing, then reads the position, folder and check box back when a signal arrives, since
 * the signals carry no values.
 */
#include "ftp/SiteChooserDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

SiteChooserDialog::SiteChooserDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmToUp"));
    setModal(true);
    m_siteLabel = new QLabel(this);
    m_siteLabel->setObjectName(QStringLiteral("lblSite"));
    m_siteLabel->setAlignment(Qt::AlignCenter);
    m_uploadButton = new QPushButton(tr("Connect"), this);
    m_uploadButton->setObjectName(QStringLiteral("cmdUpload"));
    m_uploadButton->setDefault(true);
    m_deleteButton = new QPushButton(tr("Delete"), this);
    m_deleteButton->setObjectName(QStringLiteral("cmdDelete"));
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    m_localFolderField = new QLineEdit(this);
    m_localFolderField->setObjectName(QStringLiteral("localFolderField"));
    m_uploadOnSaveBox = new QCheckBox(tr("Upload on Save"), this);
    m_uploadOnSaveBox->setObjectName(QStringLiteral("chkUploadOnSave"));
    auto *publishing = new QFormLayout;
    publishing->addRow(tr("Local Folder"), m_localFolderField);
    publishing->addRow(QString(), m_uploadOnSaveBox);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_uploadButton);
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_siteLabel);
    layout->addLayout(publishing);
    layout->addLayout(buttons);

    connect(m_uploadButton, &QPushButton::clicked, this, &SiteChooserDialog::connectChosen);
    connect(m_deleteButton, &QPushButton::clicked, this, &SiteChooserDialog::deleteChosen);
    connect(m_cancelButton, &QPushButton::clicked, this, &SiteChooserDialog::cancelChosen);
    // The folder is reported when editing ends (Return or loss of focus), not at each keystroke;
    // the box reports each switch. Both share one signal, so a receiver reads both values.
    connect(m_localFolderField, &QLineEdit::editingFinished, this, &SiteChooserDialog::publishingChanged);
    connect(m_uploadOnSaveBox, &QCheckBox::toggled, this, &SiteChooserDialog::publishingChanged);
}

void SiteChooserDialog::showPublishing(const QString &localFolder, bool uploadOnSave)
{
    // Blocked until the method returns: setChecked would otherwise emit toggled, and filling the
    // dialog would look like a change by the user.
    const QSignalBlocker quietFolder(m_localFolderField), quietBox(m_uploadOnSaveBox);
    m_localFolderField->setText(localFolder);
    m_uploadOnSaveBox->setChecked(uploadOnSave);
}

QString SiteChooserDialog::localFolder() const
{
    return m_localFolderField->text();
}

bool SiteChooserDialog::uploadOnSave() const
{
    return m_uploadOnSaveBox->isChecked();
}

void SiteChooserDialog::showSite(const QString &url, int position)
{
    setWindowTitle(url);
    // The label keeps the text's own line break; a label shows a bare LF as the new line.
    m_siteText = tr("Connect to this site or\r\nDelete entry from FTP list.");
    // QString::replace edits in place, so it works on a copy and m_siteText keeps its CR LF for
    // siteText().
    m_siteLabel->setText(QString(m_siteText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_position = position;
}
