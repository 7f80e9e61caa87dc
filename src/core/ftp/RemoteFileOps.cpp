/*
 * Runs the remote file commands of the browser window: a listed entry, typed name or local path is
 * turned into a remote path, the user is asked where needed, the FtpClient does the work and the
 * Prompter shows the outcome. The commands on a listed file pass through lookup() first, so an
 * entry the server no longer shows stops them before any question. The connection is taken from
 * the view when needed and may be null, which counts as a failed operation. Uploads go through
 * storeFileSafely(), whose result may name a copy left on the server.
 */
#include "core/ftp/RemoteFileOps.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/RemotePath.h"
#include "core/ftp/Uploads.h"

#include <QCoreApplication>

#include <exception>

namespace {


const QString kCrLf = QStringLiteral("\r\n");

// Texts shown to the user, in the source language.
QString tr(const char *text)
{
    return QCoreApplication::translate("RemoteFileOps", text);
}

// reason: why a failure happened (the server's answer), offered as detail text.
void say(Prompter &prompter, const QString &title, const QString &text, MsgIcon icon = MsgIcon::None,
         const QString &reason = QString())
{
    if (!reason.isEmpty())
        qCWarning(lcFtp) << title << text << reason;
    prompter.message(title, text, MsgButtons::Ok, icon, false, reason);
}

bool confirm(Prompter &prompter, const QString &title, const QString &text)
{
    return prompter.message(title, text, MsgButtons::YesNo, MsgIcon::None) == MsgAnswer::Yes;
}

// Cancelling and entering nothing both come back as an empty string, which the callers take as a
// wish to stop.
QString ask(Prompter &prompter, const QString &title, const QString &prompt)
{
    InputRequest request;
    request.title = title;
    request.prompt = prompt;
    return prompter.input(request).value_or(QString());
}

// Restores the normal pointer on every way out.
class BusyPointer
{
public:
    explicit BusyPointer(RemoteFolderView &browser) : m_browser(browser) { m_browser.setBusy(true); }
    ~BusyPointer() { release(); }
    void release()
    {
        // m_on lets setBusy(false) run once at most: after an early release() the destructor does
        // nothing more.
        if (m_on)
            m_browser.setBusy(false);
        m_on = false;
    }

private:
    RemoteFolderView &m_browser;
    bool m_on = true;
};

QString leftOnServerNote(const QString &temp)
{
    return kCrLf + QStringLiteral("The uploaded copy was left on the server as ") + temp + QStringLiteral(".");
}

} // namespace

QString downloadSeedName(const QString &entry)
{
    return fileNameOf(entry);
}

RemoteFileOps::RemoteFileOps(RemoteFolderView &browser, Prompter &prompter)
    : m_browser(browser)
    , m_prompter(prompter)
{
}

QString RemoteFileOps::failureReason() const
{
    // lastError() tells of the client's latest operation, so this has to be asked after the failed
    // call and before the list is read again.
    const FtpClient *client = m_browser.connection();
    return client ? client->lastError() : tr("There is no connection.");
}

QString RemoteFileOps::uploadFailure(const SafeStoreResult &result) const
{
    return result.reason.isEmpty() ? failureReason() : result.reason;
}

QString RemoteFileOps::fullPath(const QString &entry) const
{
    return remotePath(m_browser.currentDir(), entry);
}

QString RemoteFileOps::resolve(const QString &name) const
{
    // With the current directory "/home", "b.txt" becomes "/home/b.txt" while "/pub/b.txt" is
    // kept, so a typed path can point outside the current directory.
    return name.startsWith(QLatin1Char('/')) ? name : fullPath(name);
}

bool RemoteFileOps::lookup(const QString &entry, FtpFindData *record)
{
    // Without a client, found stays empty and the call ends in the same message as a failed
    // search. record is written only on a match, so callers must not use it after false.
    FtpClient *client = m_browser.connection();
    std::optional<QList<FtpFindData>> found;
    if (client)
        found = client->find(fullPath(entry));
    // The entry is one listed name, taken literally: a "*" or "?" in it makes the lookup
    // a pattern that other files may answer, and only the entry itself counts.
    const QString name = fileNameOf(entry);
    if (found) {
        for (const FtpFindData &e : *found) {
            if (e.name == name) {
                *record = e;
                return true;
            }
        }
    }
    say(m_prompter, programTitle(), tr("Could not retrieve requested information."), MsgIcon::None, failureReason());
    return false;
}

void RemoteFileOps::checkFileSize(const QString &entry)
{
    FtpFindData record;
    if (!lookup(entry, &record))
        return;
    // The listing's low 32 bits, read as a signed number.
    const qint32 size = static_cast<qint32>(record.sizeLow);
    say(m_prompter, tr("SIZE of ") + entry + tr(" is:"),
        tr("Approximately ") + QString::number(size) + tr(" Bytes"));
}

