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

    QTextEdit *sentenceField = nullptr;
    QLineEdit *changeToField = nullptr;
    QListWidget *suggestionList = nullptr;
    QPushButton *changeButton = nullptr;
    QPushButton *changeAllButton = nullptr;
    QPushButton *ignoreButton = nullptr;
    QPushButton *ignoreAllButton = nullptr;
    QPushButton *addWordButton = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    void showCurrent();
    void moveOn();

    SpellSession &m_session;
};
