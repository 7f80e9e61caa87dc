#include "ftp/FtpProgressDialog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QWidget>

FtpProgressDialog::FtpProgressDialog(TransferActivity &transfers, QWidget *parent, const QString &label)
    : m_transfers(transfers)
    , m_parent(parent)
    , m_label(label.isEmpty() ? QCoreApplication::translate("FtpProgressDialog", "Working with the FTP site...") : label)
{
}

FtpProgressDialog::~FtpProgressDialog()
{
    delete m_dialog;
}

void FtpProgressDialog::setLabel(const QString &label)
{
    m_label = label;
}

QProgressDialog *FtpProgressDialog::dialog() const
{
    return m_dialog && m_dialog->isVisible() ? m_dialog : nullptr;
}

bool FtpProgressDialog::progress(qint64 done, qint64 total)
{
    if (!m_started.isValid()) {
        m_started.start();
        m_transfer = std::make_unique<TransferActivity::Scope>(m_transfers, TransferActivity::Kind::InCall,
                                                               [this] { m_cancelled = true; });
        m_cancelled = m_transfer->cancelled();
    }
    if (!m_dialog && m_started.elapsed() >= m_transfers.panelDelay()) {
        // A window of its own: the one that started the call is disabled meanwhile, and
        // a child of it would be disabled along with it.
        m_dialog = new QProgressDialog(nullptr);
        m_dialog->setObjectName(QStringLiteral("frmTransfer"));
        m_dialog->setWindowTitle(QCoreApplication::translate("FtpProgressDialog", "Pelmora FTP"));
        // Not modal: the pages stay editable. The window that started the call waits, so
        // nothing there can start a second call on the same connection.
        m_dialog->setWindowModality(Qt::NonModal);
        m_dialog->setWindowFlag(Qt::Tool);
        if (m_parent) {
            m_parentWasEnabled = m_parent->isEnabled();
            m_parent->setEnabled(false);
            m_dialog->move(m_parent->window()->geometry().center() - QPoint(m_dialog->sizeHint().width() / 2, 0));
        }
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        QObject::connect(m_dialog, &QProgressDialog::canceled, [this] { m_cancelled = true; });
    }
    if (m_dialog) {
        const QLocale loc;
        QString text = m_label + QLatin1Char('\n');
        if (total > 0) {
            m_dialog->setRange(0, 1000);
            m_dialog->setValue(int(qBound(qint64(0), done * 1000 / total, qint64(1000))));
            text += QStringLiteral("%1 of %2 bytes").arg(loc.toString(done), loc.toString(total));
        } else {
            m_dialog->setRange(0, 0);
            text += QStringLiteral("%1 bytes").arg(loc.toString(done));
        }
        m_dialog->setLabelText(text);
        if (!m_dialog->isVisible())
            m_dialog->show();
        QCoreApplication::processEvents();
        // A cancel that bypasses the button's signal (the dialog's own cancel()) counts too;
        // otherwise the call would run on until a time limit ends it.
        if (m_dialog && m_dialog->wasCanceled())
            m_cancelled = true;
    } else {
        // Repaint, but keep clicks and keys away from windows that would start another call.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !m_cancelled;
}

void FtpProgressDialog::finished()
{
    if (m_dialog && m_parent)
        m_parent->setEnabled(m_parentWasEnabled);
    if (m_dialog)
        m_dialog->hide();
    delete m_dialog;
    m_dialog = nullptr;
    m_started.invalidate();
    m_transfer.reset();
}
