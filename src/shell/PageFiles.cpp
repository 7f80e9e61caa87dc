#include "shell/PageFiles.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/files/DocumentFile.h"
#include "shell/BusyCursor.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("PageFiles", text);
}

// The reason the file's own read gives when it runs out of room, for the engine doing so.
QString notEnoughMemory(const QString &path)
{
    return QStringLiteral("Not enough memory to read %1").arg(path);
}

// Reads path as the page's text; a failure is logged and its reason handed back.
bool readFile(const QString &path, QByteArray *text, DocumentFormat *format, QString *error)
{
    QString reason;
    if (DocumentFile::readUtf8(path, text, format, &reason))
        return true;
    qCWarning(lcFiles) << "reading" << path << "failed:" << reason;
    if (error)
        *error = reason;
    return false;
}

// The page now holds what path holds: its encoding, line break and identity.
void rememberFile(PageWindow &page, const QString &path, const DocumentFormat &format)
{
    page.setFormat(format);
    page.setSavedPath(path);
    page.setFileIdentity(DocumentFile::identityOf(path));
}

} // namespace

bool PageFiles::load(PageWindow &page, const QString &path, QString *error)
{
    BusyCursor busy;
    PageEditor *control = page.editor();
    control->setText(QString());
    // Coloured from the start: a lexer set after the text would style all of it at once.
    control->setLanguage(languageForPath(path));
    DocumentFormat format;
    // Straight into the engine in a few large pieces: the file is never held twice.
    QString reason;
    DocumentFile::PieceRead read = DocumentFile::PieceRead::Failed;
    const bool held = control->setUtf8TextFrom(QFileInfo(path).size(), [&](const PageEditor::Append &append) {
        read = DocumentFile::readUtf8Pieces(path, append, &format, &reason);
        return read == DocumentFile::PieceRead::Done;
    });
    if (!held && read != DocumentFile::PieceRead::ReadWhole && reason.isEmpty()) {
        // The engine had no room for the page.
        read = DocumentFile::PieceRead::Failed;
        reason = notEnoughMemory(path);
    }
    if (read == DocumentFile::PieceRead::Failed) {
        qCWarning(lcFiles) << "reading" << path << "failed:" << reason;
        if (error)
            *error = reason;
        return false;
    }
    if (read == DocumentFile::PieceRead::ReadWhole) {
        // Another encoding, or breaks kept line by line: those need the whole file at once.
        QByteArray text;
        if (!readFile(path, &text, &format, error))
            return false;
        if (!control->setUtf8Text(text)) {
            qCWarning(lcFiles) << "reading" << path << "failed: the page had no room for it";
            if (error)
                *error = notEnoughMemory(path);
            return false;
        }
    }
    control->clearUndo();
    rememberFile(page, path, format);
    return true;
}

bool PageFiles::reload(PageWindow &page, const QString &path, QString *error)
{
    BusyCursor busy;
    QByteArray text;
    DocumentFormat format;
    if (!readFile(path, &text, &format, error))
        return false;
    page.editor()->replaceAllUndoable(text);
    rememberFile(page, path, format);
    return true;
}

bool PageFiles::write(Prompter &prompter, PageWindow *page, const QString &path, bool markSaved)
{
    return writeResult(prompter, page, path, markSaved) == WriteResult::Written;
}

PageFiles::WriteResult PageFiles::writeResult(Prompter &prompter, PageWindow *page, const QString &path,
                                              bool markSaved)
{
    QPointer<PageWindow> guard(page);
    bool ok = false;
    QString reason = QCoreApplication::translate("PageFiles", "No page to write.");
    if (page) {
        const QByteArray text = page->editor()->utf8Text();
        const DocumentFormat format = page->format();
        // Writing the whole file as UTF-8 would change the meaning of every byte already in
        // it that is not ASCII, so only an HTML page (by references) or the user's Yes may.
        // A reference inside a script, a style sheet or a comment is not read as the
        // character: there the user decides too.
        DocumentFile::Unencodable unencodable = DocumentFile::Unencodable::Utf8;
        if (!DocumentFile::fitsEncoding(text, format)) {
            if (DocumentFile::isHtmlName(path) && !DocumentFile::unencodableInRawText(text)) {
                unencodable = DocumentFile::Unencodable::CharacterReferences;
            } else if (markSaved) {
                const MsgAnswer a = prompter.message(
                    programTitle(),
                    fileNameOf(path)
                        + tr(" holds characters that Windows-1252 cannot store.\nDo you want to save it as UTF-8?"),
                    MsgButtons::YesNo, MsgIcon::Question);
                if (a != MsgAnswer::Yes || !guard)
                    return WriteResult::Declined;
            }
        }
        BusyCursor busy;
        // Lets the pointer show; user input waits until the file is written.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (guard) {
            DocumentFormat written;
            const QByteArray bytes = DocumentFile::encodeUtf8(text, format, &written, unencodable);
            ok = DocumentFile::write(path, bytes, &reason);
            if (ok && markSaved) {
                page->setFormat(written);
                page->setSavedPath(path);
                page->setFileIdentity(DocumentFile::identityOf(path));
                page->setModified(false);
            }
        }
    }
    if (!ok) {
        qCWarning(lcFiles) << "writing" << path << "failed:" << reason;
        prompter.failure(programTitle(), tr("Error Processing the File."), reason);
    }
    return ok ? WriteResult::Written : WriteResult::Failed;
}

bool PageFiles::mayOverwriteChanged(Prompter &prompter, const PageWindow &page, const QString &path)
{
    const FileIdentity known = page.fileIdentity();
    if (!known.exists || page.savedPath() != path || DocumentFile::identityOf(path) == known)
        return true;
    return prompter.message(programTitle(),
                            fileNameOf(path) + tr(" has been changed by another program.\nDo you want to overwrite it?"),
                            MsgButtons::YesNo, MsgIcon::Exclamation)
        == MsgAnswer::Yes;
}
