#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The site chooser: connect to the chosen site or delete it from the list.
// A view only; the Upload commands give its choices their behaviour.
class SiteChooserDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SiteChooserDialog(QWidget *parent = nullptr);

    // Title = url, the label's text, and the position remembered.
    void showSite(const QString &url, int position);
    int position() const { return m_position; }
    // The label's text as given (with its CR LF).
    QString siteText() const { return m_siteText; }

    // The site's local folder and its Upload on Save choice, shown for changing.
    void showPublishing(const QString &localFolder, bool uploadOnSave);
    QString localFolder() const;
    bool uploadOnSave() const;

signals:
    void connectChosen();
    void deleteChosen();
    void cancelChosen();
    // The local folder was edited or Upload on Save switched.
    void publishingChanged();

private:
    QLabel *m_siteLabel = nullptr;
    QPushButton *m_uploadButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLineEdit *m_localFolderField = nullptr;
    QCheckBox *m_uploadOnSaveBox = nullptr;

    int m_position = -1;
    QString m_siteText;
};
