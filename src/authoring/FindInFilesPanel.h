#pragma once

#include "core/authoring/FindEngine.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The Find in Files panel's controls: what to find (and replace with), where, in which
// files, and the results below. It decides nothing; FindInFilesCommands runs it.
class FindInFilesPanel : public QWidget
{
    Q_OBJECT

public:
    explicit FindInFilesPanel(QWidget *parent = nullptr);

    // The replace row and buttons show for Replace in Files only.
    void setReplaceShown(bool shown);
    bool replaceShown() const;
    FindEngine::SearchOptions options() const;
    // The buttons while a search runs (Cancel on) or not.
    void setRunning(bool running);

    QLineEdit *findField = nullptr;
    QLineEdit *replaceField = nullptr;
    QLabel *replaceLabel = nullptr;
    QCheckBox *matchCase = nullptr;
    QCheckBox *wholeWord = nullptr;
    QCheckBox *regex = nullptr;
    QLineEdit *folderField = nullptr;
    QPushButton *browseButton = nullptr;
    QLineEdit *patternsField = nullptr;
    QPushButton *findButton = nullptr;
    QPushButton *previewButton = nullptr;
    QPushButton *replaceAllButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QTreeWidget *results = nullptr;
    QLabel *summary = nullptr;

signals:
    // The query changed: results shown so far no longer preview it.
    void queryEdited();
};
