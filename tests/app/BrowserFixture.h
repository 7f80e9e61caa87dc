#pragma once

#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// A tiny recording program registered as the desktop's default handler for HTML in this
// test process's own XDG folders, so the real association lookup runs and finds it.
// The system's own associations are shut out: no real browser can ever start here.
namespace BrowserFixture {

inline QString root() { return testRootFolder() + QStringLiteral("/browser"); }
// No blanks here: xdg-mime checks the Exec line's first word without undoing quotes.
inline QString recorderPath() { return root() + QStringLiteral("/bin/record-browser"); }
inline QString recordPath() { return root() + QStringLiteral("/record.txt"); }
inline QString mimeappsPath() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"); }
inline QString desktopEntryPath()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/pelmora-test-browser.desktop");
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Call once, before anything asks for MIME types or desktop entries.
inline bool isolate()
{
    for (const char *var : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                            "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                            "XDG_MENU_PREFIX", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        qunsetenv(var);
    // Only the MIME database of the system stays visible, none of its applications.
    const QString sysData = root() + QStringLiteral("/sysdata");
    const QString sysConfig = root() + QStringLiteral("/sysconfig");
    if (!QDir().mkpath(sysData) || !QDir().mkpath(sysConfig))
        return false;
    if (!QFile::exists(sysData + QStringLiteral("/mime")) && !QFile::link(QStringLiteral("/usr/share/mime"), sysData + QStringLiteral("/mime")))
        return false;
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sysData));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(sysConfig));
    const QByteArray script = "#!/bin/sh\n"
                              "out='" + QFile::encodeName(recordPath()) + "'\n"
                              "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
                              "mv \"$out.part\" \"$out\"\n";
    if (!writeFile(recorderPath(), script))
        return false;
    QFile::setPermissions(recorderPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Recording Browser\n"
                             "Exec=" + QFile::encodeName(recorderPath()) + " %f\n";
    return writeFile(desktopEntryPath(), entry);
}

// Makes the recorder the default for HTML (or removes every default). The entry names no
// MimeType, so without this list the desktop knows no program for HTML at all.
inline bool registerAsDefault(bool on)
{
    QFile::remove(recordPath());
    if (!on)
        return !QFile::exists(mimeappsPath()) || QFile::remove(mimeappsPath());
    return writeFile(mimeappsPath(), "[Default Applications]\ntext/html=pelmora-test-browser.desktop\n");
}

// The arguments the recorder was started with; empty until it ran.
inline QStringList recordedArguments()
{
    QFile f(recordPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return {};
    const int n = lines.takeFirst().toInt();
    return lines.mid(0, n);
}

} // namespace BrowserFixture
