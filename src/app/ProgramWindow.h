#pragma once

#include "shell/MainWindow.h"
#include "shell/Mnemonics.h"

class CheckPageCommands;
class EditCommands;
class FileCommands;
class FindInFilesCommands;
class FindReplaceCommands;
class KeyTable;
class LivePreviewCommands;
class OptionCommands;
class PreviewCommands;
class RecentFilesMenu;
class ServiceCommands;
class SiteCommands;
class TransfersPanel;
class SitePanelCommands;
class SyncCommands;
class TagCommands;
class TemplateCommands;
class UploadCommands;
class PageRecovery;

// The main window with every command family wired in: the families are built on the
// window's workspace, their actions are placed in its menus and tool strip, and the
// document-dependent commands are enabled here, in one place.
class ProgramWindow : public MainWindow
{
    Q_OBJECT

public:
    explicit ProgramWindow(const Services &services);

    // Runs the start-up sequence with the program's command line (the arguments joined by blanks).
    void startup(const QString &commandLine);
    // The start-up failure path: the warning, no page, document commands off, recent files loaded.
    void startupFailed();

    // Gives the window its last size and place, or on the first start three quarters of
    // the screen, centred; either way whole on the screen. Run before the window shows.
    void placeOnScreen();
    // Remembers the size and place for the next start.
    void storePlacement();
    // The menus' preferred access keys by objectName.
    static const Mnemonics::Preferred &accessKeys();

    // Enables or disables every command that needs an open page.
    void setDocumentActionsEnabled(bool enable);

    FileCommands *fileCommands() const { return m_fileCommands; }
    RecentFilesMenu *recentFiles() const { return m_recentFiles; }
    EditCommands *editCommands() const { return m_editCommands; }
    PreviewCommands *previewCommands() const { return m_previewCommands; }
    LivePreviewCommands *livePreview() const { return m_livePreview; }
    TemplateCommands *templateCommands() const { return m_templateCommands; }
    OptionCommands *optionCommands() const { return m_optionCommands; }
    TagCommands *tagCommands() const { return m_tagCommands; }
    FindReplaceCommands *findReplace() const { return m_findReplace; }
    FindInFilesCommands *findInFiles() const { return m_findInFiles; }
    SiteCommands *siteCommands() const { return m_siteCommands; }
    UploadCommands *uploadCommands() const { return m_uploadCommands; }
    SitePanelCommands *sitePanel() const { return m_sitePanel; }
    SyncCommands *syncCommands() const { return m_syncCommands; }
    ServiceCommands *serviceCommands() const { return m_serviceCommands; }
    CheckPageCommands *checkPage() const { return m_checkPage; }
    TransfersPanel *transfersPanel() const { return m_transfersPanel; }
    KeyTable *keyTable() const { return m_keyTable; }
    PageRecovery *pageRecovery() const { return m_pageRecovery; }

protected:
    // Remembers the pages open at Exit for "Reopen Pages at Start", and the window's place.
    void closeEvent(QCloseEvent *event) override;

private:
    // With "Reopen Pages at Start" on, the pages open at the last Exit; how many came back.
    int reopenLastPages();
    void buildMenus();
    void bindToolStrip();

    FileCommands *m_fileCommands = nullptr;
    RecentFilesMenu *m_recentFiles = nullptr;
    EditCommands *m_editCommands = nullptr;
    PreviewCommands *m_previewCommands = nullptr;
    LivePreviewCommands *m_livePreview = nullptr;
    TemplateCommands *m_templateCommands = nullptr;
    OptionCommands *m_optionCommands = nullptr;
    TagCommands *m_tagCommands = nullptr;
    FindReplaceCommands *m_findReplace = nullptr;
    FindInFilesCommands *m_findInFiles = nullptr;
    SiteCommands *m_siteCommands = nullptr;
    UploadCommands *m_uploadCommands = nullptr;
    SitePanelCommands *m_sitePanel = nullptr;
    SyncCommands *m_syncCommands = nullptr;
    ServiceCommands *m_serviceCommands = nullptr;
    CheckPageCommands *m_checkPage = nullptr;
    TransfersPanel *m_transfersPanel = nullptr;
    KeyTable *m_keyTable = nullptr;
    PageRecovery *m_pageRecovery = nullptr;
};
