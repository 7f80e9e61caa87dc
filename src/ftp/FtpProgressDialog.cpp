#include "ftp/FtpProgressDialog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QWidget>

namespace {
int g_showDelay = 500;
}

FtpProgressDialog::FtpProgressDialog(QWidget *parent, const QString &label)
    : m_parent(parent)
    , m_label(label.isEmpty() ? QStringLiteral("Working with the FTP site...") : label)
{
}

FtpProgressDialog::~FtpProgressDialog()
{
    delete m_dialog;
}

void FtpProgressDialog::setShowDelay(int ms)
{
    g_showDelay = qMax(0, ms);
}

int FtpProgressDialog::showDelay()
{
    return g_showDelay;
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
        m_cancelled = false;
        m_transfer = std::make_unique<TransferGate::Scope>();
    }
    if (!m_dialog && m_started.elapsed() >= g_showDelay) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setWindowTitle(QCoreApplication::translate("FtpProgressDialog", "Pelmora FTP"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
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
        // The dialog is modal, so the only input that gets through is its Cancel.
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
    if (m_dialog)
        m_dialog->hide();
    delete m_dialog;
    m_dialog = nullptr;
    m_started.invalidate();
    m_transfer.reset();
}
