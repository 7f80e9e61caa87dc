#pragma once

#include <QString>

class LivePreviewEngine;

// Finds and loads the live preview module. Nothing is loaded until load() is called: the
// web engine it brings costs neither start-up time nor memory before the pane opens.
namespace LivePreviewLoader {

// The module file: $PELMORA_PREVIEW_MODULE when set, else beside the program (the build
// tree), else in the program's library folder (an installed copy). Where none exists, the
// installed place.
QString modulePath();
// Whether the module file is there, without loading it; reason says what is missing.
bool available(QString *reason);
// Loads the module once and returns its engine, or nullptr with the loader's reason.
LivePreviewEngine *load(QString *reason);

} // namespace LivePreviewLoader
