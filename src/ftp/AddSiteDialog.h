#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Workspace;

// "Add A Site": a new FTP site's URL, user name and (optionally saved) password.
class AddSiteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddSiteDialog(Workspace &workspace);
    ~AddSiteDialog() override;

    // Opens the dialog empty (not modal, above the other windows), or brings it forward.
    void open();

    QLabel *addressLabel = nullptr;
    QLabel *userLabel = nullptr;
    QLabel *passwordLabel = nullptr;
    QLineEdit *addressField = nullptr;
    QLineEdit *userField = nullptr;
    QLineEdit *passwordField = nullptr;
    QCheckBox *savePasswordBox = nullptr;
    QPushButton *enterButton = nullptr;

    // The check made when the focus leaves the URL box for one of the other fields.
    void checkUrl();
    // ENTER.
    void checkAddress();

signals:
    // A site was stored; the menu should be filled again.
    void siteStored();

protected:
    bool event(QEvent *e) override;
    void done(int result) override;

private:
    void onFocusChanged(QWidget *old, QWidget *now);
    void closing();

    Workspace &m_workspace;
    // Held while ENTER is handled.
    QString m_key;
    QString m_password;
    bool m_save = false;
};
