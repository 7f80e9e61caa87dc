#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// Upload File, the site chooser and uploads of pages and dropped files.
class UploadCommands : public QObject
{
    Q_OBJECT

public:
    explicit UploadCommands(frmNotePad &main);


private:
    frmNotePad &m_main;
};
