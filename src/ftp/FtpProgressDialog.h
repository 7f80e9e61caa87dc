#pragma once

#include "core/ftp/FtpClient.h"
#include "core/common/TransferActivity.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// Progress for one FTP call at a time: nothing for the first half second (windows repaint,
// input waits), then a transfer panel (bytes done, the total where known, Cancel) that
// leaves the program usable: the pages take keys and clicks while the transfer goes on,
// only the window that started it waits. The call itself still returns when the transfer
// ends, so whatever its command does next comes after it, in order. Each call counts in
// transfers from its first report to its end; closing the program cancels it there.
class FtpProgressDialog : public FtpProgress
{
public:
    FtpProgressDialog(TransferActivity &transfers, QWidget *parent, const QString &label = QString());
    ~FtpProgressDialog() override;

    void setLabel(const QString &label);
    bool progress(qint64 done, qint64 total) override;
    void finished() override;

    // The dialog while it is shown (tests press its Cancel through it).
    QProgressDialog *dialog() const;

private:
    TransferActivity &m_transfers;
    QPointer<QWidget> m_parent;
    QString m_label;
    QElapsedTimer m_started;
    QProgressDialog *m_dialog = nullptr;
    bool m_cancelled = false;
    bool m_parentWasEnabled = true;
    // Held from the call's first report to its end: what the events let through waits.
    std::unique_ptr<TransferActivity::Scope> m_transfer;
};

// Puts a progress reporter on a client for one scope and restores the previous one.
class FtpProgressScope
{
public:
    FtpProgressScope(FtpClient &client, FtpProgress *progress)
        : m_client(client)
        , m_previous(client.progressReporter())
    {
        client.setProgress(progress);
    }
    ~FtpProgressScope() { m_client.setProgress(m_previous); }
    FtpProgressScope(const FtpProgressScope &) = delete;
    FtpProgressScope &operator=(const FtpProgressScope &) = delete;

private:
    FtpClient &m_client;
    FtpProgress *m_previous;
};
