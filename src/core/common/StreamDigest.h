#pragma once

#include <QByteArray>
#include <memory>

// The SHA-256 of bytes as they stream past (a download on its way to disk), computed on a
// thread of its own so that hashing adds nothing to the transfer's time: add() copies the
// bytes and returns at once (waiting only while a bounded backlog is full).
class StreamDigest
{
public:
    StreamDigest();
    // Stops the thread; whatever was not taken by result() is dropped.
    ~StreamDigest();
    StreamDigest(const StreamDigest &) = delete;
    StreamDigest &operator=(const StreamDigest &) = delete;

    void add(const char *data, qint64 size);
    // Waits for the backlog and gives the digest of everything added; empty when the
    // hashing could not run. Call once.
    QByteArray result();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
