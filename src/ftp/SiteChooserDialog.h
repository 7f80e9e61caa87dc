#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The site chooser: connect to the chosen site or delete it from the list.
// A view only; the Upload commands give its buttons their behaviour.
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

    QLabel *siteLabel = nullptr;
    QPushButton *uploadButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *cancelButton = nullptr;
    // The site's local folder and its Upload on Save choice, shown for changing.
    QLineEdit *localFolderField = nullptr;
    QCheckBox *uploadOnSaveBox = nullptr;

private:
    int m_position = -1;
    QString m_siteText;
};
