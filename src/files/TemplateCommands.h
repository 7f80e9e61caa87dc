#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// The Templates submenu: add, organize and open templates.
class TemplateCommands : public QObject
{
    Q_OBJECT

public:
    explicit TemplateCommands(frmNotePad &main);

    void loadTemplateList();

private:
    frmNotePad &m_main;
};
