#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QLocalServer;
class TransferActivity;
class QLocalSocket;

// Keeps one running copy per user and display. The first copy listens on a local socket
// in a private folder named after the display (inside $XDG_RUNTIME_DIR, else a 0700
// folder of our own under the temp folder); a later copy hands its absolute path over and ends. A socket left
// behind by a crashed copy is removed only when nobody answers on it, under a lock
// file, so two copies starting together cannot both take over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // A hand-over that arrives while a call of transfers runs waits for its end.
    explicit SingleInstance(TransferActivity &transfers, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands path (absolute, or "" to only bring the running copy forward) to a running
    // copy and returns true when it took it: this process should end. Otherwise this
    // process becomes the running copy and listens, when it safely can.
    bool handOverOrListen(const QString &path);
    bool isListening() const;
    QString socketPath() const { return m_socketPath; }

    // The private folder for the socket and its lock; "" when none can be had safely.
    static QString channelFolder();
    // The display this copy shows its windows on: WAYLAND_DISPLAY, else DISPLAY.
    static QString currentDisplay();
    // display as a file name part: only [A-Za-z0-9._-], at most kMaxDisplayKey characters.
    static QString displayKey(const QString &display);
    static constexpr int kMaxDisplayKey = 32;

    // An incoming message is untrusted: at most this many bytes, one line.
    static constexpr int kMaxMessage = 16 * 1024;
    static QByteArray makeMessage(const QString &path);
    // The path of a well-formed message ("" for "come to the front"); nullopt otherwise.
    static std::optional<QString> parseMessage(const QByteArray &message);

signals:
    // A later copy asked this one to come to the front and, when path is not empty, open it.
    void activationRequested(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    TransferActivity &m_transfers;
    QLocalServer *m_server = nullptr;
    QString m_socketPath;
};
