#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class frmNotePad;
class frmChild;
class frmConnect;
class frmCrypt;
class frmUpload;
class QMimeData;

// The stored FTP sites in the Upload menu, Add A Site and the remote browser.
class SiteCommands : public QObject
{
    Q_OBJECT

public:
    explicit SiteCommands(frmNotePad &main);

    // Refills the 13 site slots of the Upload menu from the store and sets the check mark.
    void loadSiteMenu();
    // Records the site last connected to and moves the check mark to its slot.
    void markLastSite(int position);
    // "Add A Site".
    void showAddSite();

    // Opens the browser on the site at siteIndex, or brings an open one forward
    // unchanged. Returns the browser, or nullptr when opening ended with it closed.
    frmUpload *openBrowser();
    // The open browser, or nullptr.
    frmUpload *browser() const;
    frmCrypt *addSiteDialog();
    frmConnect *statusWindow();

signals:
    // A new browser exists and is about to load: the place to connect its commands.
    void browserCreated(frmUpload *browser);

private:
    frmNotePad &m_main;
    QPointer<frmCrypt> m_crypt;
    QPointer<frmConnect> m_connect;
    QPointer<frmUpload> m_browser;
};
