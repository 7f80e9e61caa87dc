#pragma once

#include "core/authoring/FindEngine.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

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

    // What the fields say.
    QString findText() const;
    void setFindText(const QString &text);
    QString replacement() const;
    QString folderText() const;
    void setFolderText(const QString &text);
    QString patterns() const;
    // Gives the Find box the keyboard, its text selected.
    void focusFind();

    void clearResults();
    // The "Becomes" column beside the text (a preview) or not.
    void showBecomes(bool preview);
    // Rows of files, each with its lines below it; the list owns them.
    void addResults(const QList<QTreeWidgetItem *> &rows);
    void setSummary(const QString &text);
    void setReplaceAllEnabled(bool enabled);

signals:
    // The query changed: results shown so far no longer preview it.
    void queryEdited();
    // Find, Preview (Find with what each line becomes), Replace All, Cancel, Browse pressed.
    void findRequested();
    void previewRequested();
    void replaceAllRequested();
    void cancelRequested();
    void browseRequested();
    // Enter in one of the fields.
    void enterPressed();
    // Enter or a double-click on a result.
    void resultActivated(QTreeWidgetItem *row);

private:
    QLineEdit *m_findField = nullptr;
    QLineEdit *m_replaceField = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_regex = nullptr;
    QLineEdit *m_folderField = nullptr;
    QPushButton *m_browseButton = nullptr;
    QLineEdit *m_patternsField = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTreeWidget *m_results = nullptr;
    QLabel *m_summary = nullptr;
};
