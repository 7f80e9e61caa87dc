#pragma once

#include "core/ftp/FtpClient.h"
#include "core/ftp/RemotePath.h"

#include <QString>

struct SafeStoreResult
{
    bool stored = false;
    // Set when the file went up but could not be given its real name:
    // the temporary name it was left under on the server.
    QString leftOnServer;
    // Why it was not stored: the failing step's own reason (the clean-up after it may
    // succeed and leave the client's last error empty).
    QString reason;
    // The temporary name the data went to, once sending began: a caller whose connection
    // broke (so that the clean-up here could not reach the server) removes it later.
    QString temporary;
    // With confirm: the stored file as the server tells of it (size and time where it says).
    RemoteStamp stamp;
};

// Stores local at remote (an absolute path) without ever leaving a half-written file
// under remote: the data goes to a temporary name in the same directory and is renamed
// onto remote only once the transfer is complete. A broken or cancelled transfer
// removes the temporary file and leaves what was at remote untouched. When the server
// will not rename onto an existing name, the old file is moved aside, the rename tried
// again, and the old file put back if that fails as well.
// With confirm, the server is asked what it holds under the temporary name before the
// rename: a binary upload of another size than the local file's fails (and is removed)
// without touching remote, so a transfer cut short yet reported complete replaces nothing.
SafeStoreResult storeFileSafely(FtpClient &client, const QString &local, const QString &remote,
                                TransferType type, bool confirm = false);
