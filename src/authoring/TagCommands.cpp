#include "authoring/TagCommands.h"

#include "app/frmNotePad.h"

TagCommands::TagCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}

void TagCommands::popupTags(const QPoint &globalPos)
{
}

void TagCommands::showColors()
{
}

void TagCommands::handleDrop(frmChild &page, const QMimeData *data)
{
}
