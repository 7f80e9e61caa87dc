#include "ftp/UploadCommands.h"

#include "app/frmNotePad.h"

UploadCommands::UploadCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}
