/*
 * Takes one site from login to finished transfers. compareSite checks the site, logs in on the
 * window's thread and starts a worker thread that lists and compares; compared picks up the
 * outcome when that thread ends and opens the preview; apply turns the preview's chosen items into
 * a SyncRun on the transfer engine. All three work on one Run held in m_run: its thread pointer
 * marks a compare under way, its transfers a synchronization. A new compare replaces the Run, so
 * compareSite refuses to start while either is going on.
 */
#include "ftp/SyncCommands.h"

#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/common/Services.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/RemoteSession.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "core/transfer/ExclusionList.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/SiteSyncRecord.h"
#include "core/transfer/SyncRun.h"
#include "core/transfer/TransferEngine.h"
#include "ftp/FtpProgressDialog.h"
#include "ftp/SyncPreviewDialog.h"
#include "shell/Actions.h"
#include "shell/BusyCursor.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <vector>

// One compare and the transfers it leads to: the site, its sessions for the listing, its
// record, and what each upload sent (for the record once the server confirms it).
struct SyncCommands::Run
{
    explicit Run(Prompter &prompter) : trust(prompter) {}

    int position = -1;
    // Replaced after the first login by that session's own copy, which also has a password typed
    // on the way.
    SiteLogin login;
    TransferSite transferSite;
    QString caption;
    QString localRoot;
    QString remoteRoot;
    // The trusts are declared before the sessions that are given pointers to them, so they are
    // destroyed after them.
    PromptingHostTrust trust;
    RefusingHostTrust quietTrust; // the further logins' (off this thread, the host already settled)
    std::vector<std::unique_ptr<RemoteSession>> sessions;
    std::unique_ptr<SiteSyncRecord> record;
    // Atomic because the window's thread sets it while the compare on the worker thread is given
    // its address to watch.
    std::atomic_bool cancel{false};
    // Set from just before the compare starts until compared clears it; isComparing relies on
    // this.
    QThread *thread = nullptr;
    QPointer<QProgressDialog> progress;
    // Stays empty when the compare failed or was cancelled, which is how compared tells the
    // outcomes apart.
    std::optional<SyncComparison> result;
    QString error;
    std::unique_ptr<SyncRun> transfers;
};

namespace {

// A free function has no tr of its own, so the class's context is named here and the title shares
// its translation with the action's text.
QString title()
{
    return QCoreApplication::translate("SyncCommands", "Compare With Server");
}

} // namespace

SyncCommands::SyncCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    m_compare = Actions::create(this, QStringLiteral("mnuUploadCompare"), tr("Compare With Server"));
    connect(m_compare, &QAction::triggered, this, &SyncCommands::compareChosenSite);
}

// The worker writes to the Run through a bare pointer, so it must have ended before m_run is
// released. The flag is raised first to keep the wait short.
SyncCommands::~SyncCommands()
{
    if (m_run && m_run->thread) {
        m_run->cancel = true;
        m_run->thread->wait();
    }
}

bool SyncCommands::isComparing() const
{
    // Tests the pointer, not whether the thread runs: between the thread's end and the call of
    // compared the result is still unclaimed, and that counts as comparing.
    return m_run && m_run->thread;
}

