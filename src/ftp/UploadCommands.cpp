#include "ftp/UploadCommands.h"

#include "core/common/Prompter.h"
#include "shell/MainWindow.h"
#include "ftp/RemoteFileCommands.h"
#include "core/ftp/Scrambler.h"
#include "ftp/SiteCommands.h"
#include "core/ftp/SiteList.h"
#include "core/ftp/SiteRemoval.h"
#include "ftp/WindowPlacement.h"
#include "ftp/SiteChooserDialog.h"
#include "ftp/RemoteBrowserWindow.h"

#include <QAction>
#include <QPushButton>

namespace {

QString menuCaptionText(QString caption)
{
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString menuCaptionOf(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

UploadCommands::UploadCommands(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    connect(m_main.mnuUploadFile, &QAction::triggered, this, &UploadCommands::uploadFile);
    for (int i = 0; i < 13; ++i)
        connect(m_main.mnuUploadSites[i], &QAction::triggered, this, [this, i] { chooseSite(i); });
    // Every new browser gets the file commands and uploads.
    connect(m_main.siteCommands(), &SiteCommands::browserCreated, this,
            [this](RemoteBrowserWindow *browser) { new RemoteFileCommands(m_main, *browser); });
}

void UploadCommands::openBrowserOn(int position)
{
    siteIndex = position;
    m_main.siteCommands()->openBrowser();
}

void UploadCommands::uploadFile()
{
    const QString marker = SiteList::marker();
    int siteIndex = 0;
    if (!marker.isEmpty()) {
        bool numeric = false;
        siteIndex = marker.toInt(&numeric);
        if (!numeric)
            return; // a marker we cannot read: nothing sensible to open
    }
    openBrowserOn(siteIndex);
}

void UploadCommands::chooseSite(int slot)
{
    // A click on a checkable slot toggles its check mark; the mark belongs to the last-used site.
    m_main.mnuUploadSites[slot]->setChecked(SiteList::marker() == QString::number(slot));
    if (m_chooser)
        return;
    m_chooser = new SiteChooserDialog(&m_main);
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->retUpOpt(menuCaptionText(m_main.mnuUploadSites[slot]->text()), slot);
    connect(m_chooser->cmdUpload, &QPushButton::clicked, this, &UploadCommands::connectChosen);
    connect(m_chooser->cmdCancel, &QPushButton::clicked, this, &UploadCommands::cancelChosen);
    connect(m_chooser->cmdDelete, &QPushButton::clicked, this, &UploadCommands::deleteChosen);
    connect(m_chooser, &QDialog::rejected, this, [this] { focusActivePage(m_main); });
    m_chooser->adjustSize();
    placeAtTopRightOf(*m_chooser, m_main);
    // Modal without blocking the caller: the rest of the program waits on it all the same.
    m_chooser->open();
}

void UploadCommands::connectChosen()
{
    if (!m_chooser)
        return;
    const int position = m_chooser->position();
    m_chooser->hide();
    openBrowserOn(position);
    if (m_chooser)
        m_chooser->done(QDialog::Accepted);
}

void UploadCommands::cancelChosen()
{
    closeChooser();
}

void UploadCommands::closeChooser()
{
    if (m_chooser)
        m_chooser->done(QDialog::Rejected); // rejected gives the focus back to the page
}

void UploadCommands::deleteChosen()
{
    if (!m_chooser)
        return;
    const int p = m_chooser->position();
    const QString stored = SiteList::site(p).storedPassword;
    QString typed;
    if (!stored.isEmpty()) {
        InputRequest request;
        request.title = QStringLiteral("Pelmora");
        request.prompt = QStringLiteral("Enter Site Password To Delete ") + m_chooser->siteText();
        request.password = true; // a password is never shown while it is typed
        typed = scramblePassword(prompter().input(request).value_or(QString()), scrambleKey());
    }
    if (typed != stored) {
        if (!typed.isEmpty()) {
            prompter().message(QStringLiteral("INCORRECT PASSWORD"), QStringLiteral("Check password and try again."),
                               MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
        closeChooser();
        return;
    }
    const SiteListAfterRemoval after = removeStoredSite(p);
    showSitesAfterRemoval(after.urls, after.marker);
    closeChooser();
}

void UploadCommands::showSitesAfterRemoval(const QStringList &urls, int marker)
{
    for (QAction *slot : m_main.mnuUploadSites) {
        slot->setCheckable(true);
        slot->setChecked(false);
        slot->setText(QString());
        slot->setVisible(false);
    }
    for (qsizetype i = 0; i < urls.size() && i < 13; ++i) {
        m_main.mnuUploadSites[i]->setText(menuCaptionOf(urls.at(i)));
        m_main.mnuUploadSites[i]->setVisible(true);
    }
    if (marker >= 0 && marker < 13)
        m_main.mnuUploadSites[marker]->setChecked(true);
}

SiteChooserDialog *UploadCommands::chooser() const
{
    return m_chooser;
}