void RemoteFileOps::download(const QString &entry)
{
    FtpFindData record;
    if (!lookup(entry, &record))
        return;
    const QString local = m_browser.chooseDownloadTarget(downloadSeedName(entry));
    if (local.isEmpty())
        return;
    const TransferType type = transferTypeFor(entry, m_browser.transferMode());

    m_browser.setPathText(QStringLiteral("Downloading....."));
    m_browser.letPaint();
    FtpClient *client = m_browser.connection();
    // Starts as false so that a missing connection ends as a failed download. The inner block
    // restores the pointer before the result is shown.
    bool ok = false;
    {
        BusyPointer busy(m_browser);
        // The client writes beside local and renames into place only when complete,
        // so a failure leaves an existing file as it was.
        ok = client && client->getFile(fullPath(entry), local, type, record.size);
    }
    if (ok)
        say(m_prompter, tr("TASK COMPLETE"), tr("Download of ") + entry + tr(" is complete."),
            MsgIcon::Information);
    else
        say(m_prompter, tr("TASK FAILED"), tr("Download of ") + entry + tr(" failed."),
            MsgIcon::Exclamation, failureReason());
    // Both outcomes replace the "Downloading....." text with the directory, as the list is not
    // read again here.
    m_browser.setPathText(m_browser.currentDir());
}

void RemoteFileOps::renameFile(const QString &entry)
{
    FtpFindData record;
    if (!lookup(entry, &record))
        return;
    const QString name = ask(m_prompter, tr("FILENAME CHANGE"), tr("Enter new file name below"));
    if (name.isEmpty())
        return;
    FtpClient *client = m_browser.connection();
    // A server replaces the target of a rename without a word: the name is checked first.
    const QString target = resolve(name);
    // A name that resolves to the entry's own path is not checked: the search would find the entry
    // itself and ask about replacing it.
    if (client && target != fullPath(entry)) {
        const QString targetName = fileNameOf(target);
        bool taken = false;
        // The search may answer with other names, as in lookup(), so only an exact match counts as
        // taken: for the target "a*.txt" a listed "ab.txt" does not.
        if (const std::optional<QList<FtpFindData>> found = client->find(target))
            for (const FtpFindData &e : *found)
                taken = taken || e.name == targetName;
        if (taken
            && m_prompter.message(tr("FILENAME CHANGE"), targetName + tr(" already exists.\nDo you want to replace it?"),
                                  MsgButtons::YesNo, MsgIcon::Exclamation)
                   != MsgAnswer::Yes)
            return;
    }
    if (!client || !client->renameFile(fullPath(entry), target)) {
        say(m_prompter, tr("NET GLITCH"), tr("Unable to rename file..."), MsgIcon::Exclamation, failureReason());
        return;
    }
    m_browser.listRemote();
    say(m_prompter, tr("CONFIRMATION"), tr("File has been Renamed"));
}

void RemoteFileOps::deleteFile(const QString &entry)
{
    FtpFindData record;
    if (!lookup(entry, &record))
        return;
    if (!confirm(m_prompter, tr("DELETION CONFIRMATION"),
                 tr("Are you sure you want to delete ") + entry + QStringLiteral(" ?")))
        return;
    FtpClient *client = m_browser.connection();
    const bool ok = client && client->deleteFile(fullPath(entry));
    // The failure is shown before the list is read again, while lastError() still belongs to the
    // delete. The list is then read on both outcomes, so it shows what the server holds now.
    if (!ok)
        say(m_prompter, tr("FAILED TO DELETE"), tr("Could not delete file"), MsgIcon::Exclamation, failureReason());
    m_browser.listRemote();
    if (ok)
        say(m_prompter, tr("DELETION CONFIRMATION"),
            tr("The File [ ") + entry + tr(" ] was Deleted."));
}

// The entry ends with "/", so the path does too. No lookup() runs here: the server's answer to
// removeDirectory() alone decides whether the folder could go.
void RemoteFileOps::deleteDirectory(const QString &entry)
{
    const QString path = fullPath(entry);
    if (!confirm(m_prompter, tr("DELETION CONFIRMATION"),
                 tr("Are you sure you want to delete the folder") + kCrLf + kCrLf + path + QStringLiteral(" ?")))
        return;
    bool ok = false;
    m_browser.setPathText(QStringLiteral("PROCESSING REQUEST..."));
    FtpClient *client = m_browser.connection();
    ok = client && client->removeDirectory(path);
    if (ok) {
        m_browser.listRemote();
        say(m_prompter, tr("DELETION CONFIRMATION"),
            tr("The Directory:") + kCrLf + kCrLf + QStringLiteral("[ ") + path + QStringLiteral(" ]") + kCrLf
                + kCrLf + tr("was successfully Deleted."));
        return;
    }
    say(m_prompter, tr("FAILED TO DELETE"),
        tr("Could not delete file") + kCrLf + kCrLf
            + tr("A directory must be not contain any files in order to delete...") + kCrLf
            + tr("Are you sure this folder is empty?"),
        MsgIcon::Exclamation, failureReason());
    // Nothing is listed again on this way out, so the status text has to be replaced here.
    m_browser.setPathText(m_browser.currentDir());
}

