/*
 * Searches a folder from a docked panel and, after a preview, replaces what was found. The form is
 * turned into a query together with the current text of open pages, and a FolderSearch runs it
 * while results arrive in batches. Each batch is kept in m_found and listed as rows that carry an
 * index back into it, so list and rows are cleared together. Replace All is enabled only when a
 * preview ends uncancelled with results, and it works from the stored query and results, not from
 * the form's fields. Editing the query or switching between Find and Replace withdraws it until
 * the next preview.
 */
#include "authoring/FindInFilesCommands.h"

#include "authoring/FindInFilesPanel.h"
#include "core/authoring/FolderReplace.h"
#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/ftp/SiteList.h"
#include "shell/Actions.h"
#include "shell/BusyCursor.h"
#include "shell/PageEditor.h"
#include "shell/PageOpening.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

namespace {

constexpr int kFileRole = Qt::UserRole;        // on a file row: its index in the results
constexpr int kLineRole = Qt::UserRole + 1;    // on a line row: line (1-based)
constexpr int kColumnRole = Qt::UserRole + 2;  // column and length of the first match
constexpr int kLengthRole = Qt::UserRole + 3;

// A result's lines on one row: breaks shown, tabs as blanks, no indentation.
QString oneLine(QString text)
{
    // Tabs become blanks first, so the loop below has to test for blanks only: a tab followed by
    // "if (a)" comes out as "if (a)". Breaks inside the text stay visible as a symbol, which keeps
    // a match over several lines on one row.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QStringLiteral(" \u23CE "));
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
        ++lead;
    return text.mid(lead);
}

// "1 file", "2 files".
QString counted(qint64 n, const QString &one, const QString &many)
{
    // Zero takes the plural form, as in "0 files".
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

QString files(qint64 n)
{
    return counted(n, FindInFilesCommands::tr("file"), FindInFilesCommands::tr("files"));
}

} // namespace

FindInFilesCommands::FindInFilesCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    m_findAction = Actions::create(this, QStringLiteral("mnuEditFindFiles"), tr("Find in Files..."));
    m_replaceAction = Actions::create(this, QStringLiteral("mnuEditReplaceFiles"), tr("Replace in Files..."));
    connect(m_findAction, &QAction::triggered, this, &FindInFilesCommands::showFind);
    connect(m_replaceAction, &QAction::triggered, this, &FindInFilesCommands::showReplace);

    m_dock = new QDockWidget(tr("Find in Files"), &m_workspace.window());
    m_dock->setObjectName(QStringLiteral("findFilesDock"));
    // Closable is the only feature given, so the panel can be neither dragged elsewhere nor
    // floated.
    m_dock->setFeatures(QDockWidget::DockWidgetClosable);
    m_form = new FindInFilesPanel(m_dock);
    m_dock->setWidget(m_form);
    m_dock->hide();

    m_search = new FolderSearch(this);
    connect(m_search, &FolderSearch::resultsReady, this, &FindInFilesCommands::addResults);
    connect(m_search, &FolderSearch::finished, this, &FindInFilesCommands::searchFinished);

    FindInFilesPanel *f = m_form;
    connect(f, &FindInFilesPanel::findRequested, this, [this] { startSearch(false); });
    connect(f, &FindInFilesPanel::previewRequested, this, [this] { startSearch(true); });
    connect(f, &FindInFilesPanel::replaceAllRequested, this, &FindInFilesCommands::replaceAll);
    connect(f, &FindInFilesPanel::cancelRequested, this, &FindInFilesCommands::cancel);
    connect(f, &FindInFilesPanel::browseRequested, this, &FindInFilesCommands::browse);
    // Enter follows the form's current mode: a preview while the replace part is shown, a plain
    // search otherwise. It never replaces anything by itself.
    connect(f, &FindInFilesPanel::enterPressed, this, [this] { startSearch(m_form->replaceShown()); });
    connect(f, &FindInFilesPanel::queryEdited, this, &FindInFilesCommands::previewOutdated);
    // Escape stops a running search, else puts the panel away and goes back to the page.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_dock, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // The shortcut works only while the focus is inside the dock. A cancelled search may still be
    // running while its threads wind down; the wasCancelled test lets a second Escape put the
    // panel away instead of cancelling again.
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_search->isRunning() && !m_search->wasCancelled()) {
            cancel();
            return;
        }
        m_dock->hide();
        if (PageWindow *page = m_workspace.hasPages() ? m_workspace.activePage() : nullptr)
            page->editor()->setFocus();
    });
    connect(f, &FindInFilesPanel::resultActivated, this, &FindInFilesCommands::openResult);
}

