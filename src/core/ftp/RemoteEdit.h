#pragma once

#include "core/ftp/FtpClient.h"

#include <QString>
#include <optional>

class RemoteSession;

// Bringing a server's file into a private local copy and storing the copy back, with what
// the file looked like when it came, so a change made on the server meanwhile is noticed.
namespace RemoteEdit {

struct Fetched
{
    bool ok = false;
    RemoteStamp stamp;      // as the server described the file before it came
    QString error;
    bool cancelled = false; // the user stopped it: nothing to report
};
// Downloads remotePath (absolute) into local, as it is (binary), 0600.
Fetched fetch(RemoteSession &session, const QString &remotePath, const QString &local);

enum class Change {
    Unchanged,
    Changed,
    Gone,       // the folder is listed and the file is not in it
    CannotTell, // the server gives neither size nor time for it
    Unknown,    // no answer from the server (the store that follows says why)
};
// Compares the server's file with the stamp it had when fetched.
Change compare(RemoteSession &session, const QString &remotePath, const RemoteStamp &fetched);

struct Stored
{
    bool ok = false;
    RemoteStamp stamp;      // the file as it is on the server after the store
    QString error;
    bool cancelled = false; // the user stopped it: nothing to report
};
// Stores local at remotePath with the safe upload (temporary name, then rename); as it
// is, binary. makeFolders creates the missing folders on the way first.
Stored store(RemoteSession &session, const QString &local, const QString &remotePath, bool makeFolders = false);

} // namespace RemoteEdit
