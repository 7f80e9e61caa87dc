#pragma once

#include <QFileDevice>
#include <QString>
#include <QFile>
#include <sys/types.h>
#include <optional>

// A temporary file beside a target that takes the target's place by one rename once it is
// complete, so a reader never sees half a file and a failure leaves the old one as it was.
// A link as target is followed: the file it points to is replaced, the link stays.
class ReplacementFile
{
public:
    enum class Durability {
        // The rename follows the data without waiting for the disk: a download is as fast as
        // the network, and the usual Linux file systems order a replacing rename after its data.
        Buffered,
        // The data and then the rename reach the disk before commit() returns: what the user
        // wrote survives a power cut.
        Synced,
    };

    explicit ReplacementFile(const QString &target, Durability durability = Durability::Buffered);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the temporary file with the given permissions, or without them the target's
    // own, or for a new target those the process's umask gives a new file.
    bool open(std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    QFile *file() { return &m_temp; }
    // Why the last step failed.
    QString errorString() const;
    // Puts the written file in the target's place; false (and the target untouched) when a
    // write, the flush, the disk or the rename failed.
    bool commit();

    // "." + name + ".XXXXXX", the name cut short where the whole would pass the file
    // system's 255 bytes (the target keeps its full name).
    static QString temporaryName(QString name);
    // A wildcard pattern for the temporary files of the targets a name pattern matches
    // (what a crash may have left); long names cut short are not matched.
    static QString temporaryPattern(const QString &namePattern);

private:
    bool fail(const QString &reason);
    // Creates a free name of m_pattern (its last six characters replaced) with the mode, which
    // the umask narrows as for any new file.
    bool createTemporary(mode_t mode);

    QString m_target;
    QString m_pattern;
    QString m_tempPath;
    QFile m_temp;
    Durability m_durability;
    QString m_error;
    bool m_created = false;
    bool m_committed = false;
};
