#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "files/FileCommands.h"
#include "core/common/Services.h"
#include "files/TemplateCommands.h"
#include "core/files/Templates.h"
#include "files/AddTemplateDialog.h"
#include "files/OrganizeTemplatesDialog.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "shell/Mnemonics.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// The Templates submenu, its dialogs and template pages, on a real settings database
// and a real template folder.
class TemplateCommandsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> m_main;

    TemplateCommands &commands() { return *m_main->templateCommands(); }

    // Setting the text leaves the page modified, which some tests rely on and which cleanup has to
    // undo.
    PageWindow *pageWith(const QString &text)
    {
        PageWindow *page = m_main->fileCommands()->newDocument();
        page->editor()->setText(text);
        return page;
    }

    // Enters the two names in a fresh Add dialog; true when the dialog closed as accepted.
    bool addThroughDialog(const QString &fileName, const QString &id, PageWindow *page)
    {
        AddTemplateDialog dialog(commands(), page, m_main.get());
        control<QLineEdit>(dialog, "txtFilename")->setText(fileName);
        control<QLineEdit>(dialog, "txtID")->setText(id);
        control<QPushButton>(dialog, "cmdEnter")->click();
        return dialog.result() == QDialog::Accepted;
    }

    // Skips the first three actions, which are not template entries: Add is visible even when this
    // list must be empty. The icon text is used because Qt strips the mnemonic marks from it, so
    // an action text of "Q&&A" is listed as "Q&A".
    QStringList shownEntries() const
    {
        QStringList out;
        for (QAction *a : m_main->templateCommands()->menuActions().mid(3))
            if (a->isVisible())
                out << a->iconText();
        return out;
    }

    // The name is looked up unchanged, which relies on init having emptied the Trash folder, so
    // that no earlier file holds the same name.
    static QString trashed(const QString &name)
    {
        return testRootFolder() + QStringLiteral("/data/Trash/files/") + name;
    }

