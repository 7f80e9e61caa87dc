/*
 * Polls a port file until the caller's callback accepts its text, and ends a server by request
 * first and by force after five seconds.
 */
#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

QString ServerProcess::waitForPortFile(QProcess &process, const QString &path, int timeoutMs, const QString &name,
                                       const std::function<bool(const QByteArray &)> &read)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile f(path);
        // The file may be missing or still empty, so each pass opens it anew.
        if (f.open(QIODevice::ReadOnly) && read(f.readAll().trimmed()))
            return QString();
        if (process.state() != QProcess::Running)
            return name + QStringLiteral(" ended at start");
        QThread::msleep(20);
    }
    return name + QStringLiteral(" did not report its port");
}

void ServerProcess::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        // Waits again so the killed process is collected before the caller destroys its object.
        process.waitForFinished(5000);
    }
}
