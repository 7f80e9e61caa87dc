#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// The stored FTP sites in the Upload menu, Add A Site and the remote browser.
class SiteCommands : public QObject
{
    Q_OBJECT

public:
    explicit SiteCommands(frmNotePad &main);

    void loadSiteMenu();

private:
    frmNotePad &m_main;
};
