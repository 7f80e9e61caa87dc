/*
 * Carries out the program's print, spelling and help commands on the workspace's active page. The
 * constructor creates the actions and connects each to a method here; the printer comes from a
 * factory and the spelling from a replaceable checker, so both can be swapped without touching the
 * commands. Failures of printing and spelling are told to the user through the workspace's
 * prompter. The help and About windows are made on first use and brought back to the front while
 * they are open.
 */
#include "services/ServiceCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/DesktopOpen.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "core/common/Logging.h"
#include "shell/BusyCursor.h"
#include "shell/Workspace.h"
#include "core/services/HelpLinks.h"
#include "core/services/PrintJob.h"
#include "core/services/SpellChecker.h"
#include "services/QtPrintDevice.h"
#include "core/services/ReplaceEvery.h"
#include "services/SpellComponent.h"
#include "services/AboutDialog.h"
#include "services/HelpWindow.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>

ServiceCommands::ServiceCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_printerFactory([] { return std::unique_ptr<PrintDevice>(QtPrintDevice::openDefault()); })
    , m_spellChecker(std::make_unique<SpellComponent>(&workspace.window()))
{
    using Actions::create;
    connect(create(this, QStringLiteral("mnuFilePrint"), tr("Print"), QKeySequence(Qt::CTRL | Qt::Key_P),
                   Actions::themeIcon("document-print")),
            &QAction::triggered, this, &ServiceCommands::printActive);
    connect(create(this, QStringLiteral("mnuHelpCont"), tr("Contents"), Qt::Key_F1), &QAction::triggered,
            this, &ServiceCommands::showHelp);
    connect(create(this, QStringLiteral("mnuHelpAbout"), tr("About"), Qt::Key_F4), &QAction::triggered,
            this, &ServiceCommands::showAbout);
    connect(create(this, QStringLiteral("mnuHelpOnline"), tr("Online Help")), &QAction::triggered, this,
            &ServiceCommands::openOnlineHelp);
    connect(create(this, QStringLiteral("toolSpelling"), tr("Spelling")), &QAction::triggered, this,
            &ServiceCommands::spellCheckText);
}

void ServiceCommands::spellCheckText()
{
    const PageWindow *page = m_workspace.activePage();
    // The menu command does nothing without a page or text, whereas spellCheck() called directly
    // reports a missing page.
    if (page && page->editor()->textLength() > 0)
        spellCheck();
}

ServiceCommands::~ServiceCommands() = default;

void ServiceCommands::spellCheck()
{
    // A guarded pointer, because the page can be closed while the checker's dialog is up; it then
    // reads as null in the second test below.
    QPointer<PageWindow> page = m_workspace.activePage();
    if (!page) {
        m_workspace.prompter().message(programTitle(), tr("Spell check  failed.\r\n"
                                                  "If problem persists, please contact Pelmora Support."));
        return;
    }
    PageEditor *pad = page->editor();
    if (pad->textLength() == 0) {
        pad->setFocus();
        return;
    }
    const bool selection = pad->selLength() > 0;
    // No value means the check could not run, and failureReason() tells why. An empty string is a
    // different answer: the check ran, and the page is left as it is.
    const std::optional<QString> returned = m_spellChecker->checkText(selection ? pad->selText() : pad->text());
    if (!returned) {
        m_workspace.prompter().message(programTitle(), tr("Could not Load Microsoft Word!"), MsgButtons::Ok,
                                       MsgIcon::None, false, m_spellChecker->failureReason());
        return;
    }
    // The page may have gone while the dialog was up.
    if (!page) {
        m_workspace.prompter().message(programTitle(), tr("Spell check  failed.\r\n"
                                                  "If problem persists, please contact Pelmora Support."));
        return;
    }
    // The answer separates lines with CR. "one\rtwo\r" becomes "one\r\ntwo\r\n", and dropping the
    // last two characters takes off the closing line break.
    QString corrected = replaceEvery(*returned, QStringLiteral("\r"), QStringLiteral("\r\n"), 0);
    // chop(2) would empty an answer of one character, so a shorter one is left whole.
    if (corrected.size() >= 2)
        corrected.chop(2);

    // The uncorrected page stays on the clipboard: a paste brings it back.
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    // This must come before the text is replaced. The whole page is copied, even when just a
    // selection was checked.
    clipboard->setText(pad->text());

    if (!returned->isEmpty()) {
        // setSelText replaces what is selected at this moment, so the selection read before the
        // check must still stand.
        if (selection) {
            pad->setSelText(corrected);
        } else {
            pad->setText(corrected);
            pad->select(0, pad->textLength());
            m_workspace.showLineNumber(1);
        }
        pad->setFocus();
    }
    m_workspace.prompter().message(tr("Pelmora Note:"), tr("Spell Check Completed."));
}

