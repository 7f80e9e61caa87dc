#include "ftp/SiteChooserDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SiteChooserDialog::SiteChooserDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmToUp"));
    setModal(true);
    lblSite = new QLabel(this);
    lblSite->setObjectName(QStringLiteral("lblSite"));
    lblSite->setAlignment(Qt::AlignCenter);
    cmdUpload = new QPushButton(QStringLiteral("Connect"), this);
    cmdUpload->setObjectName(QStringLiteral("cmdUpload"));
    cmdUpload->setDefault(true);
    cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpload);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSite);
    layout->addLayout(buttons);
}

void SiteChooserDialog::retUpOpt(const QString &url, int position)
{
    setWindowTitle(url);
    // The label keeps the text's own line break; a label shows a bare LF as the new line.
    m_siteText = QStringLiteral("Connect to this site or\r\nDelete entry from FTP list.");
    lblSite->setText(QString(m_siteText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_position = position;
}
