#include "core/ftp/RemoteFileOps.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/RemotePath.h"
#include "core/ftp/Uploads.h"

#include <exception>

namespace {

const QString kProgramTitle = QStringLiteral("Pelmora");
const QString kCrLf = QStringLiteral("\r\n");

void say(const QString &title, const QString &text, MsgIcon icon = MsgIcon::None)
{
    prompter().message(title, text, MsgButtons::Ok, icon);
}

bool confirm(const QString &title, const QString &text)
{
    return prompter().message(title, text, MsgButtons::YesNo, MsgIcon::None) == MsgAnswer::Yes;
}

QString ask(const QString &title, const QString &prompt)
{
    InputRequest request;
    request.title = title;
    request.prompt = prompt;
    return prompter().input(request).value_or(QString());
}

// Restores the normal pointer on every way out.
class BusyPointer
{
public:
    explicit BusyPointer(RemoteFolderView &browser) : m_browser(browser) { m_browser.setBusy(true); }
    ~BusyPointer() { release(); }
    void release()
    {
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

RemoteFileOps::RemoteFileOps(RemoteFolderView &browser)
    : m_browser(browser)
{
}

QString RemoteFileOps::fullPath(const QString &entry) const
{
    return remotePath(m_browser.currentDir(), entry);
}

QString RemoteFileOps::resolve(const QString &name) const
{
    return name.startsWith(QLatin1Char('/')) ? name : fullPath(name);
}

bool RemoteFileOps::lookup(const QString &entry, FtpFindData *record)
{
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
    say(kProgramTitle, QStringLiteral("Could not retrieve requested information."));
    return false;
}

void RemoteFileOps::checkFileSize(const QString &entry)
{
    FtpFindData record;
    if (!lookup(entry, &record))
        return;
    // The listing's low 32 bits, read as a signed number.
    const qint32 size = static_cast<qint32>(record.sizeLow);
    say(QStringLiteral("SIZE of ") + entry + QStringLiteral(" is:"),
        QStringLiteral("Approximately ") + QString::number(size) + QStringLiteral(" Bytes"));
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
    bool ok = false;
    {
        BusyPointer busy(m_browser);
        // The client writes beside local and renames into place only when complete,
        // so a failure leaves an existing file as it was.
        ok = client && client->getFile(fullPath(entry), local, type);
    }
    if (ok)
        say(QStringLiteral("TASK COMPLETE"), QStringLiteral("Download of ") + entry + QStringLiteral(" is complete."),
            MsgIcon::Information);
    else
        say(QStringLiteral("TASK FAILED"), QStringLiteral("Download of ") + entry + QStringLiteral(" failed."),
            MsgIcon::Exclamation);
    m_browser.setPathText(m_browser.currentDir());
}

void RemoteFileOps::renameFile(const QString &entry)
{
    FtpFindData record;
    if (!lookup(entry, &record))
        return;
    const QString name = ask(QStringLiteral("FILENAME CHANGE"), QStringLiteral("Enter new file name below"));
    if (name.isEmpty())
        return;
    FtpClient *client = m_browser.connection();
    if (!client || !client->renameFile(fullPath(entry), resolve(name))) {
        say(QStringLiteral("NET GLITCH"), QStringLiteral("Unable to rename file..."), MsgIcon::Exclamation);
        return;
    }
    m_browser.listRemote();
    say(QStringLiteral("CONFIRMATION"), QStringLiteral("File has been Renamed"));
}

void RemoteFileOps::deleteFile(const QString &entry)
{
    FtpFindData record;
    if (!lookup(entry, &record))
        return;
    if (!confirm(QStringLiteral("DELETION CONFIRMATION"),
                 QStringLiteral("Are you sure you want to delete ") + entry + QStringLiteral(" ?")))
        return;
    FtpClient *client = m_browser.connection();
    const bool ok = client && client->deleteFile(fullPath(entry));
    if (!ok)
        say(QStringLiteral("FAILED TO DELETE"), QStringLiteral("Could not delete file"), MsgIcon::Exclamation);
    m_browser.listRemote();
    if (ok)
        say(QStringLiteral("DELETION CONFIRMATION"),
            QStringLiteral("The File [ ") + entry + QStringLiteral(" ] was Deleted."));
}

void RemoteFileOps::deleteDirectory(const QString &entry)
{
    const QString path = fullPath(entry);
    auto difficulty = [&] {
        say(QStringLiteral("DELETE DIFFICULTY"), QStringLiteral("There was a problem deleting ") + path + QStringLiteral("."),
            MsgIcon::Exclamation);
    };
    if (!confirm(QStringLiteral("DELETION CONFIRMATION"),
                 QStringLiteral("Are you sure you want to delete the folder") + kCrLf + kCrLf + path + QStringLiteral(" ?")))
        return;
    bool ok = false;
    try {
        m_browser.setPathText(QStringLiteral("PROCESSING REQUEST..."));
        FtpClient *client = m_browser.connection();
        ok = client && client->removeDirectory(path);
    } catch (const std::exception &) {
        difficulty();
    }
    if (ok) {
        try {
            m_browser.listRemote();
        } catch (const std::exception &) {
            difficulty();
        }
        say(QStringLiteral("DELETION CONFIRMATION"),
            QStringLiteral("The Directory:") + kCrLf + kCrLf + QStringLiteral("[ ") + path + QStringLiteral(" ]") + kCrLf
                + kCrLf + QStringLiteral("was successfully Deleted."));
        return;
    }
    say(QStringLiteral("FAILED TO DELETE"),
        QStringLiteral("Could not delete file") + kCrLf + kCrLf
            + QStringLiteral("A directory must be not contain any files in order to delete...") + kCrLf
            + QStringLiteral("Are you sure this folder is empty?"),
        MsgIcon::Exclamation);
    m_browser.setPathText(m_browser.currentDir());
}

void RemoteFileOps::createDirectory()
{
    const QString name = ask(QStringLiteral("NEW FOLDER"), QStringLiteral("Enter a name for the New Directory"));
    if (name.isEmpty())
        return;
    FtpClient *client = m_browser.connection();
    if (!client || !client->createDirectory(resolve(name))) {
        say(QStringLiteral("DIRECTORY NOT MADE"), QStringLiteral("Could not create the Directory."), MsgIcon::Exclamation);
        return;
    }
    m_browser.listRemote();
    say(QStringLiteral("CONFIRMATION"), QStringLiteral("New Directory [ ") + name + QStringLiteral(" ] successfully created."));
}

void RemoteFileOps::uploadCurrentDocument(bool docsOpen, const QString &path)
{
    if (!docsOpen) {
        say(QStringLiteral("NO FILE OPEN"), QStringLiteral("No file is currently open."), MsgIcon::Information);
        return;
    }
    if (!fileExists(path)) {
        say(QStringLiteral("PRECAUTION"), QStringLiteral("The Current page SHOULD BE SAVED before uploading."));
        return;
    }
    try {
        const QString remote = remotePath(m_browser.currentDir(), fileNameOf(path));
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
            say(kProgramTitle, QStringLiteral("Upload Complete"));
            return;
        }
        m_browser.setPathText(m_browser.currentDir());
        QString text = QStringLiteral("Unable to upload the current file.");
        if (!result.leftOnServer.isEmpty())
            text += leftOnServerNote(result.leftOnServer);
        say(QStringLiteral("UPLOAD FAILURE"), text, MsgIcon::Exclamation);
    } catch (const std::exception &) {
        say(QStringLiteral("ERROR"), QStringLiteral("Error uploading"), MsgIcon::Exclamation);
    }
}

bool RemoteFileOps::uploadOneFile(const QString &path)
{
    bool stored = false;
    m_lastLeftOnServer.clear();
    try {
        BusyPointer busy(m_browser);
        m_browser.letPaint();
        const QString remote = remotePath(m_browser.currentDir(), fileNameOf(path));
        const TransferType type = transferTypeFor(path, m_browser.transferMode());
        if (FtpClient *client = m_browser.connection()) {
            const SafeStoreResult result = storeFileSafely(*client, path, remote, type);
            stored = result.stored;
            m_lastLeftOnServer = result.leftOnServer;
        }
    } catch (const std::exception &) {
        say(QStringLiteral("UPLOAD DIFFICULTY"), QStringLiteral("There was a problem uploading ") + path + QStringLiteral("."),
            MsgIcon::Exclamation);
    }
    return stored;
}

void RemoteFileOps::uploadDropped(const std::optional<QStringList> &paths)
{
    if (!paths || paths->isEmpty()) {
        say(QStringLiteral("Pelmora Note:"), QStringLiteral("Unknown Object"), MsgIcon::Information);
        return;
    }
    try {
        m_browser.setPathText(QStringLiteral("Uploading....."));
        m_browser.letPaint();
        m_browser.setPathText(QStringLiteral("PROCESSING REQUEST..."));
        bool all = true;
        for (const QString &path : *paths) {
            if (uploadOneFile(path))
                continue;
            all = false;
            QString text = QStringLiteral("Upload of ") + path + QStringLiteral(" failed.");
            if (!m_lastLeftOnServer.isEmpty())
                text += leftOnServerNote(m_lastLeftOnServer);
            say(QStringLiteral("UPLOAD FAILURE"), text, MsgIcon::Exclamation);
        }
        m_browser.listRemote();
        if (!all)
            return;
        say(kProgramTitle, paths->size() == 1
                               ? QStringLiteral("Upload of ") + paths->first() + QStringLiteral(" Complete")
                               : QStringLiteral("Uploading Completed."));
    } catch (const std::exception &) {
        say(QStringLiteral("Pelmora Note:"), QStringLiteral("Could not upload files."), MsgIcon::Exclamation);
    }
}
