#include "core/common/Prompter.h"

#include <cstdlib>

namespace {
Prompter *g_prompter = nullptr;
} // namespace

Prompter &prompter()
{
    if (!g_prompter)
        std::abort(); // a message without a prompter is a wiring fault, never a user situation
    return *g_prompter;
}

void setPrompter(Prompter *p)
{
    g_prompter = p;
}
