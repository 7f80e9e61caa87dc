#pragma once

class BrowserLauncher;
class Clock;
class EditorSettings;
class Keyring;
class Prompter;
class SettingsStore;
class SiteList;
class TransferActivity;

// What the program reaches outside itself through (the user, the option store, the clock,
// the desktop's browser and keyring), the stored site list, the one record of the
// transfers that run, and the settings database all of the stored ones live in. Built once by the program (or by a test, with stand-ins) and handed
// to the main window, whose workspace offers it to every command family.
struct Services
{
    Prompter &prompter;
    EditorSettings &settings;
    Clock &clock;
    BrowserLauncher &browser;
    TransferActivity &transfers;
    Keyring &keyring;
    SiteList &sites;
    const SettingsStore &store;
};
