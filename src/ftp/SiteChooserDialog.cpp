#include "ftp/SiteChooserDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SiteChooserDialog::SiteChooserDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmToUp"));
    setModal(true);
    siteLabel = new QLabel(this);
    siteLabel->setObjectName(QStringLiteral("lblSite"));
    siteLabel->setAlignment(Qt::AlignCenter);
    uploadButton = new QPushButton(tr("Connect"), this);
    uploadButton->setObjectName(QStringLiteral("cmdUpload"));
    uploadButton->setDefault(true);
    deleteButton = new QPushButton(tr("Delete"), this);
    deleteButton->setObjectName(QStringLiteral("cmdDelete"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    localFolderField = new QLineEdit(this);
    localFolderField->setObjectName(QStringLiteral("localFolderField"));
    uploadOnSaveBox = new QCheckBox(tr("Upload on Save"), this);
    uploadOnSaveBox->setObjectName(QStringLiteral("chkUploadOnSave"));
    auto *publishing = new QFormLayout;
    publishing->addRow(tr("Local Folder"), localFolderField);
    publishing->addRow(QString(), uploadOnSaveBox);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(uploadButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(siteLabel);
    layout->addLayout(publishing);
    layout->addLayout(buttons);
}

void SiteChooserDialog::showSite(const QString &url, int position)
{
    setWindowTitle(url);
    // The label keeps the text's own line break; a label shows a bare LF as the new line.
    m_siteText = tr("Connect to this site or\r\nDelete entry from FTP list.");
    siteLabel->setText(QString(m_siteText).replace(tr("\r\n"), tr("\n")));
    m_position = position;
}
