#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// Printing, spell check, help and About.
class ServiceCommands : public QObject
{
    Q_OBJECT

public:
    explicit ServiceCommands(frmNotePad &main);

    void spellCheck();
    void printText(const QString &text, const QString &tag);
    void showHelp();

private:
    frmNotePad &m_main;
};
