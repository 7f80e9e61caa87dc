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

    QLabel *fileNameLabel = nullptr;
    QLineEdit *fileNameField = nullptr;
    QLabel *idLabel = nullptr;
    QLineEdit *idField = nullptr;
    QPushButton *enterButton = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    void enter();

    TemplateCommands &m_commands;
    QPointer<PageWindow> m_page;
};
