#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class PageWindow;
class ToolStrip;

class FileCommands;
class RecentFilesMenu;
class EditCommands;
class PreviewCommands;
class TemplateCommands;
class OptionCommands;
class TagCommands;
class FindReplaceCommands;
class SiteCommands;
class UploadCommands;
class ServiceCommands;

// The main window: a frame of menus, the toolbar strip, the page area and the
// status strip. It edits nothing itself: each command family is a handler object
// that owns its behaviour and acts on the active page.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Runs the start-up sequence with the program's command line (the arguments joined by blanks).
    void startup(const QString &commandLine);

    // Shared state.
    bool docsOpen = false;
    QString tempPath;
    int untitledCount = 0;

    void setDocumentActionsEnabled(bool enable);
    // The start-up failure path: the warning, no page, document commands off, recent files loaded.
    void startupFailed();

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // The active page (the frame's current child), or nullptr.
    PageWindow *activePage() const;
    QList<PageWindow *> pages() const;
    // True when a page's Tag equals path exactly.
    bool isFileOpen(const QString &path) const;

    QLabel *lineLabel = nullptr;
    QLabel *statusLabel = nullptr;
    void showLineNumber(int line); // "Current Line No: " + line

    ToolStrip *toolStrip() const { return m_toolStrip; }

    // Menus and items, named as in the menu table (also their objectName).
    QMenu *mnuFile = nullptr;
    QAction *mnuFileNew = nullptr, *mnuFileOpen = nullptr, *mnuFileClose = nullptr;
    QAction *mnuFileSave = nullptr, *mnuFileSaveAs = nullptr, *mnuFilePrint = nullptr;
    QAction *mnuFileMRU[8] = {};
    QAction *mnuFileExit = nullptr;
    QMenu *mnuCurrent = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditCut = nullptr, *mnuEditCopy = nullptr, *mnuEditPaste = nullptr;
    QAction *mnuEditAll = nullptr, *mnuEditClear = nullptr, *mnuEditUndo = nullptr;
    QMenu *mnuWindow = nullptr;
    QAction *mnuWind[3] = {};
    QMenu *mnuTags = nullptr;
    QMenu *mnuScripts = nullptr;
    QMenu *mnuUpload = nullptr;
    QAction *mnuUploadFile = nullptr;
    QAction *mnuUploadSites[13] = {};
    QAction *mnuUploadSite = nullptr;
    QMenu *mnuOpt = nullptr;
    QMenu *mnuOptDefOpen = nullptr;
    QAction *mnuOptDefOpenList[4] = {};
    QMenu *mnuOptDefSave = nullptr;
    QAction *mnuOptDefSaveList[4] = {};
    QMenu *mnuOptsTemp = nullptr;
    QAction *mnuOptsTempAdd = nullptr, *mnuOptsTempOrg = nullptr, *mnuOptsTempSep = nullptr;
    QAction *mnuOptsTempList[9] = {};
    QMenu *mnuOptTabs = nullptr;
    QAction *mnuOptTabsList[6] = {};
    QAction *mnuOptWW = nullptr;
    QAction *mnuOptFont = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpCont = nullptr, *mnuHelpAbout = nullptr, *mnuHelpOnline = nullptr;

    // Command families.
    FileCommands *fileCommands() const { return m_fileCommands; }
    RecentFilesMenu *recentFiles() const { return m_recentFiles; }
    EditCommands *editCommands() const { return m_editCommands; }
    PreviewCommands *previewCommands() const { return m_previewCommands; }
    TemplateCommands *templateCommands() const { return m_templateCommands; }
    OptionCommands *optionCommands() const { return m_optionCommands; }
    TagCommands *tagCommands() const { return m_tagCommands; }
    FindReplaceCommands *findReplace() const { return m_findReplace; }
    SiteCommands *siteCommands() const { return m_siteCommands; }
    UploadCommands *uploadCommands() const { return m_uploadCommands; }
    ServiceCommands *serviceCommands() const { return m_serviceCommands; }

    // Runs the command of toolbar button index (0 to 16).
    void runToolButton(int index);

signals:
    void activePageChanged(PageWindow *page);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildStatusStrip(QWidget *strip);
    void refreshEditButtons();

    QMdiArea *m_mdiArea = nullptr;
    ToolStrip *m_toolStrip = nullptr;

    FileCommands *m_fileCommands = nullptr;
    RecentFilesMenu *m_recentFiles = nullptr;
    EditCommands *m_editCommands = nullptr;
    PreviewCommands *m_previewCommands = nullptr;
    TemplateCommands *m_templateCommands = nullptr;
    OptionCommands *m_optionCommands = nullptr;
    TagCommands *m_tagCommands = nullptr;
    FindReplaceCommands *m_findReplace = nullptr;
    SiteCommands *m_siteCommands = nullptr;
    UploadCommands *m_uploadCommands = nullptr;
    ServiceCommands *m_serviceCommands = nullptr;
};
