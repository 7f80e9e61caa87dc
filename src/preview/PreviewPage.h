#pragma once

#include <QUrl>
#include <QWebEnginePage>

class LivePreviewListener;

// The previewed page: its console reaches the program, and it stays on the page it was
// given. A link the user follows goes to the program (which opens it in the desktop's
// browser); a script that tries to take the whole view elsewhere is stopped.
class PreviewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    PreviewPage(QWebEngineProfile *profile, LivePreviewListener &listener, QObject *parent);

    // The next main-frame load of url is the program's own.
    void expect(const QUrl &url) { m_expected = url; }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    // A preview address as the file it stands for; any other address as it is.
    static QUrl outsideUrl(const QUrl &url);

    LivePreviewListener &m_listener;
    QUrl m_expected;
};
