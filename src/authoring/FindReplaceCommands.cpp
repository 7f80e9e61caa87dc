#include "authoring/FindReplaceCommands.h"

#include "app/frmNotePad.h"

FindReplaceCommands::FindReplaceCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}

void FindReplaceCommands::showFind()
{
}

void FindReplaceCommands::showReplace()
{
}

void FindReplaceCommands::closeDialogs()
{
}