void RemoteFileOps::createDirectory()
{
    const QString name = ask(m_prompter, tr("NEW FOLDER"), tr("Enter a name for the New Directory"));
    if (name.isEmpty())
        return;
    FtpClient *client = m_browser.connection();
    if (!client || !client->createDirectory(resolve(name))) {
        say(m_prompter, tr("DIRECTORY NOT MADE"), tr("Could not create the Directory."), MsgIcon::Exclamation, failureReason());
        return;
    }
    m_browser.listRemote();
    say(m_prompter, tr("CONFIRMATION"), tr("New Directory [ ") + name + tr(" ] successfully created."));
}

bool RemoteFileOps::uploadCurrentDocument(bool docsOpen, const QString &path)
{
    if (!docsOpen) {
        say(m_prompter, tr("NO FILE OPEN"), tr("No file is currently open."), MsgIcon::Information);
        return false;
    }
    // The upload reads the file from disk, so a page without a file there has nothing to send.
    if (!fileExists(path)) {
        say(m_prompter, tr("PRECAUTION"), tr("The Current page SHOULD BE SAVED before uploading."));
        return false;
    }
    const QString remote = remotePath(m_browser.currentDir(), fileNameOf(path));
    // Keeps its defaults when there is no connection, and uploadFailure() then falls back to
    // "There is no connection."
    SafeStoreResult result;
    {
        BusyPointer busy(m_browser);
        m_browser.setPathText(QStringLiteral("Uploading....."));
        m_browser.letPaint();
        // The saved file goes up, always as text, whatever the Transfer Mode says.
        if (FtpClient *client = m_browser.connection())
            result = storeFileSafely(*client, path, remote, TransferType::Ascii);
    }
    m_browser.letPaint();
    if (result.stored) {
        m_browser.listRemote();
        say(m_prompter, programTitle(), tr("Upload Complete"));
        return true;
    }
    m_browser.setPathText(m_browser.currentDir());
    QString text = QStringLiteral("Unable to upload the current file.");
    // A failed upload can still leave its temporary copy behind. Naming it lets the user find and
    // remove it.
    if (!result.leftOnServer.isEmpty())
        text += leftOnServerNote(result.leftOnServer);
    say(m_prompter, tr("UPLOAD FAILURE"), text, MsgIcon::Exclamation, uploadFailure(result));
    return false;
}

bool RemoteFileOps::uploadOneFile(const QString &path)
{
    bool stored = false;
    // Cleared first so that one file's report cannot carry the note or reason of the file before
    // it. uploadDropped() reads both right after a false return.
    m_lastLeftOnServer.clear();
    m_lastUploadFailure.clear();
    // Held until the function returns, so the caller's failure message appears with the normal
    // pointer.
    BusyPointer busy(m_browser);
    m_browser.letPaint();
    const QString remote = remotePath(m_browser.currentDir(), fileNameOf(path));
    const TransferType type = transferTypeFor(path, m_browser.transferMode());
    if (FtpClient *client = m_browser.connection()) {
        const SafeStoreResult result = storeFileSafely(*client, path, remote, type);
        stored = result.stored;
        m_lastLeftOnServer = result.leftOnServer;
        m_lastUploadFailure = uploadFailure(result);
    } else {
        m_lastUploadFailure = failureReason();
    }
    return stored;
}

void RemoteFileOps::uploadDropped(const std::optional<QStringList> &paths)
{
    // A drop without a file list and an empty list both stop here, so the loop has at least one
    // path and first() below is valid.
    if (!paths || paths->isEmpty()) {
        say(m_prompter, tr("Pelmora Note:"), tr("Unknown Object"), MsgIcon::Information);
        return;
    }
    m_browser.setPathText(QStringLiteral("Uploading....."));
    m_browser.letPaint();
    m_browser.setPathText(QStringLiteral("PROCESSING REQUEST..."));
    bool all = true;
    // A failure does not stop the loop: when the second of three files fails, the third is still
    // tried, and the user gets a message for the second alone.
    for (const QString &path : *paths) {
        if (uploadOneFile(path))
            continue;
        all = false;
        QString text = QStringLiteral("Upload of ") + path + QStringLiteral(" failed.");
        if (!m_lastLeftOnServer.isEmpty())
            text += leftOnServerNote(m_lastLeftOnServer);
        say(m_prompter, tr("UPLOAD FAILURE"), text, MsgIcon::Exclamation, m_lastUploadFailure);
    }
    // One listing after the last file serves them all. It is read even after failures, as some of
    // the files may have arrived.
    m_browser.listRemote();
    // Failures have been reported one by one, so no closing message may claim success.
    if (!all)
        return;
    say(m_prompter, programTitle(), paths->size() == 1
                           ? tr("Upload of ") + paths->first() + tr(" Complete")
                           : tr("Uploading Completed."));
}
