#pragma once

#include "core/ftp/FtpClient.h"
#include "shell/TransferGate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// Progress for one FTP call at a time: nothing for the first half second, then a
// progress dialog (bytes done, and the total where known) with Cancel. Events are
// processed on every report so the windows repaint; user input reaches only the dialog.
class FtpProgressDialog : public FtpProgress
{
public:
    explicit FtpProgressDialog(QWidget *parent, const QString &label = QString());
    ~FtpProgressDialog() override;

    void setLabel(const QString &label);
    bool progress(qint64 done, qint64 total) override;
    void finished() override;

    // The dialog while it is shown (tests press its Cancel through it).
    QProgressDialog *dialog() const;

    // Milliseconds before the dialog appears (500 by default).
    static void setShowDelay(int ms);
    static int showDelay();

private:
    QPointer<QWidget> m_parent;
    QString m_label;
    QElapsedTimer m_started;
    QProgressDialog *m_dialog = nullptr;
    bool m_cancelled = false;
    // Held from the call's first report to its end: what the events let through waits.
    std::unique_ptr<TransferGate::Scope> m_transfer;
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
