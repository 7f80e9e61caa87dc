#include "files/TemplateCommands.h"

#include "app/frmNotePad.h"

TemplateCommands::TemplateCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}

void TemplateCommands::loadTemplateList()
{
}
