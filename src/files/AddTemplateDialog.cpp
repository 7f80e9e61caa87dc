/*
 * Gathers a file name and an ID and passes them, with the page, to TemplateCommands::addTemplate,
 * whose answer decides whether the dialog closes. The entries are not checked here, so the rules
 * for valid names belong to that call. The page is held in a QPointer, which turns null if the
 * page is destroyed while the dialog is open.
 */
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
    setWindowTitle(tr("Add a Template"));
    setModal(true);

    fileNameLabel = new QLabel(tr("Enter a filename for the template\n(ex. template1.htm)"), this);
    fileNameLabel->setObjectName(QStringLiteral("lblFilename"));
    fileNameField = new QLineEdit(this);
    fileNameField->setObjectName(QStringLiteral("txtFilename"));
    fileNameField->setAccessibleName(tr("Enter a filename for the template"));
    fileNameLabel->setBuddy(fileNameField);
    idLabel = new QLabel(tr("Enter an ID for the template\n(ex. My Cool Template)"), this);
    idLabel->setObjectName(QStringLiteral("lblID"));
    idField = new QLineEdit(this);
    idField->setObjectName(QStringLiteral("txtID"));
    idField->setAccessibleName(tr("Enter an ID for the template"));
    idLabel->setBuddy(idField);

    enterButton = new QPushButton(tr("Enter"), this);
    enterButton->setObjectName(QStringLiteral("cmdEnter"));
    // Return pressed in either line edit clicks this button, so it runs enter() as well.
    enterButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    // Passing this installs the grid on the dialog, and addLayout below hands the button row to
    // the grid, so neither needs deleting.
    auto *layout = new QGridLayout(this);
    layout->addWidget(fileNameLabel, 0, 0);
    layout->addWidget(fileNameField, 1, 0);
    layout->addWidget(idLabel, 2, 0);
    layout->addWidget(idField, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enterButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 4, 0);

    // Enter must not be wired to accept(): that would close the dialog even when the template was
    // refused.
    connect(enterButton, &QPushButton::clicked, this, &AddTemplateDialog::enter);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AddTemplateDialog::enter()
{
    // Refusals leave the entries as typed, ready to be corrected.
    if (m_commands.addTemplate(fileNameField->text(), idField->text(), m_page))
        accept();
}
