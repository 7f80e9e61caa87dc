#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QProcess;

// What the loopback server fixtures share: waiting for a started server to write its port
// file, and stopping it again (only the process the fixture started, by its id).
namespace ServerProcess {

// Waits up to timeoutMs for path to hold what read() accepts. "" when it did; otherwise why
// not, naming the server ("the FTP server ...").
QString waitForPortFile(QProcess &process, const QString &path, int timeoutMs, const QString &name,
                        const std::function<bool(const QByteArray &)> &read);
void stop(QProcess &process);

} // namespace ServerProcess
