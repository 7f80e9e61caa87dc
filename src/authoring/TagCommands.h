#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// The Tags and Scripts menus, image drops and the colour chart.
class TagCommands : public QObject
{
    Q_OBJECT

public:
    explicit TagCommands(frmNotePad &main);

    void popupTags(const QPoint &globalPos);
    void showColors();
    void handleDrop(frmChild &page, const QMimeData *data);

private:
    frmNotePad &m_main;
};
