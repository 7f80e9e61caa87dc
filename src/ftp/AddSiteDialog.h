#pragma once

#include <QDialog>

class AddressPortField;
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
    QLabel *m_addressLabel = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_addressField = nullptr;
    QLineEdit *m_userField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QCheckBox *m_savePasswordBox = nullptr;
    QPushButton *m_enterButton = nullptr;
    // How the site is reached: "FTP", "FTP over TLS" or "SFTP"; the port ("" for the
    // protocol's own); "Passive" or "Active"; the folder to start in ("" for the login one).
    QLabel *m_protocolLabel = nullptr;
    QComboBox *m_protocolBox = nullptr;
    QLabel *m_portLabel = nullptr;
    QLineEdit *m_portField = nullptr;
    AddressPortField *m_portFollow = nullptr;
    QLabel *m_modeLabel = nullptr;
    QComboBox *m_modeBox = nullptr;
    QLabel *m_folderLabel = nullptr;
    QLineEdit *m_folderField = nullptr;
    // SFTP: a private key file to log in with ("" for the user's usual keys).
    QLabel *m_keyFileLabel = nullptr;
    QLineEdit *m_keyFileField = nullptr;
    // The local folder that mirrors the start folder ("" for none), and whether each save
    // under it is uploaded too (off unless checked).
    QLabel *m_localFolderLabel = nullptr;
    QLineEdit *m_localFolderField = nullptr;
    QCheckBox *m_uploadOnSaveBox = nullptr;
    // Says, the first time a password is to be saved without a keyring, that it is
    // only hidden.
    QLabel *m_passwordNote = nullptr;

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