void FindInFilesCommands::showFind()
{
    showPanel(false);
}

void FindInFilesCommands::showReplace()
{
    showPanel(true);
}

void FindInFilesCommands::showPanel(bool replace)
{
    // A folder already entered in a visible panel is kept; the default is filled in only when the
    // panel was hidden or the field is blank.
    if (m_dock->isHidden() || m_form->folderText().trimmed().isEmpty())
        m_form->setFolderText(QDir::toNativeSeparators(defaultFolder()));
    // A selection within one line is what the user means to look for.
    if (PageWindow *page = m_workspace.hasPages() ? m_workspace.activePage() : nullptr) {
        const QString selected = page->editor()->selText();
        if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
            m_form->setFindText(selected);
    }
    // A switch between the two modes withdraws an earlier preview, so Replace All has to be earned
    // again by a new one.
    if (replace != m_form->replaceShown())
        previewOutdated();
    m_form->setReplaceShown(replace);
    m_dock->show();
    m_dock->raise();
    m_form->focusFind();
}

// Tries, in this order, the local folder of the site the active page belongs to, that of the site
// the list's marker points at, the page's own folder, and the home directory. A candidate that is
// empty or not an existing folder is passed over.
QString FindInFilesCommands::defaultFolder() const
{
    const PageWindow *page = m_workspace.hasPages() ? m_workspace.activePage() : nullptr;
    // Stays empty when there is no page, when the page was never saved, or when it has an origin;
    // the page then has no say in the choice of folder.
    const QString pagePath = page && !page->neverSaved() && page->origin().isEmpty() ? page->filePath() : QString();
    const auto usable = [](const QString &folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); };
    if (const auto match = m_workspace.sites().siteForLocalFile(pagePath)) {
        const QString folder = m_workspace.sites().site(match->position).details.localFolder.trimmed();
        if (usable(folder))
            return folder;
    }
    bool ok = false;
    const int last = m_workspace.sites().marker().toInt(&ok);
    // The marker is text, so it must first read as a number and then lie within the list before it
    // may serve as a position.
    if (ok && last >= 0 && last < SiteList::capacity) {
        const QString folder = m_workspace.sites().site(last).details.localFolder.trimmed();
        if (usable(folder))
            return folder;
    }
    if (!pagePath.isEmpty() && usable(QFileInfo(pagePath).absolutePath()))
        return QFileInfo(pagePath).absolutePath();
    return QDir::homePath();
}

void FindInFilesCommands::browse()
{
    FileDialogRequest request;
    request.chooseFolder = true;
    request.title = tr("Folder to Search");
    request.folder = m_form->folderText();
    // Without a choice the folder field keeps what it had.
    if (const auto chosen = m_workspace.prompter().chooseFile(request))
        m_form->setFolderText(QDir::toNativeSeparators(*chosen));
}

void FindInFilesCommands::startSearch(bool preview)
{
    Prompter &prompter = m_workspace.prompter();
    if (m_form->findText().isEmpty()) {
        prompter.message(programTitle(), tr("Enter the text to find."), MsgButtons::Ok, MsgIcon::Exclamation);
        m_form->focusFind();
        return;
    }
    FolderQuery q;
    q.folder = QDir::cleanPath(QDir::fromNativeSeparators(m_form->folderText().trimmed()));
    q.text = m_form->findText();
    q.options = m_form->options();
    q.namePatterns = m_form->patterns();
    // Only a preview sets the replacement. Whether it is set is what later tells searchFinished
    // that Replace All may be offered.
    if (preview)
        q.replacement = m_form->replacement();
    // Open pages are searched as they are now, not as last saved.
    for (PageWindow *page : m_workspace.pages()) {
        if (page->neverSaved())
            continue;
        const FileIdentity id = DocumentFile::identityOf(page->filePath());
        // Keyed by device and inode rather than by path, because one file can be reached under
        // several paths. Pages whose file no longer exists have no such key and are left out.
        if (id.exists)
            q.openTexts.insert(FileKey{id.device, id.inode}, page->editor()->utf8Text());
    }
    // The old results go before the start is attempted, so a search that fails to start leaves an
    // empty list and no usable preview.
    m_form->clearResults();
    m_found.clear();
    m_previewReady = false;
    m_form->showBecomes(preview);
    QString error;
    if (!m_search->start(q, &error)) {
        qCInfo(lcAuthoring).noquote() << "Find in Files did not start:" << error;
        // The cause is worked out here for the message: with regular expressions on and the folder
        // present, the pattern is blamed, otherwise the folder. The error text itself goes along
        // as the detail.
        const bool badPattern = q.options.regex && QFileInfo(q.folder).isDir();
        prompter.failure(programTitle(),
                         badPattern ? tr("The regular expression is not valid.")
                                    : tr("The folder \"%1\" cannot be searched.").arg(m_form->folderText()),
                         error, MsgButtons::Ok, MsgIcon::Exclamation);
        m_form->setSummary(QString());
        return;
    }
    // Kept because the form can be edited after the start. Relative paths, the line limit in the
    // summary and the replacement itself must all come from the query that was really run.
    m_query = q;
    m_form->setRunning(true);
    m_form->setSummary(tr("Searching..."));
}

