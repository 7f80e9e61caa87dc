#include "ftp/Uploads.h"

SafeStoreResult storeFileSafely(FtpClient &client, const QString &local, const QString &remote,
                                TransferType type)
{
    SafeStoreResult result;
    const QString temp = temporaryUploadName(remote);

    if (!client.putFile(local, temp, type)) {
        // Whatever part of it arrived must not stay behind; failing here changes nothing.
        client.deleteFile(temp);
        return result;
    }
    if (client.renameFile(temp, remote)) {
        result.stored = true;
        return result;
    }
    // Some servers refuse to rename onto an existing name. Move the old file aside rather
    // than deleting it, so that it can be put back if the second rename fails too.
    const QString aside = temporaryUploadName(remote);
    if (client.renameFile(remote, aside)) {
        if (client.renameFile(temp, remote)) {
            client.deleteFile(aside);
            result.stored = true;
            return result;
        }
        client.renameFile(aside, remote);
    }
    result.leftOnServer = temp;
    return result;
}
