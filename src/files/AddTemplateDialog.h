#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class TemplateCommands;
class PageWindow;

// "Add a Template": a file name and an ID for the page being stored.
class AddTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    AddTemplateDialog(TemplateCommands &commands, PageWindow *page, QWidget *parent = nullptr);

private:
    QLabel *m_fileNameLabel = nullptr;
    QLineEdit *m_fileNameField = nullptr;
    QLabel *m_idLabel = nullptr;
    QLineEdit *m_idField = nullptr;
    QPushButton *m_enterButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    void enter();

    TemplateCommands &m_commands;
    QPointer<PageWindow> m_page;
};
