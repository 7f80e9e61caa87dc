#include "services/ServiceCommands.h"

#include "app/frmNotePad.h"

ServiceCommands::ServiceCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}

void ServiceCommands::spellCheck()
{
}

void ServiceCommands::printText(const QString &text, const QString &tag)
{
}

void ServiceCommands::showHelp()
{
}
