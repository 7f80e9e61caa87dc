/*
 * Shows a modal form with two text fields and hands what was typed, unchanged, to
 * TemplateCommands::addTemplate() along with the page given at construction. The dialog checks
 * nothing itself: a true answer closes it as accepted, a false one keeps it open. Cancel closes it
 * without calling the command.
 */
#include "files/AddTemplateDialog.h"

#include "shell/PageWindow.h"
#include "files/TemplateCommands.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// commands is kept by reference and must outlive the dialog. The page is kept in a QPointer, so if
// it is destroyed while the dialog is up, enter() passes null and not a dangling pointer.
AddTemplateDialog::AddTemplateDialog(TemplateCommands &commands, PageWindow *page, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
    , m_page(page)
{
    setObjectName(QStringLiteral("frmTemplatesAdd"));
    setWindowTitle(tr("Add a Template"));
    setModal(true);

    m_fileNameLabel = new QLabel(tr("Enter a filename for the template\n(ex. template1.htm)"), this);
    m_fileNameLabel->setObjectName(QStringLiteral("lblFilename"));
    m_fileNameField = new QLineEdit(this);
    m_fileNameField->setObjectName(QStringLiteral("txtFilename"));
    // The accessible name leaves out the example that the label shows on its second line.
    m_fileNameField->setAccessibleName(tr("Enter a filename for the template"));
    m_fileNameLabel->setBuddy(m_fileNameField);
    m_idLabel = new QLabel(tr("Enter an ID for the template\n(ex. My Cool Template)"), this);
    m_idLabel->setObjectName(QStringLiteral("lblID"));
    m_idField = new QLineEdit(this);
    m_idField->setObjectName(QStringLiteral("txtID"));
    m_idField->setAccessibleName(tr("Enter an ID for the template"));
    m_idLabel->setBuddy(m_idField);

    m_enterButton = new QPushButton(tr("Enter"), this);
    m_enterButton->setObjectName(QStringLiteral("cmdEnter"));
    // As the default button it also answers the Enter key in either field, which then takes the
    // same way as a click.
    m_enterButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_fileNameLabel, 0, 0);
    layout->addWidget(m_fileNameField, 1, 0);
    layout->addWidget(m_idLabel, 2, 0);
    layout->addWidget(m_idField, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_enterButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons, 4, 0);

    connect(m_enterButton, &QPushButton::clicked, this, &AddTemplateDialog::enter);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AddTemplateDialog::enter()
{
    // Refusals leave the entries as typed, ready to be corrected.
    if (m_commands.addTemplate(m_fileNameField->text(), m_idField->text(), m_page))
        accept();
}
