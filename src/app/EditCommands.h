#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// The Edit, Window and Current menus.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    explicit EditCommands(frmNotePad &main);


private:
    frmNotePad &m_main;
};
