#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class SpellSession;

// Walks the misspelt words of a session: the word in its sentence, suggestions,
// Change, Change All, Ignore, Ignore All, Add, Cancel. Closes itself (accepted)
// after the last word; Cancel keeps the changes made so far.
class SpellDialog : public QDialog
{
    Q_OBJECT

public:
    // The session must stand on a misspelt word.
    SpellDialog(SpellSession &session, QWidget *parent = nullptr);

    // The misspelt word on show.
    QString currentWord() const;

    QTextEdit *txtSentence = nullptr;
    QLineEdit *txtChangeTo = nullptr;
    QListWidget *lstSuggestions = nullptr;
    QPushButton *cmdChange = nullptr;
    QPushButton *cmdChangeAll = nullptr;
    QPushButton *cmdIgnore = nullptr;
    QPushButton *cmdIgnoreAll = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void showCurrent();
    void moveOn();

    SpellSession &m_session;
};