void FindInFilesCommands::cancel()
{
    if (!m_search->isRunning())
        return;
    m_search->cancel();
    // Shown stopped at once; the threads wind down between files.
    m_form->setRunning(false);
    showTally(tr("Cancelled."));
}

void FindInFilesCommands::addResults()
{
    // An empty batch is normal: searchFinished calls this once more to collect whatever is left.
    const QList<FileResult> batch = m_search->takeResults();
    if (batch.isEmpty())
        return;
    QList<QTreeWidgetItem *> rows;
    rows.reserve(batch.size());
    const QDir folder(m_query.folder);
    for (const FileResult &file : batch) {
        auto *row = new QTreeWidgetItem;
        // Paths are shown relative to the searched folder: with the folder /home/site, a file
        // /home/site/a/b.html with 4 matches reads "a/b.html  (4)". The tooltip holds the full
        // path.
        row->setText(0, tr("%1  (%2)").arg(QDir::toNativeSeparators(folder.relativeFilePath(file.path))).arg(file.matches));
        row->setToolTip(0, file.path);
        // The index is taken before the result is appended below: with 3 results held, this row
        // gets 3, which is where the append puts the file. Reversing the two steps would make each
        // row point one too far.
        row->setData(0, kFileRole, int(m_found.size()));
        for (const FoundLines &l : file.lines) {
            auto *line = new QTreeWidgetItem(row, {QString::number(l.line), oneLine(l.text), oneLine(l.replaced)});
            // The position is stored as data because the visible text has lost its indentation and
            // tabs, so columns can't be read off it.
            line->setData(0, kLineRole, l.line);
            line->setData(0, kColumnRole, l.column);
            line->setData(0, kLengthRole, l.length);
            line->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        }
        m_found.append(file);
        rows.append(row);
    }
    m_form->addResults(rows);
    if (m_search->isRunning())
        showTally(tr("Searching..."));
}

void FindInFilesCommands::searchFinished()
{
    // cancel() has already reset the form, and a partial list must not enable Replace All.
    if (m_search->wasCancelled())
        return;
    // Collects the remaining results first, since the test for an empty list below depends on
    // them.
    addResults();
    m_form->setRunning(false);
    m_previewReady = m_query.replacement.has_value() && !m_found.isEmpty();
    m_form->setReplaceAllEnabled(m_previewReady);
    showTally(QString());
}

void FindInFilesCommands::showTally(const QString &lead)
{
    const SearchTally t = m_search->tally();
    QStringList parts;
    if (!lead.isEmpty())
        parts << lead;
    // For 5 matches in 2 of 40 files, with 3 binary ones passed over, the summary reads "5 matches
    // in 2 files (40 files searched); skipped: 3 binary". Kinds of skipped files with a count of
    // zero are not mentioned.
    parts << tr("%1 in %2 (%3 searched)")
                 .arg(counted(t.matches, tr("match"), tr("matches")), files(t.filesMatched), files(t.searched));
    QStringList skipped;
    if (t.binary > 0)
        skipped << tr("%1 binary").arg(t.binary);
    if (t.unreadable > 0)
        skipped << tr("%1 unreadable").arg(t.unreadable);
    if (t.loops > 0)
        skipped << counted(t.loops, tr("link loop"), tr("link loops"));
    QString text = parts.join(QLatin1Char(' '));
    if (!skipped.isEmpty())
        text += tr("; skipped: %1").arg(skipped.join(QStringLiteral(", ")));
    if (t.truncated)
        text += tr("; only the first %1 lines are listed").arg(m_query.lineLimit);
    m_form->setSummary(text);
}

void FindInFilesCommands::previewOutdated()
{
    // The listed rows stay and can still be opened; only replacing from them is ruled out.
    m_previewReady = false;
    m_form->setReplaceAllEnabled(false);
}

