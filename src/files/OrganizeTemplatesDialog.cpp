/*
 * Collects a template and an action, then has TemplateCommands carry the action out; the dialog
 * itself changes neither slots nor files. The template and the action can be chosen in either
 * order, and chooseMode() and templateChosen() each check for the other half before opening the
 * name field. enter() passes the list position on as the slot number, which holds because the list
 * is filled from slot 0 without gaps. The dialog closes only when the command reports success.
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

    m_templateBox = new QComboBox(this);
    m_templateBox->setObjectName(QStringLiteral("cboTemplates"));
    m_templateBox->setEditable(false);
    m_templateBox->setPlaceholderText(tr("Template List"));
    m_templateBox->setAccessibleName(tr("Template List"));
    // The slots are compact after every rebuild: the list ends at the first empty ID.
    for (const TemplateSlot &t : Templates::readSlots(m_commands.settings())) {
        if (t.id.isEmpty())
            break;
        m_templateBox->addItem(t.id);
    }
    // QComboBox selects the first item added to an empty list by itself. Clearing that shows the
    // placeholder and makes the user pick a template before enter() acts. It happens before the
    // signal is connected, so templateChosen() does not run for it.
    m_templateBox->setCurrentIndex(-1);

    m_changeOptions[0] = new QRadioButton(tr("ReName"), this);
    m_changeOptions[0]->setObjectName(QStringLiteral("optChange_0"));
    m_changeOptions[0]->setToolTip(tr("Re Names the name in Templates menu, NOT the file."));
    m_changeOptions[1] = new QRadioButton(tr("Delete"), this);
    m_changeOptions[1]->setObjectName(QStringLiteral("optChange_1"));
    m_changeOptions[1]->setToolTip(tr("Deletes the entry in the Templates menu, NOT the file."));

    m_renameField = new QLineEdit(tr("Enter Name for Template"), this);
    m_renameField->setObjectName(QStringLiteral("txtRename"));
    m_renameField->setToolTip(tr("New name will appear in Template List Menu."));
    m_renameField->setAccessibleName(tr("Enter Name for Template"));
    m_renameField->setEnabled(false);
    m_renameField->installEventFilter(this);

    m_enterButton = new QPushButton(tr("Enter"), this);
    m_enterButton->setObjectName(QStringLiteral("cmdEnter"));
    // Stays off until chooseMode() runs, so a click cannot arrive without an action.
    m_enterButton->setEnabled(false);
    // As the default button it also answers the Return key pressed in the name field.
    m_enterButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_templateBox, 0, 0, 1, 2);
    layout->addWidget(m_changeOptions[0], 1, 0);
    layout->addWidget(m_changeOptions[1], 1, 1);
    layout->addWidget(m_renameField, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_enterButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(m_changeOptions[0], &QRadioButton::clicked, this, [this] { chooseMode(Mode::Rename); });
    connect(m_changeOptions[1], &QRadioButton::clicked, this, [this] { chooseMode(Mode::Delete); });
    connect(m_templateBox, &QComboBox::currentIndexChanged, this, &OrganizeTemplatesDialog::templateChosen);
    connect(m_enterButton, &QPushButton::clicked, this, &OrganizeTemplatesDialog::enter);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Enter is enabled even when no template is selected yet, because enter() checks the selection
// itself. The name field opens only for a rename with a template selected.
void OrganizeTemplatesDialog::chooseMode(Mode mode)
{
    m_mode = mode;
    m_enterButton->setEnabled(true);
    if (mode == Mode::Rename && m_templateBox->currentIndex() >= 0) {
        m_renameField->setEnabled(true);
        m_renameField->setFocus();
    }
}

// Covers the other order, where Rename was clicked first and the template is picked afterwards.
void OrganizeTemplatesDialog::templateChosen()
{
    if (m_mode == Mode::Rename && m_templateBox->currentIndex() >= 0) {
        m_renameField->setEnabled(true);
        m_renameField->setFocus();
    }
}

bool OrganizeTemplatesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The whole text is selected on focus, so typing replaces the hint. Deferred: a
    // mouse press that gave the focus would otherwise place the caret and undo it.
    if (watched == m_renameField && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_renameField, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void OrganizeTemplatesDialog::enter()
{
    // The third list entry gives p = 2 and so addresses slot 2. Sorting or filtering the list
    // would break this match and hit the wrong template.
    const int p = m_templateBox->currentIndex();
    if (p < 0)
        return;
    bool done = false;
    if (m_mode == Mode::Rename)
        done = m_commands.renameTemplate(p, m_renameField->text());
    else if (m_mode == Mode::Delete)
        done = m_commands.deleteTemplate(p);
    // On false, for example when the question about the trash is answered with No, the dialog
    // stays open with its selections intact.
    if (done)
        accept();
}
