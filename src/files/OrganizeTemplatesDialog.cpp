/*
 * Lets the user pick a template, choose between renaming and deleting it, and carry that out with
 * Enter. The position in templateBox is passed to TemplateCommands as the slot number, so the list
 * must mirror the slots from 0 without gaps. Template and mode can be chosen in either order:
 * chooseMode() and templateChosen() each check whether the other half is there before opening the
 * name field. The dialog closes only when the command reports success.
 */
#include "files/OrganizeTemplatesDialog.h"

#include "files/TemplateCommands.h"
#include "core/files/Templates.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

OrganizeTemplatesDialog::OrganizeTemplatesDialog(TemplateCommands &commands, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("frmTemplatesOrg"));
    setWindowTitle(tr("Organize Templates"));
    setModal(true);
    setMinimumWidth(260);

    templateBox = new QComboBox(this);
    templateBox->setObjectName(QStringLiteral("cboTemplates"));
    templateBox->setEditable(false);
    templateBox->setPlaceholderText(tr("Template List"));
    templateBox->setAccessibleName(tr("Template List"));
    // The slots are compact after every rebuild: the list ends at the first empty ID.
    for (const TemplateSlot &t : Templates::readSlots(m_commands.settings())) {
        // Stopping, not skipping, keeps list position and slot number equal: skipping an empty
        // slot 1 would put slot 2 at position 1.
        if (t.id.isEmpty())
            break;
        templateBox->addItem(t.id);
    }
    // Qt selects the first item added. Clearing that shows the placeholder and makes the user
    // choose a template before Enter can change one.
    templateBox->setCurrentIndex(-1);

    changeOptions[0] = new QRadioButton(tr("ReName"), this);
    changeOptions[0]->setObjectName(QStringLiteral("optChange_0"));
    changeOptions[0]->setToolTip(tr("Re Names the name in Templates menu, NOT the file."));
    changeOptions[1] = new QRadioButton(tr("Delete"), this);
    changeOptions[1]->setObjectName(QStringLiteral("optChange_1"));
    changeOptions[1]->setToolTip(tr("Deletes the entry in the Templates menu, NOT the file."));

    renameField = new QLineEdit(tr("Enter Name for Template"), this);
    renameField->setObjectName(QStringLiteral("txtRename"));
    renameField->setToolTip(tr("New name will appear in Template List Menu."));
    renameField->setAccessibleName(tr("Enter Name for Template"));
    // Opened once Rename and a template are both chosen.
    renameField->setEnabled(false);
    renameField->installEventFilter(this);

    enterButton = new QPushButton(tr("Enter"), this);
    enterButton->setObjectName(QStringLiteral("cmdEnter"));
    enterButton->setEnabled(false);
    // As the default button it also answers the Enter key, but not while it is disabled, which it
    // is until a mode is chosen.
    enterButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(templateBox, 0, 0, 1, 2);
    layout->addWidget(changeOptions[0], 1, 0);
    layout->addWidget(changeOptions[1], 1, 1);
    layout->addWidget(renameField, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enterButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 3, 0, 1, 2);

    // The two buttons exclude each other because they share a parent.
    connect(changeOptions[0], &QRadioButton::clicked, this, [this] { chooseMode(Mode::Rename); });
    connect(changeOptions[1], &QRadioButton::clicked, this, [this] { chooseMode(Mode::Delete); });
    connect(templateBox, &QComboBox::currentIndexChanged, this, &OrganizeTemplatesDialog::templateChosen);
    connect(enterButton, &QPushButton::clicked, this, &OrganizeTemplatesDialog::enter);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void OrganizeTemplatesDialog::chooseMode(Mode mode)
{
    m_mode = mode;
    enterButton->setEnabled(true);
    // With Rename clicked first the index is still -1 and the field stays closed; templateChosen()
    // opens it later. After a change to Delete the field stays open, but enter() reads it only for
    // Rename.
    if (mode == Mode::Rename && templateBox->currentIndex() >= 0) {
        renameField->setEnabled(true);
        renameField->setFocus();
    }
}

void OrganizeTemplatesDialog::templateChosen()
{
    // The counterpart of chooseMode() for a template picked after the mode.
    if (m_mode == Mode::Rename && templateBox->currentIndex() >= 0) {
        renameField->setEnabled(true);
        renameField->setFocus();
    }
}

bool OrganizeTemplatesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The whole text is selected on focus, so typing replaces the hint. Deferred: a
    // mouse press that gave the focus would otherwise place the caret and undo it.
    if (watched == renameField && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, renameField, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void OrganizeTemplatesDialog::enter()
{
    const int p = templateBox->currentIndex();
    // The mode alone enables the button, so Enter can arrive without a template; the dialog then
    // just stays open.
    if (p < 0)
        return;
    // Stays false when a command refuses or the user answers No to the deletion, which leaves the
    // dialog open for another try.
    bool done = false;
    if (m_mode == Mode::Rename)
        done = m_commands.renameTemplate(p, renameField->text());
    else if (m_mode == Mode::Delete)
        done = m_commands.deleteTemplate(p);
    if (done)
        accept();
}
