#pragma once

class QsciScintilla;

// Settings of a page's editing engine that keep a keystroke, a caret move and a repaint as cheap
// on a large page (or a very long line) as on a small one, with the page's own accessible text.
// The engine then announces each change just before it is made (SC_MOD_BEFOREINSERT,
// SC_MOD_BEFOREDELETE), and no change notification carries character offsets counted from the
// page's start; PageEditorView turns those notices into textChanged() after the change.
void tuneEngine(QsciScintilla &engine);
