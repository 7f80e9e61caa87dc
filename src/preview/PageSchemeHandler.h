#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class LivePreviewListener;

// Serves the previewed page and the files it reads. The page's own text comes from the
// editor; other files from disk (or from the editor when they are open with unsaved edits),
// and only when they lie under the page's folder: a path outside it, through ".." or a
// link, is refused.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    PageSchemeHandler(LivePreviewListener &listener, QObject *parent);

    static const QByteArray &scheme();
    // Registers the scheme with the engine; before the engine's first profile.
    static void registerScheme();
    // The address a file has inside the preview, and back ("" when url is not one).
    static QUrl urlFor(const QString &path);
    static QString pathOf(const QUrl &url);

    void setPage(const QString &html, const QString &pagePath, const QString &folder);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    // True when path names a file under the page's folder, links resolved.
    bool readable(const QString &path) const;

    LivePreviewListener &m_listener;
    QByteArray m_html;
    QString m_pagePath;
    QString m_folder;
};
