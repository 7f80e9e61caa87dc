/*
 * Opens the real dialogs of QtPrompter and checks what they show and which answer comes back. The
 * calls block in a modal event loop, so a test first queues a zero-delay timer, whose callback
 * runs inside that loop, finds the dialog through activeModalWidget(), notes what it needs and
 * closes it. Only then does the call return and the comparison start. Because the call is still on
 * the stack meanwhile, the callbacks can safely refer to the test's local variables.
 */
#include "shell/QtPrompter.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// The real message boxes: what a person sees and what pressing a button answers.
class QtPrompterTest : public QObject
{
    Q_OBJECT

    // Runs look on the message box once it is up, then presses the button of role.
    static void whenShown(std::function<void(QMessageBox *)> look, QMessageBox::StandardButton press)
    {
        // The lambda holds look and press by value, since it runs after whenShown() has returned.
        // The click at the end is what lets the blocked message() call return.
        QTimer::singleShot(0, [look, press] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            look(box);
            box->button(press)->click();
        });
    }

private slots:
    void messageShowsTextAsGiven_data()
    {
        QTest::addColumn<QString>("text");
        // A page name or a server's file name that looks like markup is shown as it is.
        QTest::newRow("markup") << QStringLiteral("<B>NEWS</B>.HTM has changed since last saved...");
        // Read as markup, this would appear as <x>.htm. The person has to see the name exactly as
        // it was passed in.
        QTest::newRow("entity") << QStringLiteral("Are you sure you want to delete &lt;x&gt;.htm ?");
    }
    void messageShowsTextAsGiven()
    {
        QFETCH(QString, text);
        QtPrompter prompter;
        QString title, shown;
        // Starts at a value other than the expected one, so PlainText can only have been read from
        // the box.
        Qt::TextFormat format = Qt::AutoText;
        whenShown(
            [&](QMessageBox *box) {
                title = box->windowTitle();
                shown = box->text();
                format = box->textFormat();
            },
            QMessageBox::Ok);
        QCOMPARE(prompter.message(QStringLiteral("Pelmora Note:"), text, MsgButtons::Ok, MsgIcon::None, false),
                 MsgAnswer::Ok);
        QCOMPARE(title, QStringLiteral("Pelmora Note:"));
        QCOMPARE(shown, text);
        QCOMPARE(format, Qt::PlainText);
    }

    void inputShowsPromptAsGiven()
    {
        const QString prompt = QStringLiteral("New name for <b>x</b>.htm");
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // QInputDialog has no call for its label's text format, so the label is looked up by
            // its text. If none carried the prompt unaltered, format would stay AutoText and the
            // test would fail.
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->text() == prompt)
                    format = label->textFormat();
            dialog->reject();
        });
        InputRequest request;
        request.title = QStringLiteral("Rename");
        request.prompt = prompt;
        // A rejected dialog gives no value at all, which callers can tell apart from an empty
        // name.
        QCOMPARE(QtPrompter().input(request), std::nullopt);
        QCOMPARE(format, Qt::PlainText);
    }

    void inputIsWideEnoughForItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("rename") << QStringLiteral("FILENAME CHANGE");
        QTest::newRow("longer than the prompt") << QStringLiteral("A TITLE THAT IS MUCH LONGER THAN THE PROMPT BELOW IT");
    }
    // The whole title fits beside the frame's icon and buttons (room for three of them).
    void inputIsWideEnoughForItsTitle()
    {
        QFETCH(QString, title);
        int width = 0, needed = 0;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Measured in bold, the wider case for a title, because the frame's real title font
            // cannot be asked for here.
            QFont bold = dialog->font();
            bold.setBold(true);
            const QFontMetrics m(bold);
            // Four line heights are added: one for the icon and three for the buttons. With a
            // height of 16 pixels that is 64 more than the title itself.
            needed = m.horizontalAdvance(title) + 4 * m.height();
            width = dialog->width();
            dialog->reject();
        });
        InputRequest request;
        request.title = title;
        request.prompt = QStringLiteral("Name:");
        QCOMPARE(QtPrompter().input(request), std::nullopt);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void allFilesListsNamesWithoutADot()
    {
        QTemporaryDir dir;
        // README is the name that matters: a literal *.* pattern asks for a dot and would leave it
        // out.
        for (const char *name : {"README", "index.htm", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QtPrompter prompter;
        FileDialogRequest request;
        request.title = QStringLiteral("Open File...");
        request.filters = {{QStringLiteral("HTML Files"), QStringLiteral("*.htm;*.html;*.shtml")},
                           {QStringLiteral("All Files"), QStringLiteral("*.*")}};
        // Filters are counted from 1, so 2 selects "All Files", as the filter check below
        // confirms.
        request.firstFilter = 2;
        request.folder = dir.path();
        QStringList listed;
        QString filter;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Rejects the dialog on every way out of the lambda, including a failed check.
            // Otherwise chooseFile() would keep waiting.
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            filter = dialog->selectedNameFilter();
            // This is the object name inside Qt's own file dialog, so the test depends on that
            // dialog being used and not a native one.
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(view);
            // The folder is read in the background.
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
            for (int r = 0; r < 3; ++r)
                listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
        });
        QVERIFY(!prompter.chooseFile(request));
        // The request says *.* but the dialog shows *, which also matches names without a dot.
        QCOMPARE(filter, QStringLiteral("All Files (*)"));
        // The view's order is not under test. Sorting compares character codes, which puts the
        // capital R first.
        listed.sort();
        QCOMPARE(listed, (QStringList{"README", "index.htm", "notes.txt"}));
    }

    // The enum values travel through the table as int and are converted back, or compared as int,
    // in the test.
    void yesNoAnswers_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes) << int(MsgAnswer::Yes);
        QTest::newRow("no") << int(QMessageBox::No) << int(MsgAnswer::No);
    }
    void yesNoAnswers()
    {
        QFETCH(int, press);
        QFETCH(int, answer);
        QtPrompter prompter;
        QString title;
        // NoIcon differs from the expected icon, so a box that was never inspected cannot pass.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        whenShown(
            [&](QMessageBox *box) {
                title = box->windowTitle();
                icon = box->icon();
                buttons = box->standardButtons();
            },
            QMessageBox::StandardButton(press));
        // No title given: the program's title.
        QCOMPARE(int(prompter.message(QString(), QStringLiteral("Save?"), MsgButtons::YesNo, MsgIcon::Question, false)),
                 answer);
        QCOMPARE(title, QStringLiteral("Pelmora"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    }

    // A question whose No destroys data: Escape or the title bar's close is no No.
    void escapeOnAQuestionWhoseNoDestroysIsCancel_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("escape") << false;
        QTest::newRow("title bar close") << true;
    }
    void escapeOnAQuestionWhoseNoDestroysIsCancel()
    {
        QFETCH(bool, closeBox);
        QtPrompter prompter;
        QStringList shown;
        QTimer::singleShot(0, [&shown, closeBox] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Only visible buttons are collected. The list at the end has no Cancel in it,
            // although Cancel is the answer expected: it is reachable by closing the box, but not
            // offered as a button.
            for (QAbstractButton *b : box->buttons())
                if (b->isVisible())
                    shown << b->text().remove(QLatin1Char('&'));
            if (closeBox)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(int(prompter.message(QString(), QStringLiteral("Save?"), MsgButtons::YesNoEscapeCancels,
                                      MsgIcon::Question, false)),
                 int(MsgAnswer::Cancel));
        QCOMPARE(shown, (QStringList{"Yes", "No"}));
    }
};

PELMORA_TEST_MAIN(QtPrompterTest)
#include "tst_qt_prompter.moc"
