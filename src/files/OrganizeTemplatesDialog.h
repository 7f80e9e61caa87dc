/*
 * A modal form that hands its result to a TemplateCommands object, held by reference, which must
 * outlive the dialog.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TemplateCommands;

// "Organize Templates": rename a template's ID or move its file to the trash.
class OrganizeTemplatesDialog : public QDialog
{
    Q_OBJECT

public:
    // None holds until a radio button is clicked; enter() does nothing in that state.
    enum class Mode { None, Rename, Delete };

    explicit OrganizeTemplatesDialog(TemplateCommands &commands, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_templateBox = nullptr;
    // Index 0 stands for Rename and index 1 for Delete, as connected in the constructor.
    QRadioButton *m_changeOptions[2] = {};
    QLineEdit *m_renameField = nullptr;
    QPushButton *m_enterButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    void chooseMode(Mode mode);
    void templateChosen();
    void enter();

    TemplateCommands &m_commands;
    Mode m_mode = Mode::None;
};