void ServiceCommands::printActive()
{
    PageWindow *page = m_workspace.activePage();
    if (page && page->editor()->textLength() > 0)
        printText(page->editor()->text(), page->filePath());
}

void ServiceCommands::printText(const QString &text, const QString &tag)
{
    // The job counts lines by CR LF; the control holds single line breaks.
    QString lines = text;
    // Pairs go first: if each CR were turned into LF before this, "\r\n" would become two line
    // breaks. "a\r\nb\rc" becomes "a\nb\nc" here and on the next line, then "a\r\nb\r\nc".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    bool ok = false;
    QString reason;
    {
        // The block ends before any message, so the busy cursor object is gone when the prompt
        // appears.
        BusyCursor busy;
        // An unset factory counts the same as one that finds no printer.
        if (std::unique_ptr<PrintDevice> printer = m_printerFactory ? m_printerFactory() : nullptr)
            ok = PrintJob::printText(*printer, lines, tag);
        else
            reason = tr("No printer is available.");
    }
    if (!ok) {
        // reason is empty when the printer was found but the job failed; the log then gets words
        // of its own, while the prompt is passed the empty reason.
        qCWarning(lcServices) << "printing" << tag << "failed:" << (reason.isEmpty() ? QStringLiteral("the printer stopped the job") : reason);
        m_workspace.prompter().message(programTitle(), tr("Printer Error"), MsgButtons::Ok, MsgIcon::None, false, reason);
    }
}

void ServiceCommands::setSpellChecker(std::unique_ptr<SpellChecker> checker)
{
    // The previous checker is destroyed here, so this must not be called while its checkText() is
    // still running.
    m_spellChecker = std::move(checker);
}

namespace {
// Brings a window that is already open back to the front.
void bringBack(QWidget *w)
{
    // showNormal() is kept for a minimized window, since it would also undo a maximized one;
    // show() leaves that state alone.
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}
} // namespace

void ServiceCommands::showHelp()
{
    // The window deletes itself on closing, so m_help must turn null with it; the next call then
    // builds a new one that starts at the introduction.
    if (!m_help)
        m_help = new HelpWindow(m_workspace);
    bringBack(m_help);
}

void ServiceCommands::showAbout()
{
    // Made afresh after each closing, so the addresses shown are read from the settings at that
    // time.
    if (!m_about)
        m_about = new AboutDialog(m_workspace.settings(), &m_workspace.window());
    bringBack(m_about);
}

void ServiceCommands::openOnlineHelp()
{
    openWithDesktop(HelpLinks::onlineHelp(m_workspace.settings()));
}

HelpWindow *ServiceCommands::helpWindow() const
{
    // The cast holds because showHelp() stores a HelpWindow here. With no window open the result
    // is null, so callers must test it.
    return static_cast<HelpWindow *>(m_help.data());
}

AboutDialog *ServiceCommands::aboutBox() const
{
    return static_cast<AboutDialog *>(m_about.data());
}
