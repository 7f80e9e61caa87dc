#include "files/OptionCommands.h"

#include "app/frmNotePad.h"

OptionCommands::OptionCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}
