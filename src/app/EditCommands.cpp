/*
 * Ties the object's lifetime to the main window it refers to.
 */
#include "app/EditCommands.h"

#include "app/frmNotePad.h"

EditCommands::EditCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}