void SyncCommands::compareChosenSite()
{
    // The site the user works with (the site panel's), else the last used, else the first
    // with a local folder.
    if (const int chosen = m_currentSite ? m_currentSite() : -1; chosen >= 0) {
        compareSite(chosen);
        return;
    }
    // A marker that is no number leaves ok false and position 0, so ok is tested before position
    // is used; otherwise site 0 would pass for the last used one.
    bool ok = false;
    int position = m_workspace.sites().marker().toInt(&ok);
    if (!ok || m_workspace.sites().site(position).details.localFolder.isEmpty()) {
        position = -1;
        // The first position from 0 to 11 with both an address and a local folder wins. If the
        // marker says 3 but site 3 has no folder, and sites 1 and 5 have both, site 1 is compared.
        for (int p = 0; p < 12; ++p) {
            const SiteList::UploadSite s = m_workspace.sites().site(p);
            if (!s.url.isEmpty() && !s.details.localFolder.isEmpty()) {
                position = p;
                break;
            }
        }
    }
    if (position < 0) {
        m_workspace.prompter().message(title(), tr("No listed site has a local folder to compare with its server."),
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    compareSite(position);
}

// Everything that can turn the user back, from a missing folder to a refused login, comes before
// m_run is touched, so until then the earlier Run stays in place.
void SyncCommands::compareSite(int position)
{
    Prompter &prompter = m_workspace.prompter();
    if (isComparing())
        return;
    // Starting now would replace m_run and with it let go of the SyncRun whose transfers are still
    // going.
    if (m_run && m_run->transfers && m_run->transfers->isRunning()) {
        prompter.message(title(), tr("The last synchronization is still running. Compare again when it is over."),
                         MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    const SiteList::UploadSite site = m_workspace.sites().site(position);
    if (site.url.isEmpty())
        return;
    if (site.details.localFolder.isEmpty() || !QFileInfo(site.details.localFolder).isDir()) {
        prompter.message(title(), tr("The site %1 has no local folder to compare with. Choose one for it first.").arg(site.url),
                         MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // An open preview shows the earlier Run's items, while apply works on whatever m_run holds;
    // left open, its choices could be applied to another site's record.
    if (m_preview)
        m_preview->close(); // it deletes itself
    // Deletion on close waits for the event loop, so the guarded pointer would still point to the
    // closed dialog for a while. Clearing it makes preview() right at once.
    m_preview = nullptr;

    auto run = std::make_shared<Run>(prompter);
    run->position = position;
    run->login = SiteLogin{site.url, site.user, m_workspace.sites().storedPasswordOf(position, scrambleKey(m_workspace.settings())),
                           site.details};
    run->localRoot = QDir::cleanPath(site.details.localFolder);
    run->transferSite.login = run->login;
    run->transferSite.connections = site.details.connections;
    run->transferSite.exclusions = site.details.exclusions.value_or(ExclusionList::defaults());

    {
        // Logging in may ask questions (a new host, a password): it happens here, on the
        // window's thread; the listing then runs on threads of its own.
        BusyCursor busy;
        auto first = std::make_unique<RemoteSession>(run->login, &run->trust);
        // The session outlives this method and later moves on to the transfers, so its password
        // source captures a copy of the login and not a reference to a local.
        const SiteLogin login = run->login;
        first->setPasswordSource([this, login] { return m_workspace.askPassword(login, title()); },
                                 [this, login] { m_workspace.passwordRefused(login); });
        // A server that does not answer is waited for with a Cancel to press, as every login is.
        FtpProgressDialog connecting(m_workspace.services().transfers, &m_workspace.window(),
                                     tr("Connecting to ") + first->hostName());
        // The inner block ends the reporting scope as soon as the login is over, before any
        // message box below and before the session is handed on.
        bool connected = false;
        {
            FtpProgressScope reporting(first->client(), &connecting);
            connected = first->ensureConnected();
        }
        if (!connected) {
            qCWarning(lcFtp) << "compare: logging in to" << run->login.url << "failed:" << first->lastError();
            // A user who pressed Cancel knows why there is no connection; only a real failure gets
            // a box.
            if (first->lastCancelled())
                return;
            prompter.failure(title(), tr("Could not connect to %1.").arg(first->hostName()), first->lastError(),
                             MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
        run->caption = first->hostName();
        run->remoteRoot = first->baseDir();
        run->login = first->login(); // with the password typed, for the other sessions and the transfers
        // transferSite holds its own copy of the login, taken before the password was typed, so it
        // has to be renewed too.
        run->transferSite.login = run->login;
        // The caption, folder and login are read above because first is null after this move. It
        // counts as one of the site's connections: with 4 allowed, 3 more are asked for, and if
        // only 2 are given the listing runs on 3.
        run->sessions.push_back(std::move(first));
        // The server may allow fewer connections: the listing uses those it gave.
        for (auto &more : SiteSync::logIn(run->login, run->transferSite.connections - 1, &run->quietTrust))
            run->sessions.push_back(std::move(more));
    }

    run->record = std::make_unique<SiteSyncRecord>(SyncRecord::fileBeside(m_workspace.services().store), run->login,
                                                   run->remoteRoot, run->localRoot, run->transferSite.exclusions);
    // Borrowed pointers: the sessions must stay where they are during the compare. They leave the
    // Run only in apply, which refuses while a compare is on.
    QList<FtpClient *> clients;
    for (const auto &s : run->sessions)
        clients.append(&s->client());

    // A range of 0 to 0 shows a busy bar without a percentage.
    run->progress = new QProgressDialog(tr("Comparing %1 with the server...").arg(run->localRoot), tr("Cancel"), 0, 0,
                                        &m_workspace.window());
    run->progress->setObjectName(QStringLiteral("syncProgress"));
    run->progress->setWindowTitle(title());
    run->progress->setWindowModality(Qt::NonModal);
    run->progress->setMinimumDuration(500);
    // Cancel only raises the flag. The run still ends by way of compared, once the compare has
    // returned.
    connect(run->progress, &QProgressDialog::canceled, this, [run] { run->cancel = true; });

    Run *r = run.get();
    // result and error are written on the worker and read in compared only after the thread has
    // finished, so they need no lock.
    run->thread = QThread::create([r, clients] { r->result = r->record->sync().compare(clients, &r->error, &r->cancel); });
    // Connected before the start, so that even a very quick compare is noticed. This object lives
    // on the window's thread, so compared runs there and may open dialogs.
    connect(run->thread, &QThread::finished, this, &SyncCommands::compared);
    m_run = run;
    m_workspace.showStatus(tr("Comparing with ") + run->caption);
    run->thread->start();
}

// Ends the compare on the window's thread, as failed or cancelled, as no differences, or with a
// preview. A listener to compareFinished may start another compare and so replace m_run; that is
// why each branch emits last and reads nothing from run afterwards.
void SyncCommands::compared()
{
    Run &run = *m_run;
    run.thread->deleteLater();
    run.thread = nullptr;
    if (run.progress)
        run.progress->deleteLater();
    // The result decides, not the flag: a Cancel pressed too late to stop the compare still leads
    // to the preview. Without a result, a cancelled run just clears the status line, and a failed
    // one is also logged and told.
    if (!run.result) {
        m_workspace.showStatus(QString());
        if (!run.cancel) {
            qCWarning(lcFtp) << "compare with" << run.caption << "failed:" << run.error;
            m_workspace.prompter().failure(title(), tr("Could not compare the site with %1.").arg(run.caption), run.error,
                                           MsgButtons::Ok, MsgIcon::Exclamation);
        }
        emit compareFinished(false);
        return;
    }
    int differences = 0;
    for (const SyncItem &item : run.result->items)
        differences += item.state != SyncState::Same;
    if (differences == 0) {
        // An empty preview asks nothing of the user: the answer is a sentence, and a box, so
        // that the press of Compare visibly answers even with the status line out of sight.
        const QString same = tr("The site and %1 hold the same files.").arg(run.caption);
        m_workspace.showStatus(same);
        m_workspace.prompter().message(title(), same, MsgButtons::Ok, MsgIcon::Information);
        emit compareFinished(true);
        return;
    }
    m_workspace.showStatus(differences == 1 ? tr("1 file differs from %1.").arg(run.caption)
                                            : tr("%1 files differ from %2.").arg(differences).arg(run.caption));
    m_preview = new SyncPreviewDialog(run.caption, *run.result, &m_workspace.window());
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_preview, &SyncPreviewDialog::applyRequested, this, &SyncCommands::apply);
    m_preview->show();
    emit compareFinished(true);
}

// Carries out the items the preview sent. Deletions are confirmed first; any answer but Yes
// returns with the preview still open and its ticks as they were.
void SyncCommands::apply(const QList<SyncItem> &items)
{
    if (!m_run || isComparing() || (m_run->transfers && m_run->transfers->isRunning()))
        return;
    Run &run = *m_run;
    int deleteThere = 0, deleteHere = 0;
    for (const SyncItem &item : items) {
        deleteThere += item.direction == SyncDirection::DeleteRemote;
        deleteHere += item.direction == SyncDirection::DeleteLocal;
    }
    if (deleteThere + deleteHere > 0) {
        const auto files = [](int n) { return n == 1 ? tr("1 file") : tr("%1 files").arg(n); };
        // With 2 deletions there and 1 here the question reads "Delete 2 files on the server and
        // move 1 file here to the trash?"; with deletions on one side only, the other side is not
        // mentioned.
        const QString text = deleteHere == 0 ? tr("Delete %1 on the server?").arg(files(deleteThere))
            : deleteThere == 0              ? tr("Move %1 here to the trash?").arg(files(deleteHere))
                                            : tr("Delete %1 on the server and move %2 here to the trash?")
                                     .arg(files(deleteThere), files(deleteHere));
        if (m_workspace.prompter().message(title(), text, MsgButtons::YesNoEscapeCancels, MsgIcon::Exclamation)
            != MsgAnswer::Yes)
            return;
    }
    QStringList failures;
    {
        BusyCursor busy;
        run.transfers = std::make_unique<SyncRun>(m_workspace.transfers(), run.transferSite, run.record->sync());
        // Connected before apply is called, so a finish that comes during it is not lost. Reading
        // m_run later is sound because compareSite does not replace it while the transfers run.
        connect(run.transfers.get(), &SyncRun::finished, this, [this] {
            // One line for the whole sync; the transfers panel has each file with its reason.
            const SyncRun &t = *m_run->transfers;
            QString line = t.doneCount() == 1 ? tr("%1: 1 file synchronized").arg(m_run->caption)
                                              : tr("%1: %2 files synchronized").arg(m_run->caption).arg(t.doneCount());
            if (t.failedCount() > 0)
                line += tr(", %1 failed").arg(t.failedCount());
            m_workspace.showStatus(line + QLatin1Char('.'));
            emit syncFinished();
        });
        // The listing's sessions carry the transfers: no second login.
        failures = run.transfers->apply(items, *run.result, std::move(run.sessions));
        run.sessions.clear();
    }
    if (!failures.isEmpty())
        m_workspace.showStatus(tr("%1 files could not be read or removed here: %2")
                                   .arg(failures.size())
                                   .arg(failures.join(QStringLiteral(", "))));
    // The preview is the sender of the signal being handled here. Closing it is possible because
    // its deletion waits for the event loop.
    if (m_preview)
        m_preview->close();
    // When the chosen items left nothing running, listeners are told of the end from here.
    if (!run.transfers->isRunning())
        emit syncFinished();
}
