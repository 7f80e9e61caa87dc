#pragma once

#include <QString>

// A remote directory and a name joined with one "/" ("/" + "a" gives "/a", not "//a").
QString remotePath(const QString &dir, const QString &name);
// A fresh temporary name in remote's directory, used while remote is being stored.
QString temporaryUploadName(const QString &remote);
// A name temporaryUploadName() made (left behind by a transfer that was cut off).
bool isTemporaryUploadName(const QString &name);
