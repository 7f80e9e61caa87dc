#include "files/AddTemplateDialog.h"

#include "shell/PageWindow.h"
#include "files/TemplateCommands.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AddTemplateDialog::AddTemplateDialog(TemplateCommands &commands, PageWindow *page, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
    , m_page(page)
{
    setObjectName(QStringLiteral("frmTemplatesAdd"));
    setWindowTitle(QStringLiteral("Add a Template"));
    setModal(true);

    lblFilename = new QLabel(QStringLiteral("Enter a filename for the template\n(ex. template1.htm)"), this);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    txtFilename = new QLineEdit(this);
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    txtFilename->setAccessibleName(QStringLiteral("Enter a filename for the template"));
    lblFilename->setBuddy(txtFilename);
    lblID = new QLabel(QStringLiteral("Enter an ID for the template\n(ex. My Cool Template)"), this);
    lblID->setObjectName(QStringLiteral("lblID"));
    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txtID"));
    txtID->setAccessibleName(QStringLiteral("Enter an ID for the template"));
    lblID->setBuddy(txtID);

    cmdEnter = new QPushButton(QStringLiteral("Enter"), this);
    cmdEnter->setObjectName(QStringLiteral("cmdEnter"));
    cmdEnter->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblFilename, 0, 0);
    layout->addWidget(txtFilename, 1, 0);
    layout->addWidget(lblID, 2, 0);
    layout->addWidget(txtID, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEnter);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 4, 0);

    connect(cmdEnter, &QPushButton::clicked, this, &AddTemplateDialog::enter);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AddTemplateDialog::enter()
{
    // Refusals leave the entries as typed, ready to be corrected.
    if (m_commands.addTemplate(txtFilename->text(), txtID->text(), m_page))
        accept();
}
