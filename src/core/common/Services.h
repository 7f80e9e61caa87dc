#pragma once

class BrowserLauncher;
class Clock;
class EditorSettings;
class Prompter;

// What the program reaches outside itself through: the user, the option store, the clock
// and the desktop's browser. Built once by the program (or by a test, with stand-ins) and
// handed to the main window, whose workspace offers it to every command family.
struct Services
{
    Prompter &prompter;
    EditorSettings &settings;
    Clock &clock;
    BrowserLauncher &browser;
};
