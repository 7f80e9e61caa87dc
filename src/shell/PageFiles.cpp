#include "shell/PageFiles.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/files/DocumentFile.h"
#include "shell/BusyCursor.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"

#include <QCoreApplication>
#include <QPointer>

bool PageFiles::load(PageWindow &page, const QString &path, QString *error)
{
    BusyCursor busy;
    PageEditor *control = page.editor();
    control->setText(QString());
    QByteArray text;
    DocumentFormat format;
    QString reason;
    if (!DocumentFile::readUtf8(path, &text, &format, &reason)) {
        qCWarning(lcFiles) << "reading" << path << "failed:" << reason;
        if (error)
            *error = reason;
        return false;
    }
    // The whole text in one step: the engine takes it far faster than piece by piece.
    control->setUtf8Text(text);
    control->clearUndo();
    page.setFormat(format);
    page.setSavedPath(path);
    return true;
}

bool PageFiles::write(Prompter &prompter, PageWindow *page, const QString &path, bool markSaved)
{
    QPointer<PageWindow> guard(page);
    bool ok = false;
    QString reason = QStringLiteral("No page to write.");
    if (page) {
        BusyCursor busy;
        // Lets the pointer show; user input waits until the file is written.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (guard) {
            DocumentFormat written;
            const QByteArray bytes = DocumentFile::encodeUtf8(page->editor()->utf8Text(), page->format(), &written);
            ok = DocumentFile::write(path, bytes, &reason);
            if (ok && markSaved) {
                page->setFormat(written);
                page->setSavedPath(path);
                page->setModified(false);
            }
        }
    }
    if (!ok) {
        qCWarning(lcFiles) << "writing" << path << "failed:" << reason;
        prompter.failure(programTitle(),
                          QCoreApplication::translate("PageFiles", "Error Processing the File."), reason);
    }
    return ok;
}
