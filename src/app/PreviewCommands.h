#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// Preview in the browser and Reset of the active page.
class PreviewCommands : public QObject
{
    Q_OBJECT

public:
    explicit PreviewCommands(frmNotePad &main);

    void preview();
    void toReset(frmChild &page);

private:
    frmNotePad &m_main;
};
