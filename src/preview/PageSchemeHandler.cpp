/*
 * Answers the web engine's requests for the previewed page and the files it refers to, under a
 * scheme of the program's own. urlFor and pathOf translate between file paths and preview
 * addresses, and setPage stores the text and folder that later requests are answered from.
 * requestStarted takes each request through pathOf, then picks the stored page, the editor's
 * unsaved text or the file on disk.
 */
#include "preview/PageSchemeHandler.h"

#include "editing/LivePreviewEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {
// Every preview page and file has this one host: they are one origin, so the page's own
// scripts and style sheets load as they would from a site.
const QString kHost = QStringLiteral("page");
} // namespace

PageSchemeHandler::PageSchemeHandler(LivePreviewListener &listener, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_listener(listener)
{
}

const QByteArray &PageSchemeHandler::scheme()
{
    static const QByteArray name = QByteArrayLiteral("pelmora-preview");
    return name;
}

void PageSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme s(scheme());
    s.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not local: such an origin can never reach file: addresses. Not secure either, so a
    // page's own http: resources still load as they would on its site.
    s.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(s);
}

QUrl PageSchemeHandler::urlFor(const QString &path)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme()));
    url.setHost(kHost);
    // Cleaning here and in pathOf gives each path a single spelling, so requestStarted can find
    // the page by plain comparison: "/a/b/../c.html" becomes "/a/c.html".
    url.setPath(QDir::cleanPath(path));
    return url;
}

QString PageSchemeHandler::pathOf(const QUrl &url)
{
    if (url.scheme() != QLatin1String(scheme()) || url.host() != kHost)
        return {};
    // Full decoding turns "%20" back into a space, as file names on disk need.
    return QDir::cleanPath(url.path(QUrl::FullyDecoded));
}

void PageSchemeHandler::setPage(const QString &html, const QString &pagePath, const QString &folder)
{
    m_html = html.toUtf8();
    m_pagePath = QDir::cleanPath(pagePath);
    // A folder that does not exist has an empty canonical path. readable then refuses everything,
    // while the page itself is still served.
    m_folder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

bool PageSchemeHandler::readable(const QString &path) const
{
    if (m_folder.isEmpty())
        return false;
    const QString real = QFileInfo(path).canonicalFilePath();
    // Both sides have their links resolved before they are compared. The added slash keeps a
    // folder "/site" from matching "/site-old/a.css".
    return !real.isEmpty() && real.startsWith(m_folder + QLatin1Char('/')) && QFileInfo(real).isFile();
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString path = pathOf(job->requestUrl());
    if (path.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    QByteArray body;
    QByteArray type;
    // Tested before readable, so a page with no file on disk or no folder can still be shown.
    if (path == m_pagePath) {
        body = m_html;
        type = QByteArrayLiteral("text/html;charset=utf-8");
    } else if (!readable(path)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    } else {
        type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
        // Asked only after readable has agreed, so unsaved text is held to the same folder limit
        // as files.
        if (m_listener.unsavedText(path, &body)) {
            type += QByteArrayLiteral(";charset=utf-8");
        } else {
            // The engine reads the device after this method has returned. As a child of the job,
            // the file lives as long as the request and is deleted with it; the buffer below
            // follows the same rule.
            auto *file = new QFile(path, job);
            if (!file->open(QIODevice::ReadOnly)) {
                job->fail(QWebEngineUrlRequestJob::RequestFailed);
                return;
            }
            job->reply(type, file);
            return;
        }
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}
