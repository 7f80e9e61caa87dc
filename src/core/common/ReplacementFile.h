#pragma once

#include <QString>
#include <QTemporaryFile>

// A temporary file beside a target that takes the target's place by one rename once it is
// complete, so a reader never sees half a file and a failure leaves the old one as it was.
// A link as target is followed: the file it points to is replaced, the link stays.
// Unlike QSaveFile it does not force the data to disk first: a download is as fast as the
// network, and the usual Linux file systems order a replacing rename after its data.
class ReplacementFile
{
public:
    explicit ReplacementFile(const QString &target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the temporary file with the target's permissions, or for a new target those
    // the process's umask gives a new file.
    bool open();
    QFile *file() { return &m_temp; }
    QString errorString() const { return m_temp.errorString(); }
    // Puts the written file in the target's place.
    bool commit();

    // "." + name + ".XXXXXX", the name cut short where the whole would pass the file
    // system's 255 bytes (the target keeps its full name).
    static QString temporaryName(QString name);

private:
    QString m_target;
    QTemporaryFile m_temp;
    bool m_committed = false;
};
