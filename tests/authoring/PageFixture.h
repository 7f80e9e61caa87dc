#pragma once

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "core/common/Services.h"
#include "shell/Workspace.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <memory>

// A fresh main window with one new page, rebuilt for every test function.
struct PageFixture
{
    std::unique_ptr<ProgramWindow> main;
    PageWindow *page = nullptr;
    PageEditor *pad = nullptr;

    // False when no page could be made.
    bool open(const Services &services = testServices())
    {
        scriptedPrompter().clear();
        main = std::make_unique<ProgramWindow>(services);
        main->workspace().setTempPath(testRootFolder() + QLatin1Char('/'));
        page = main->fileCommands()->newDocument();
        pad = page ? page->editor() : nullptr;
        return page != nullptr;
    }
    void close()
    {
        main.reset();
        page = nullptr;
        pad = nullptr;
    }
};
