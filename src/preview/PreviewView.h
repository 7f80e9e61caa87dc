#pragma once

#include "editing/LivePreviewEngine.h"

#include <QWebEngineView>

class PageSchemeHandler;
class PreviewPage;
class QWebEngineProfile;

// The pane's browser: a private, memory-only profile of its own, the page served by
// PageSchemeHandler, the scroll position carried over a redraw of the same page.
class PreviewView : public QWebEngineView, public LivePreviewView
{
    Q_OBJECT

public:
    PreviewView(QWidget *parent, LivePreviewListener &listener);
    ~PreviewView() override;

    QWidget *widget() override { return this; }
    void show(const QString &html, const QString &pagePath, const QString &folder) override;
    void clear() override;

private:
    LivePreviewListener &m_listener;
    QWebEngineProfile *m_profile = nullptr;
    PageSchemeHandler *m_handler = nullptr;
    PreviewPage *m_page = nullptr;
    QString m_shownPath;
};