void FindInFilesCommands::openResult(QTreeWidgetItem *row)
{
    if (!row)
        return;
    // The tree has two levels, and only the file rows carry the index into m_found, so a line row
    // asks its parent.
    QTreeWidgetItem *fileRow = row->parent() ? row->parent() : row;
    const int index = fileRow->data(0, kFileRole).toInt();
    if (index < 0 || index >= m_found.size())
        return;
    // A file row goes to its first match.
    QTreeWidgetItem *lineRow = row->parent() ? row : row->child(0);
    const QString path = m_found.at(index).path;
    const PageOpening::Result opened = PageOpening::open(
        m_workspace, path, {tr("The file is no longer there."), QString(), tr("Unable to open File")});
    if (!opened.page)
        return;
    PageWindow *page = opened.page;
    m_workspace.activatePage(page);
    PageEditor *pad = page->editor();
    if (lineRow) {
        const int line = lineRow->data(0, kLineRole).toInt() - 1;
        const int column = lineRow->data(0, kColumnRole).toInt();
        pad->goTo(line, column);
        // The text may have changed since the search, so the match is selected only if it still
        // fits its line: column 10 with length 4 needs a line of at least 14. A match that runs
        // past the end of its line gets just the caret.
        if (line < pad->lineCount() && column + lineRow->data(0, kLengthRole).toInt() <= pad->lineLength(pad->lineIndex(line)))
            pad->select(pad->lineIndex(line) + column, lineRow->data(0, kLengthRole).toInt());
    }
    pad->setFocus();
}

void FindInFilesCommands::replaceAll()
{
    if (!m_previewReady || m_search->isRunning())
        return;
    qint64 count = 0;
    int open = 0;
    for (const FileResult &f : m_found) {
        count += f.matches;
        // Counted beforehand only to decide whether the question has to explain what happens to
        // open pages.
        if (m_workspace.pageOnFile(f.path))
            ++open;
    }
    Prompter &prompter = m_workspace.prompter();
    QString question = tr("Replace %1 in %2?").arg(counted(count, tr("occurrence"), tr("occurrences")), files(m_found.size()));
    if (open > 0)
        question += tr("\nOpen pages among them are changed in their windows, where Undo takes it back; they are not saved.");
    if (prompter.message(programTitle(), question, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;

    // Rebuilt from the stored query, so the replacement uses the text and options that were
    // previewed.
    const FindEngine::Search search(m_query.text, m_query.options);
    const QString with = m_query.replacement.value_or(QString());
    qint64 replaced = 0;
    int changedFiles = 0;
    QStringList failures;
    {
        // The inner block ends the busy cursor before the failure message can come up.
        BusyCursor busy;
        for (const FileResult &f : std::as_const(m_found)) {
            // A file open in a window is changed through its editor, so unsaved edits are kept and
            // the change can be undone; the file on disk is left as it is.
            if (PageWindow *page = m_workspace.pageOnFile(f.path)) {
                PageEditor *pad = page->editor();
                const FindEngine::ReplaceResult r = search.replaceAll(pad->text(), with);
                if (r.status != FindEngine::ReplaceResult::Done) {
                    failures << tr("%1: the new text could not be made.").arg(f.path);
                    continue;
                }
                // The matches may have been edited away since the preview; the page is then
                // neither touched nor counted.
                if (r.count == 0)
                    continue;
                const int caret = pad->selStart();
                pad->replaceAllUndoable(r.text.toUtf8());
                // The caret returns to its old offset, cut to the new length: from 500 in a text
                // shrunk to 480 it goes to 480.
                pad->setSelStart(qMin(caret, pad->textLength()));
                replaced += r.count;
                ++changedFiles;
                continue;
            }
            // The identity recorded by the search goes along with the path. A refusal is noted
            // with its reason, and the loop carries on with the next file.
            const FolderReplace::Outcome out = FolderReplace::replaceInFile(f.path, f.identity, search, with);
            if (!out.ok) {
                qCWarning(lcAuthoring).noquote() << "Replace in Files left" << f.path << "alone:" << out.reason;
                failures << tr("%1: %2").arg(f.path, out.reason);
                continue;
            }
            replaced += out.count;
            if (out.count > 0)
                ++changedFiles;
        }
    }
    // The results describe text that has just changed, so they are dropped even if some files
    // failed; another replacement needs a new preview.
    m_found.clear();
    m_form->clearResults();
    previewOutdated();
    // These are the replacements actually made, which can differ from the numbers in the question.
    const QString done = tr("Replaced %1 in %2.").arg(counted(replaced, tr("occurrence"), tr("occurrences")), files(changedFiles));
    m_form->setSummary(done);
    m_workspace.showStatus(done);
    if (!failures.isEmpty())
        prompter.failure(programTitle(), tr("%1 could not be changed.").arg(files(failures.size())),
                         failures.join(QLatin1Char('\n')), MsgButtons::Ok, MsgIcon::Exclamation);
}
