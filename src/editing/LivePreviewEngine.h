#pragma once

// The contract between the program and the live preview module, which is loaded at run
// time and is the only part that uses the web engine. Qt only: the module links no
// library of the program, so nothing here may need one.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>

class QWidget;

// What the program hears from a preview view. Called on the window's thread.
class LivePreviewListener
{
public:
    enum class Level { Info, Warning, Error };

    virtual ~LivePreviewListener() = default;

    // A console message or script error of the shown page. source is a file URL when the
    // script came from a file (or from the page itself), else what the engine named; line is
    // 1-based, 0 when unknown.
    virtual void consoleMessage(Level level, const QString &message, int line, const QUrl &source) = 0;
    // The user followed a link (a file URL for the site's own files): the view stays as it is.
    virtual void linkActivated(const QUrl &url) = 0;
    // A show() has been drawn (ok) or could not be loaded.
    virtual void shown(bool ok) = 0;
    // The engine's process for the page ended before its time.
    virtual void engineFailed(const QString &reason) = 0;
    // The text of a file the page reads when that file is open with unsaved edits, as UTF-8;
    // false to read the file itself.
    virtual bool unsavedText(const QString &path, QByteArray *utf8) = 0;
};

// One preview: a widget drawing a page's text as the page at its path.
class LivePreviewView
{
public:
    virtual ~LivePreviewView() = default;

    // The widget to place; deleting it deletes the view.
    virtual QWidget *widget() = 0;
    // Draws html as the page at pagePath (absolute). The page may read files only under
    // folder (absolute, "" for none). Showing the same path again keeps the scroll position.
    virtual void show(const QString &html, const QString &pagePath, const QString &folder) = 0;
    // Shows nothing (the page shown has closed).
    virtual void clear() = 0;
};

// The module's entry point.
class LivePreviewEngine
{
public:
    virtual ~LivePreviewEngine() = default;

    // A view under parent that reports to listener (which outlives it); nullptr, with the
    // reason, when the web engine cannot start.
    virtual LivePreviewView *createView(QWidget *parent, LivePreviewListener &listener, QString *reason) = 0;
};

#define LivePreviewEngine_iid "org.pelmora.LivePreviewEngine/1"
Q_DECLARE_INTERFACE(LivePreviewEngine, LivePreviewEngine_iid)
