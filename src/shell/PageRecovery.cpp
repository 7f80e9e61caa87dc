#include "shell/PageRecovery.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/files/DocumentFile.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {
const char *const kKey = "pelmoraRecoveryKey";
} // namespace

PageRecovery::PageRecovery(Workspace &workspace, QObject *parent, const QString &folder)
    : QObject(parent)
    , m_workspace(workspace)
    , m_store(folder)
{
    connect(&m_workspace, &Workspace::pageAdded, this, &PageRecovery::watch);
    if (!m_store.isReady())
        qCWarning(lcFiles) << "pages cannot be kept for recovery:" << m_store.errorString();
    // The worker tells; the window's thread shows.
    m_store.setWriteListener([this](const QString &error) {
        QMetaObject::invokeMethod(this, [this, error] { copiesWritten(error); }, Qt::QueuedConnection);
    });
}

QString PageRecovery::unprotectedText(const QString &reason)
{
    return tr("Changed pages are not protected against a crash: recovery copies cannot be written (%1).").arg(reason);
}

void PageRecovery::copiesWritten(const QString &error)
{
    if (error.isEmpty()) {
        m_toldUnprotected = false;
        return;
    }
    if (m_toldUnprotected)
        return;
    m_toldUnprotected = true;
    m_workspace.showStatus(unprotectedText(error));
}

void PageRecovery::watch(PageWindow *page)
{
    if (!m_store.isReady()) {
        connect(page->editor(), &PageEditor::dataChangedChanged, this, [this](bool modified) {
            if (modified)
                copiesWritten(m_store.errorString());
        });
        return;
    }
    const QString key = m_store.newKey();
    page->setProperty(kKey, key);
    auto *timer = new QTimer(page);
    timer->setSingleShot(true);
    timer->setInterval(kDelayMs);
    PageEditor *editor = page->editor();
    connect(editor, &PageEditor::changed, timer, [timer, page] {
        if (page->modified())
            timer->start();
    });
    connect(timer, &QTimer::timeout, this, [this, page] { saveNow(page); });
    // A page can become modified without a key pressed (its file deleted, an upload that
    // failed): that text is as much at risk as typed text.
    connect(editor, &PageEditor::dataChangedChanged, this, [this, key, timer](bool modified) {
        if (modified) {
            timer->start();
            return;
        }
        timer->stop();
        m_store.remove(key);
    });
    // Closed on purpose (a crash never gets here): the copy goes.
    connect(page, &QObject::destroyed, this, [this, key] { m_store.remove(key); });
}

void PageRecovery::saveNow(PageWindow *page)
{
    const QString key = page->property(kKey).toString();
    if (key.isEmpty())
        return;
    if (!page->modified()) {
        m_store.remove(key);
        return;
    }
    // Only the copy of the text is taken here; the disk is the worker's.
    // A page that never had a file of its own has only its caption to come back with.
    const bool ownFile = !page->neverSaved();
    m_store.save(key, RecoveryStore::Page{ownFile ? page->filePath() : QString(), page->windowTitle(),
                                          page->editor()->utf8Text(), ownFile ? page->fileIdentity() : FileIdentity{},
                                          page->origin()});
}

void PageRecovery::saveAllNow()
{
    for (PageWindow *page : m_workspace.pages())
        saveNow(page);
}

int PageRecovery::restoreLeftPages()
{
    const QList<RecoveryStore::Entry> entries = m_store.orphans();
    if (entries.isEmpty())
        return 0;
    QStringList names;
    for (const RecoveryStore::Entry &e : entries) {
        PageWindow *page = m_workspace.addPage();
        const QString title = e.title.isEmpty() ? fileNameOf(e.path) : e.title;
        page->setWindowTitle(title);
        page->setFilePath(e.path.isEmpty() ? m_workspace.tempPath() + title : e.path);
        // A new page was an HTML page, though its path has no ending to tell.
        if (e.path.isEmpty())
            page->editor()->setLanguage(PageLanguage::Html);
        // A recovered "Untitled3" keeps its number: the next new page does not take it again.
        static const QRegularExpression untitled(QStringLiteral("^Untitled(\\d+)"));
        if (const QRegularExpressionMatch m = untitled.match(title); e.path.isEmpty() && m.hasMatch())
            while (m_workspace.untitledCount() < m.captured(1).toInt())
                m_workspace.nextUntitledNumber();
        // A page whose file is still there saves back to it in the file's own encoding.
        if (!e.path.isEmpty() && QFileInfo(e.path).isFile()) {
            QByteArray ignored;
            DocumentFormat format;
            if (DocumentFile::readUtf8(e.path, &ignored, &format)) {
                page->setFormat(format);
                page->setSavedPath(e.path);
                // The file as the page knew it: a change made since (after the crash too)
                // shows the changed bar and makes Save ask.
                page->setFileIdentity(e.identity);
            }
        }
        page->setOrigin(e.origin);
        page->editor()->setUtf8Text(e.text);
        page->editor()->clearUndo();
        m_workspace.notePageRestored(page);
        page->show();
        page->setModified(true);
        saveNow(page);
        names << (e.path.isEmpty() ? title : e.path);
    }
    m_store.flush();
    m_store.discard(entries);
    m_workspace.prompter().message(programTitle(),
                                   tr("These pages were recovered after %1 ended unexpectedly:\n\n").arg(programTitle())
                                       + names.join(QLatin1Char('\n')),
                                   MsgButtons::Ok, MsgIcon::Information);
    return int(entries.size());
}
