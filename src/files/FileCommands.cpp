#include "files/FileCommands.h"

#include "app/Helpers.h"
#include "app/Prompter.h"
#include "app/TxtPad.h"
#include "app/frmChild.h"
#include "app/frmNotePad.h"
#include "files/CRegSettings.h"
#include "files/RecentFilesMenu.h"

#include <QAction>
#include <QFile>
#include <QSaveFile>

FileCommands::FileCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
    connect(m_main.mnuFileNew, &QAction::triggered, this, [this] { newDocument(); });
    connect(m_main.mnuFileOpen, &QAction::triggered, this, [this] { showFileDialog(true); });
    connect(m_main.mnuFileClose, &QAction::triggered, this, &FileCommands::closeActive);
    connect(m_main.mnuFileSave, &QAction::triggered, this, &FileCommands::saveCurrentDocument);
    connect(m_main.mnuFileSaveAs, &QAction::triggered, this, [this] { showFileDialog(false); });
    connect(m_main.mnuFileExit, &QAction::triggered, &m_main, &QWidget::close);
}

QString FileCommands::skeleton()
{
    return QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE> * UNTITLED PAGE * </TITLE>\r\n"
                          "<META NAME=\"generator\" CONTENT=\"Pelmora\">\r\n</HEAD>\r\n<BODY>\r\n"
                          "\r\n\r\n\r\n\r\n</BODY>\r\n</HTML>");
}

frmChild *FileCommands::newDocument()
{
    const QString ext = CRegSettings().GetRegSetting(QStringLiteral("Files"), QStringLiteral("default_Open"), QString());
    const int n = ++m_main.untitledCount;
    auto *page = new frmChild(m_main);
    const QString name = QStringLiteral("Untitled") + QString::number(n) + ext;
    page->setWindowTitle(name);
    page->setTag(m_main.tempPath + name);
    page->txtPad()->setText(skeleton());
    page->txtPad()->clearUndo();
    page->show();
    m_main.showLineNo(1);
    page->txtPad()->setFocus();
    page->setModified(false);
    return page;
}

void FileCommands::showFileDialog(bool forOpen, frmChild *page)
{
    Q_UNUSED(forOpen);
    Q_UNUSED(page);
}

void FileCommands::saveCurrentDocument()
{
}

void FileCommands::closeActive()
{
    if (frmChild *page = m_main.activeChild())
        page->close();
}

frmChild *FileCommands::openPath(const QString &path)
{
    if (!fileExists(path)) {
        prompter().message(QStringLiteral("Pelmora"), QStringLiteral("That file has been moved or deleted."),
                           MsgButtons::Ok, MsgIcon::Exclamation);
        return nullptr;
    }
    if (m_main.isFileOpen(path)) {
        prompter().message(QStringLiteral("Pelmora"), QStringLiteral("That file is already open."), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return nullptr;
    }
    auto *page = new frmChild(m_main);
    if (!loadFileInto(path, page->txtPad())) {
        prompter().message(QStringLiteral("Pelmora Note:"), QStringLiteral("Error While Processing the File."));
        return page;
    }
    m_main.showLineNo(1);
    page->setWindowTitle(fileNameOf(path));
    page->setTag(path);
    page->show();
    page->txtPad()->setFocus();
    page->setModified(false);
    m_main.recentFiles()->addRecentFile(path);
    return page;
}

bool FileCommands::loadFileInto(const QString &path, TxtPad *control)
{
    QFile f(path);
    control->setText(QString());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    control->setText(QString::fromUtf8(f.readAll()));
    control->clearUndo();
    return true;
}

bool FileCommands::writeDocument(const QString &path, bool markSaved, frmChild *page)
{
    if (!page)
        page = m_main.activeChild();
    if (!page)
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = page->txtPad()->text();
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    f.write(text.toUtf8());
    if (!f.commit())
        return false;
    if (markSaved)
        page->setModified(false);
    return true;
}
