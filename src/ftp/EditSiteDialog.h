#pragma once

#include <QDialog>

class AddressPortField;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class Workspace;

// "Edit Site": every detail of a listed site, changed in place (the site keeps its
// position, its menu slot and the last-used marker). The password box left empty keeps
// the stored password; "Save Password" cleared forgets it.
class EditSiteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditSiteDialog(Workspace &workspace);

    // Shows the listed sites with position's details in the fields (modal).
    void openOn(int position);
    // The position whose details the fields show.
    int position() const;
    // Save: checks the fields and stores them; false (after saying why) leaves the dialog open.
    bool save();

signals:
    // A site's details were stored.
    void siteEdited(int position);

protected:
    void done(int result) override;

private:
    void showSite(int position);

    Workspace &m_workspace;
    bool m_hadPassword = false;
    // Found by their objectNames from outside.
    QComboBox *m_siteBox = nullptr;
    QLineEdit *m_addressField = nullptr;
    QLineEdit *m_userField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QCheckBox *m_savePasswordBox = nullptr;
    QComboBox *m_protocolBox = nullptr;
    QLineEdit *m_portField = nullptr;
    AddressPortField *m_portFollow = nullptr;
    QComboBox *m_modeBox = nullptr;
    QLineEdit *m_folderField = nullptr;
    QLineEdit *m_localFolderField = nullptr;
    QCheckBox *m_uploadOnSaveBox = nullptr;
    QLineEdit *m_keyFileField = nullptr;
    QSpinBox *m_connectionsBox = nullptr;
    QPlainTextEdit *m_exclusionsField = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
