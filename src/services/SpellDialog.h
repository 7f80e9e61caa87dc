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

private:
    QTextEdit *m_sentenceField = nullptr;
    QLineEdit *m_changeToField = nullptr;
    QListWidget *m_suggestionList = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_changeAllButton = nullptr;
    QPushButton *m_ignoreButton = nullptr;
    QPushButton *m_ignoreAllButton = nullptr;
    QPushButton *m_addWordButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    void showCurrent();
    void moveOn();

    SpellSession &m_session;
};
