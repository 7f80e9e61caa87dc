#pragma once

// Builds the application object, hands over to a running copy or starts the
// main window, and runs the event loop. Returns the process exit code.
int runPelmora(int argc, char *argv[]);
