/*
 * Parents the object to the window it refers to, which owns it.
 */
#include "app/PreviewCommands.h"

#include "app/frmNotePad.h"

PreviewCommands::PreviewCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}

void PreviewCommands::preview()
{
}

void PreviewCommands::toReset(frmChild &page)
{
}
