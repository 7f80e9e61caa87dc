#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MainWindow;

// "Add A Site": a new FTP site's URL, user name and (optionally saved) password.
class AddSiteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddSiteDialog(MainWindow &main);
    ~AddSiteDialog() override;

    // Opens the dialog empty (not modal, above the other windows), or brings it forward.
    void open();

    QLabel *lblURL = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblPassWord = nullptr;
    QLineEdit *txtURL = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtPassWord = nullptr;
    QCheckBox *chkPass = nullptr;
    QPushButton *cmdSetVal = nullptr;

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

    MainWindow &m_main;
    // Held while ENTER is handled.
    QString m_key;
    QString m_password;
    bool m_save = false;
};
