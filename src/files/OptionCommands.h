#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// The Options menu: default file types, tab length, word wrap and fonts.
class OptionCommands : public QObject
{
    Q_OBJECT

public:
    explicit OptionCommands(frmNotePad &main);


private:
    frmNotePad &m_main;
};
