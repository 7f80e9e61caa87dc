#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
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
    // How the site is reached: "FTP", "FTP over TLS" or "SFTP"; the port ("" for the
    // protocol's own); "Passive" or "Active"; the folder to start in ("" for the login one).
    QLabel *protocolLabel = nullptr;
    QComboBox *protocolBox = nullptr;
    QLabel *portLabel = nullptr;
    QLineEdit *portField = nullptr;
    QLabel *modeLabel = nullptr;
    QComboBox *modeBox = nullptr;
    QLabel *folderLabel = nullptr;
    QLineEdit *folderField = nullptr;
    // SFTP: a private key file to log in with ("" for the user's usual keys).
    QLabel *keyFileLabel = nullptr;
    QLineEdit *keyFileField = nullptr;
    // The local folder that mirrors the start folder ("" for none), and whether each save
    // under it is uploaded too (off unless checked).
    QLabel *localFolderLabel = nullptr;
    QLineEdit *localFolderField = nullptr;
    QCheckBox *uploadOnSaveBox = nullptr;
    // Says, the first time a password is to be saved without a keyring, that it is
    // only hidden.
    QLabel *passwordNote = nullptr;

    // The check made when the focus leaves the URL box for one of the other fields.
    // Strips a scheme and refuses what is no host name (the message, the box emptied); true when it holds one.
    bool checkUrl();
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
    void onSaveToggled(bool on);
    void onProtocolChanged();
    void closing();

    Workspace &m_workspace;
    // Held while ENTER is handled.
    QString m_key;
    QString m_password;
    bool m_save = false;
};