private slots:
    void init()
    {
        freshTestSettings();
        QDir(Templates::folder()).removeRecursively();
        QDir(testRootFolder() + QStringLiteral("/data/Trash")).removeRecursively();
        scriptedPrompter().clear();
        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->workspace().setTempPath(testRootFolder() + QStringLiteral("/tmp/"));
        commands().loadTemplateList();
    }
    void cleanup()
    {
        for (PageWindow *page : m_main->workspace().pages())
            page->setModified(false);
        m_main.reset();
    }

    void withNoTemplateOnlyAddIsShown()
    {
        // The two spaces after "Add" are part of the expected text, not a slip in the comparison.
        QCOMPARE(Mnemonics::visibleText(m_main->action(QStringLiteral("mnuOptsTempAdd"))->text()), QStringLiteral("Add  Current Page"));
        QVERIFY(m_main->action(QStringLiteral("mnuOptsTempAdd"))->isVisible());
        QVERIFY(!m_main->action(QStringLiteral("mnuOptsTempOrg"))->isVisible());
        QVERIFY(!m_main->action(QStringLiteral("mnuOptsTempSep"))->isVisible());
        QCOMPARE(shownEntries(), QStringList());
    }

    void addedTemplatesGoFirstAsReadOnlyFiles()
    {
        PageWindow *page = pageWith(QStringLiteral("<P>home</P>"));
        QVERIFY(page->modified());
        QVERIFY(addThroughDialog("a.htm", "Home", page));
        // A copy was written: the page itself is still unsaved.
        QVERIFY(page->modified());
        QVERIFY(m_main->action(QStringLiteral("mnuOptsTempOrg"))->isVisible());
        QVERIFY(m_main->action(QStringLiteral("mnuOptsTempSep"))->isVisible());
        QCOMPARE(Mnemonics::visibleText(m_main->action(QStringLiteral("mnuOptsTempOrg"))->text()), QStringLiteral("Organize Templates"));
        QCOMPARE(shownEntries(), QStringList{"Home"});

        const QString path = Templates::filePath("a.htm");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The page has one line without a line end, yet the file gets one: 11 characters become 13
        // bytes with the closing CR and LF.
        QCOMPARE(f.readAll(), QByteArray("<P>home</P>\r\n"));
        // No write bit may be set for owner, group or others, so the stored template is read-only.
        QCOMPARE(QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // The newest template takes slot 0 and moves Home to slot 1, which is why Blog is listed
        // first.
        QVERIFY(addThroughDialog("b.htm", "Blog", pageWith("<P>blog</P>")));
        QCOMPARE(shownEntries(), (QStringList{"Blog", "Home"}));
        QVERIFY(scriptedPrompter().calls.isEmpty());
        // The submenu agrees with a rebuild.
        commands().loadTemplateList();
        QCOMPARE(shownEntries(), (QStringList{"Blog", "Home"}));
    }

    void refusedEntriesKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("empty file name") << "" << "Other" << "Please enter a filename for the template.";
        QTest::newRow("empty ID") << "c.htm" << "" << "Please enter a ID for the template.";
        QTest::newRow("file name in use") << "a.htm" << "Other" << "That template file is already in use.";
        QTest::newRow("ID in use") << "c.htm" << "Home" << "That template name is already in use.";
    }
    void refusedEntriesKeepTheDialogOpen()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, id);
        QFETCH(QString, firstLine);
        PageWindow *page = pageWith(QStringLiteral("x"));
        QVERIFY(addThroughDialog("a.htm", "Home", page));

        AddTemplateDialog dialog(commands(), page, m_main.get());
        control<QLineEdit>(dialog, "txtFilename")->setText(fileName);
        control<QLineEdit>(dialog, "txtID")->setText(id);
        control<QPushButton>(dialog, "cmdEnter")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto call = scriptedPrompter().calls.first();
        QCOMPARE(call.title, QStringLiteral("Pelmora Note:"));
        QCOMPARE(call.buttons, MsgButtons::Ok);
        QCOMPARE(call.icon, MsgIcon::None);
        QCOMPARE(call.text.split(QLatin1Char('\n')).first(), firstLine);
        QCOMPARE(control<QLineEdit>(dialog, "txtFilename")->text(), fileName);
        QCOMPARE(shownEntries(), QStringList{"Home"});

        // A corrected entry in the same dialog is taken.
        control<QLineEdit>(dialog, "txtFilename")->setText("c.htm");
        control<QLineEdit>(dialog, "txtID")->setText("Other");
        control<QPushButton>(dialog, "cmdEnter")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(shownEntries(), (QStringList{"Other", "Home"}));
    }

    void cancelAddsNothing()
    {
        AddTemplateDialog dialog(commands(), pageWith("x"), m_main.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add a Template"));
        QCOMPARE(control<QLabel>(dialog, "lblFilename")->text(), QStringLiteral("Enter a filename for the template\n(ex. template1.htm)"));
        QCOMPARE(control<QLabel>(dialog, "lblID")->text(), QStringLiteral("Enter an ID for the template\n(ex. My Cool Template)"));
        QCOMPARE(control<QPushButton>(dialog, "cmdEnter")->text(), QStringLiteral("Enter"));
        QCOMPARE(control<QPushButton>(dialog, "cmdCancel")->text(), QStringLiteral("Cancel"));
        control<QLineEdit>(dialog, "txtFilename")->setText("a.htm");
        control<QLineEdit>(dialog, "txtID")->setText("Home");
        control<QPushButton>(dialog, "cmdCancel")->click();
        QCOMPARE(shownEntries(), QStringList());
        QVERIFY(!QFileInfo::exists(Templates::filePath("a.htm")));
    }

    void failedWriteMovesNoSlot()
    {
        QVERIFY(addThroughDialog("a.htm", "Home", pageWith("x")));
        // The folder is replaced by a file: nothing can be written into it.
        QDir(Templates::folder()).removeRecursively();
        QFile blocker(Templates::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With a plain file at the folder's path the copy can't be created, so the dialog must not
        // close as accepted.
        QVERIFY(!addThroughDialog("b.htm", "Blog", pageWith("y")));
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<QPair<QString, QString>>{{"Pelmora", "Error Processing the File."}}));
        QCOMPARE(shownEntries(), QStringList{"Home"});
        // Home is still in slot 0 and was not moved to slot 1, so a failed write must be noticed
        // before the slots shift.
        QCOMPARE(Templates::readSlot(m_main->workspace().settings(), 0), (TemplateSlot{"a.htm", "Home"}));
        // The blocker has to go by hand: later tests need a folder at this path, and init only
        // clears a folder there.
        QFile::remove(Templates::folder());
    }

    void tenthTemplatePushesOutTheOldestWhoseFileStays()
    {
        // Nine templates fill the nine slots. T9 was added last and is in slot 0, T1 in slot 8.
        for (int n = 1; n <= 9; ++n)
            QVERIFY(addThroughDialog(QStringLiteral("t%1.htm").arg(n), QStringLiteral("T%1").arg(n), pageWith("x")));
        commands().loadTemplateList();
        QCOMPARE(shownEntries(), (QStringList{"T9", "T8", "T7", "T6", "T5", "T4", "T3", "T2", "T1"}));

        // Everything moves down one slot and T1 falls off the end. Its file stays in the folder,
        // so t1.htm is out of the menu but still on disk.
        QVERIFY(addThroughDialog("t10.htm", "T10", pageWith("x")));
        QCOMPARE(shownEntries(), (QStringList{"T10", "T9", "T8", "T7", "T6", "T5", "T4", "T3", "T2"}));
        QVERIFY(QFileInfo::exists(Templates::filePath("t1.htm")));
        commands().loadTemplateList();
        QCOMPARE(shownEntries().size(), 9);
        QVERIFY(!shownEntries().contains("T1"));
    }

    void templateOpensAsAnUntitledPage()
    {
        PageWindow *source = pageWith(QStringLiteral("<HTML>\n<P>ok</P>\n</HTML>"));
        QVERIFY(addThroughDialog("a.htm", "Home", source));
        // The flag is cleared before closing so that the page is not unsaved when it closes. With
        // the source gone, the active page checked below has to be the one made from the template.
        source->setModified(false);
        source->close();
        // Emptied so that the line number found later must have been set by opening the template.
        m_main->lineLabel()->setText(QString());

        // The action's name ends in the slot number, so this opens the template in slot 0.
        m_main->action(QStringLiteral("mnuOptsTempList_%1").arg(0))->trigger();
        PageWindow *page = m_main->workspace().activePage();
        QVERIFY(page && page != source);
        QCOMPARE(page->windowTitle(), QStringLiteral("Home"));
        // The path is made from the temp folder and the template's ID, not from a.htm, and no file
        // is there yet.
        QCOMPARE(page->filePath(), m_main->workspace().tempPath() + QStringLiteral("Home"));
        QVERIFY(!QFileInfo::exists(page->filePath()));
        // The last newline comes from the line end that was added when the template was written.
        // In the editor, line ends are plain newlines.
        QCOMPARE(page->editor()->text(), QStringLiteral("<HTML>\n<P>ok</P>\n</HTML>\n"));
        QVERIFY(!page->modified());
        QCOMPARE(m_main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
        QVERIFY(m_main->workspace().hasPages());
        QVERIFY(scriptedPrompter().calls.isEmpty());

        // Save asks for a name, also once a file has appeared at the page's path.
        QDir().mkpath(m_main->workspace().tempPath());
        QFile appeared(page->filePath());
        QVERIFY(appeared.open(QIODevice::WriteOnly));
        appeared.close();
        m_main->action(QStringLiteral("mnuFileSave"))->trigger();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QCOMPARE(scriptedPrompter().calls.first().kind, ScriptedPrompter::Call::File);
        QCOMPARE(scriptedPrompter().calls.first().file.title, QStringLiteral("Save File As..."));
        QCOMPARE(scriptedPrompter().calls.first().file.fileName, QStringLiteral("Home"));
        // The size is still 0, so Save wrote nothing over the file that had appeared at the page's
        // path.
        QCOMPARE(QFileInfo(page->filePath()).size(), 0);
        QFile::remove(page->filePath());
    }

    void unreadableTemplateIsReported()
    {
        QVERIFY(addThroughDialog("a.htm", "Home", pageWith("x")));
        // Counted before the failed open, so that the check below can tell whether a page was left
        // behind.
        const int pages = int(m_main->workspace().pages().size());
        // Gone behind the program's back: the entry stays until the next rebuild.
        QFile::remove(Templates::filePath("a.htm"));
        QVERIFY(!commands().openTemplate(0));
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<QPair<QString, QString>>{{"Pelmora Note:", "Unable to open Template"}}));
        // The count is polled with events running, because a page opened for the failed attempt
        // may go away only later.
        QTRY_COMPARE(int(m_main->workspace().pages().size()), pages);

        scriptedPrompter().clear();
        // Slot 3 holds no template, which gets another message than a slot whose file can't be
        // read.
        QVERIFY(!commands().openTemplate(3));
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<QPair<QString, QString>>{{"Pelmora Note:", "Error with Template List"}}));

        // The rebuild drops the slot whose file is gone. As it was the only one, Organize is
        // hidden again.
        commands().loadTemplateList();
        QCOMPARE(shownEntries(), QStringList());
        QVERIFY(!m_main->action(QStringLiteral("mnuOptsTempOrg"))->isVisible());
    }

    void idIsShownAsTyped()
    {
        QVERIFY(addThroughDialog("qa.htm", "Q&A", pageWith("x")));
        // Qt takes a single ampersand in an action's text as a mnemonic mark, so it has to be
        // doubled there. The page title below takes the ID as it is.
        QCOMPARE(m_main->action(QStringLiteral("mnuOptsTempList_%1").arg(0))->text(), QStringLiteral("Q&&A"));
        QCOMPARE(shownEntries(), QStringList{"Q&A"});
        m_main->action(QStringLiteral("mnuOptsTempList_%1").arg(0))->trigger();
        QCOMPARE(m_main->workspace().activePage()->windowTitle(), QStringLiteral("Q&A"));
    }

    void organizeDialogEnablingRules()
    {
        QVERIFY(addThroughDialog("a.htm", "Home", pageWith("x")));
        QVERIFY(addThroughDialog("b.htm", "Blog", pageWith("y")));
        OrganizeTemplatesDialog dialog(commands(), m_main.get());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Organize Templates"));
        QCOMPARE(control<QComboBox>(dialog, "cboTemplates")->count(), 2);
        QCOMPARE(control<QComboBox>(dialog, "cboTemplates")->itemText(0), QStringLiteral("Blog"));
        QCOMPARE(control<QComboBox>(dialog, "cboTemplates")->currentText(), QString());
        QCOMPARE(control<QComboBox>(dialog, "cboTemplates")->placeholderText(), QStringLiteral("Template List"));
        QVERIFY(!control<QComboBox>(dialog, "cboTemplates")->isEditable());
        QCOMPARE(control<QRadioButton>(dialog, "optChange_0")->text(), QStringLiteral("ReName"));
        QCOMPARE(control<QRadioButton>(dialog, "optChange_0")->toolTip(), QStringLiteral("Re Names the name in Templates menu, NOT the file."));
        QCOMPARE(control<QRadioButton>(dialog, "optChange_1")->text(), QStringLiteral("Delete"));
        QCOMPARE(control<QRadioButton>(dialog, "optChange_1")->toolTip(), QStringLiteral("Deletes the entry in the Templates menu, NOT the file."));
        QCOMPARE(control<QLineEdit>(dialog, "txtRename")->text(), QStringLiteral("Enter Name for Template"));
        QCOMPARE(control<QLineEdit>(dialog, "txtRename")->toolTip(), QStringLiteral("New name will appear in Template List Menu."));
        QVERIFY(!control<QPushButton>(dialog, "cmdEnter")->isEnabled());
        QVERIFY(!control<QLineEdit>(dialog, "txtRename")->isEnabled());

        // ReName without a template: Enter works, the name box waits for a template.
        control<QRadioButton>(dialog, "optChange_0")->click();
        QCOMPARE(dialog.mode(), OrganizeTemplatesDialog::Mode::Rename);
        QVERIFY(control<QPushButton>(dialog, "cmdEnter")->isEnabled());
        QVERIFY(!control<QLineEdit>(dialog, "txtRename")->isEnabled());
        control<QPushButton>(dialog, "cmdEnter")->click();
        QVERIFY(dialog.isVisible());

        control<QComboBox>(dialog, "cboTemplates")->setCurrentIndex(1);
        QVERIFY(control<QLineEdit>(dialog, "txtRename")->isEnabled());
        QTRY_VERIFY(control<QLineEdit>(dialog, "txtRename")->hasFocus());
        QTRY_COMPARE(control<QLineEdit>(dialog, "txtRename")->selectedText(), QStringLiteral("Enter Name for Template"));

        control<QRadioButton>(dialog, "optChange_1")->click();
        QCOMPARE(dialog.mode(), OrganizeTemplatesDialog::Mode::Delete);
        control<QPushButton>(dialog, "cmdCancel")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(shownEntries(), (QStringList{"Blog", "Home"}));
    }

    void renameChangesOnlyTheId_data()
    {
        QTest::addColumn<QString>("newId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new name") << "Start" << QStringList{"Blog", "Start"};
        QTest::newRow("empty name drops the template") << "" << QStringList{"Blog"};
    }
    void renameChangesOnlyTheId()
    {
        QFETCH(QString, newId);
        QFETCH(QStringList, expected);
        QVERIFY(addThroughDialog("a.htm", "Home", pageWith("x")));
        QVERIFY(addThroughDialog("b.htm", "Blog", pageWith("y")));
        OrganizeTemplatesDialog dialog(commands(), m_main.get());
        dialog.show();
        control<QRadioButton>(dialog, "optChange_0")->click();
        control<QComboBox>(dialog, "cboTemplates")->setCurrentIndex(1);
        control<QLineEdit>(dialog, "txtRename")->setText(newId);
        control<QPushButton>(dialog, "cmdEnter")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(shownEntries(), expected);
        QVERIFY(QFileInfo::exists(Templates::filePath("a.htm")));
    }

    void deleteMovesTheFileToTheTrashAfterYes()
    {
        QVERIFY(addThroughDialog("a.htm", "Home", pageWith("x")));
        QVERIFY(addThroughDialog("b.htm", "Blog", pageWith("y")));
        OrganizeTemplatesDialog dialog(commands(), m_main.get());
        dialog.show();
        control<QComboBox>(dialog, "cboTemplates")->setCurrentIndex(1);
        control<QRadioButton>(dialog, "optChange_1")->click();

        // No keeps everything and the dialog open.
        control<QPushButton>(dialog, "cmdEnter")->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto ask = scriptedPrompter().calls.first();
        QCOMPARE(ask.title, QStringLiteral("Pelmora"));
        QCOMPARE(ask.text, QStringLiteral("Are you sure you want to move the template file \"a.htm\" to the trash?"));
        QCOMPARE(ask.buttons, MsgButtons::YesNo);
        QCOMPARE(ask.icon, MsgIcon::Question);
        QVERIFY(QFileInfo::exists(Templates::filePath("a.htm")));

        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        control<QPushButton>(dialog, "cmdEnter")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!QFileInfo::exists(Templates::filePath("a.htm")));
        QVERIFY(QFileInfo::exists(trashed("a.htm")));
        QCOMPARE(shownEntries(), QStringList{"Blog"});
        QCOMPARE(Templates::readSlot(m_main->workspace().settings(), 1), TemplateSlot{});
    }

    void failedMoveToTrashKeepsTheDialogOpen()
    {
        QVERIFY(addThroughDialog("a.htm", "Home", pageWith("x")));
        QFile::remove(Templates::filePath("a.htm"));
        OrganizeTemplatesDialog dialog(commands(), m_main.get());
        dialog.show();
        control<QComboBox>(dialog, "cboTemplates")->setCurrentIndex(0);
        control<QRadioButton>(dialog, "optChange_1")->click();
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        control<QPushButton>(dialog, "cmdEnter")->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(scriptedPrompter().calls.size(), 2);
        QCOMPARE(scriptedPrompter().calls.at(1).text,
                 QStringLiteral("The template file \"a.htm\" could not be moved to the trash."));
    }

    void menuItemsOpenTheDialogsModally_data()
    {
        QTest::addColumn<bool>("organize");
        QTest::addColumn<QString>("title");
        QTest::newRow("add") << false << "Add a Template";
        QTest::newRow("organize") << true << "Organize Templates";
    }
    void menuItemsOpenTheDialogsModally()
    {
        QFETCH(bool, organize);
        QFETCH(QString, title);
        pageWith("x");
        QString seen;
        // Must be queued before the trigger, which does not return while a modal dialog is open.
        // The timer fires inside the dialog's own event loop, notes the title and rejects the
        // dialog, letting the trigger return. Without a modal window the title stays empty and the
        // comparison fails.
        QTimer::singleShot(0, this, [&seen] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            seen = w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
        (organize ? m_main->action(QStringLiteral("mnuOptsTempOrg")) : m_main->action(QStringLiteral("mnuOptsTempAdd")))->trigger();
        QCOMPARE(seen, title);
    }
};

PELMORA_TEST_MAIN(TemplateCommandsTest)
#include "tst_template_commands.moc"
