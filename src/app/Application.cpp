#include "app/Application.h"

#include "app/QtPrompter.h"
#include "app/frmNotePad.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>

int runPelmora(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelmora"));
    QApplication::setDesktopFileName(QStringLiteral("org.pelmora.Pelmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon/pelmora-256.png")));

    QtPrompter qtPrompter;
    setPrompter(&qtPrompter);

    // The whole command line is one path.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));

    frmNotePad main;
    main.move(180 / 15, 160 / 15);
    main.show();
    main.startup(commandLine);
    const int rc = app.exec();
    setPrompter(nullptr);
    return rc;
}
