#pragma once

#include <QString>

// A remote directory and a name joined with one "/" ("/" + "a" gives "/a", not "//a").
QString remotePath(const QString &dir, const QString &name);
// The part of a local or remote path after its last "/"; the whole text when there is none.
QString lastPathPart(const QString &path);
// A fresh temporary name in remote's directory, used while remote is being stored.
QString temporaryUploadName(const QString &remote);
