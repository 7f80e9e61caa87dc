#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Finds and starts the program the desktop associates with a file's type (the web
// browser for a page). The preview owns one; tests may hand it another.
class BrowserLauncher
{
public:
    struct Launch
    {
        QString program;        // absolute path of the executable
        QStringList arguments;  // the file is one of them, never split
    };

    virtual ~BrowserLauncher() = default;

    // The program to show file with, or nullopt when the desktop has none for its type.
    virtual std::optional<Launch> findBrowser(const QString &file) = 0;
    // The program to open a link with: a file URL as findBrowser(); a web, FTP or mail
    // address by the desktop's handler for its scheme; nullopt for anything else.
    virtual std::optional<Launch> findUrlHandler(const QUrl &url) = 0;
    // Starts the program detached; false when it could not be started.
    virtual bool start(const Launch &launch) = 0;
};

// The desktop's own association: `xdg-mime query default <type>`, then the Exec line
// of that desktop entry. Nothing passes through a shell.
class DesktopBrowserLauncher : public BrowserLauncher
{
public:
    std::optional<Launch> findBrowser(const QString &file) override;
    std::optional<Launch> findUrlHandler(const QUrl &url) override;
    bool start(const Launch &launch) override;

    // The argument list an Exec value gives for file (field codes expanded, quoting undone);
    // empty when the value cannot be parsed. desktopFile is the entry's own path (for %k),
    // name and icon its Name and Icon (for %c and %i). With fileIsUrl, file is an address,
    // passed as it is for both the file and the URL codes.
    static QStringList execArguments(const QString &exec, const QString &file, const QString &desktopFile = {},
                                     const QString &name = {}, const QString &icon = {}, bool fileIsUrl = false);
    // The desktop entry file for an id such as "vendor-browser.desktop", searched in the
    // applications folders of the XDG data directories; "" when none.
    static QString desktopEntryPath(const QString &desktopId);
    // The MIME type used to look the association up.
    static QString mimeTypeOf(const QString &file);

private:
    // The default program for mimeType, set up to open absoluteFile.
    static std::optional<Launch> handlerFor(const QString &mimeType, const QString &absoluteFile, bool isUrl = false);
    static bool isThisProgram(const QString &program);
};
