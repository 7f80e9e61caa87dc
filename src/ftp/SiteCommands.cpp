#include "ftp/SiteCommands.h"

#include "app/frmNotePad.h"

SiteCommands::SiteCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}

void SiteCommands::loadSiteMenu()
{
}
