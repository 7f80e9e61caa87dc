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
    setWindowTitle(QStringLiteral("Organize Templates"));
    setModal(true);
    setMinimumWidth(260);

    cboTemplates = new QComboBox(this);
    cboTemplates->setObjectName(QStringLiteral("cboTemplates"));
    cboTemplates->setEditable(false);
    cboTemplates->setPlaceholderText(QStringLiteral("Template List"));
    cboTemplates->setAccessibleName(QStringLiteral("Template List"));
    // The slots are compact after every rebuild: the list ends at the first empty ID.
    for (const TemplateSlot &t : Templates::readSlots()) {
        if (t.id.isEmpty())
            break;
        cboTemplates->addItem(t.id);
    }
    cboTemplates->setCurrentIndex(-1);

    optChange[0] = new QRadioButton(QStringLiteral("ReName"), this);
    optChange[0]->setObjectName(QStringLiteral("optChange_0"));
    optChange[0]->setToolTip(QStringLiteral("Re Names the name in Templates menu, NOT the file."));
    optChange[1] = new QRadioButton(QStringLiteral("Delete"), this);
    optChange[1]->setObjectName(QStringLiteral("optChange_1"));
    optChange[1]->setToolTip(QStringLiteral("Deletes the entry in the Templates menu, NOT the file."));

    txtRename = new QLineEdit(QStringLiteral("Enter Name for Template"), this);
    txtRename->setObjectName(QStringLiteral("txtRename"));
    txtRename->setToolTip(QStringLiteral("New name will appear in Template List Menu."));
    txtRename->setAccessibleName(QStringLiteral("Enter Name for Template"));
    txtRename->setEnabled(false);
    txtRename->installEventFilter(this);

    cmdEnter = new QPushButton(QStringLiteral("Enter"), this);
    cmdEnter->setObjectName(QStringLiteral("cmdEnter"));
    cmdEnter->setEnabled(false);
    cmdEnter->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(cboTemplates, 0, 0, 1, 2);
    layout->addWidget(optChange[0], 1, 0);
    layout->addWidget(optChange[1], 1, 1);
    layout->addWidget(txtRename, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEnter);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(optChange[0], &QRadioButton::clicked, this, [this] { chooseMode(Mode::Rename); });
    connect(optChange[1], &QRadioButton::clicked, this, [this] { chooseMode(Mode::Delete); });
    connect(cboTemplates, &QComboBox::currentIndexChanged, this, &OrganizeTemplatesDialog::templateChosen);
    connect(cmdEnter, &QPushButton::clicked, this, &OrganizeTemplatesDialog::enter);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OrganizeTemplatesDialog::chooseMode(Mode mode)
{
    m_mode = mode;
    cmdEnter->setEnabled(true);
    if (mode == Mode::Rename && cboTemplates->currentIndex() >= 0) {
        txtRename->setEnabled(true);
        txtRename->setFocus();
    }
}

void OrganizeTemplatesDialog::templateChosen()
{
    if (m_mode == Mode::Rename && cboTemplates->currentIndex() >= 0) {
        txtRename->setEnabled(true);
        txtRename->setFocus();
    }
}

bool OrganizeTemplatesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The whole text is selected on focus, so typing replaces the hint. Deferred: a
    // mouse press that gave the focus would otherwise place the caret and undo it.
    if (watched == txtRename && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtRename, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void OrganizeTemplatesDialog::enter()
{
    const int p = cboTemplates->currentIndex();
    if (p < 0)
        return;
    bool done = false;
    if (m_mode == Mode::Rename)
        done = m_commands.renameTemplate(p, txtRename->text());
    else if (m_mode == Mode::Delete)
        done = m_commands.deleteTemplate(p);
    if (done)
        accept();
}
