#include "shell/engine/EngineTuning.h"

#include "shell/engine/PageAccessible.h"

#include <Qsci/qsciscintilla.h>

void tuneEngine(QsciScintilla &engine)
{
    using Sci = QsciScintillaBase;
    // The engine's own accessibility hook turns the position of every insertion and deletion
    // into a character count from the page's start; it only hears the "after" notifications,
    // so those stay off and the "before" ones report the change instead.
    const unsigned long mask = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE | Sci::SC_MOD_CHANGEFOLD
        | Sci::SC_MOD_CHANGEMARKER | Sci::SC_MOD_CHANGELINESTATE | Sci::SC_MOD_CHANGEMARGIN
        | Sci::SC_MOD_CHANGEANNOTATION | Sci::SC_MOD_LEXERSTATE | Sci::SC_MOD_CHANGETABSTOPS;
    engine.SendScintilla(Sci::SCI_SETMODEVENTMASK, mask);
    PageAccessible::attach(&engine);
    // The layout cache stays at the caret's line (the engine's default): keeping the page's
    // lines instead lays a long line out twice when the window first takes its size.
}
