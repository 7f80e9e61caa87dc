#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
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

    QComboBox *siteBox = nullptr;
    QLineEdit *addressField = nullptr;
    QLineEdit *userField = nullptr;
    QLineEdit *passwordField = nullptr;
    QCheckBox *savePasswordBox = nullptr;
    QComboBox *protocolBox = nullptr;
    QLineEdit *portField = nullptr;
    QComboBox *modeBox = nullptr;
    QLineEdit *folderField = nullptr;
    QLineEdit *localFolderField = nullptr;
    QCheckBox *uploadOnSaveBox = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;

signals:
    // A site's details were stored.
    void siteEdited(int position);

protected:
    void done(int result) override;

private:
    void showSite(int position);

    Workspace &m_workspace;
    bool m_hadPassword = false;
};
