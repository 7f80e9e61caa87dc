#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// The Find and Replace dialogs.
class FindReplaceCommands : public QObject
{
    Q_OBJECT

public:
    explicit FindReplaceCommands(frmNotePad &main);

    void showFind();
    void showReplace();
    void closeDialogs();

private:
    frmNotePad &m_main;
};
