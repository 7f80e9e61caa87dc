#pragma once

#include "shell/TxtPad.h"
#include "shell/frmChild.h"
#include "shell/frmNotePad.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <memory>

// A fresh main window with one new page, rebuilt for every test function.
struct PageFixture
{
    std::unique_ptr<frmNotePad> main;
    frmChild *page = nullptr;
    TxtPad *pad = nullptr;

    // False when no page could be made.
    bool open()
    {
        scriptedPrompter().clear();
        main = std::make_unique<frmNotePad>();
        main->tempPath = testRootFolder() + QLatin1Char('/');
        page = main->fileCommands()->newDocument();
        pad = page ? page->txtPad() : nullptr;
        return page != nullptr;
    }
    void close()
    {
        main.reset();
        page = nullptr;
        pad = nullptr;
    }
};
