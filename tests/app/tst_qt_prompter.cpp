#include "app/QtPrompter.h"
#include "support/TestMain.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// The real dialogs show names from outside (files, FTP servers) as they are, never as markup.
class QtPrompterTest : public QObject
{
    Q_OBJECT

    // Looks at the modal dialog once it is up, records how it shows text, then closes it.
    template <typename Dialog>
    void inspectNextDialog(const QString &text, Qt::TextFormat *format)
    {
        QTimer::singleShot(0, this, [=] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (QLabel *label : dialog->template findChildren<QLabel *>())
                if (label->text() == text)
                    *format = label->textFormat();
            dialog->reject();
        });
    }

private slots:
    void messageShowsMarkupAsText()
    {
        const QString text = QStringLiteral("Are you sure you want to delete <h1>Big page.htm ?");
        Qt::TextFormat format = Qt::AutoText;
        inspectNextDialog<QMessageBox>(text, &format);
        QtPrompter().message(QStringLiteral("Pelmora"), text, MsgButtons::YesNo, MsgIcon::Question, false);
        QCOMPARE(format, Qt::PlainText);
    }

    void inputShowsMarkupAsText()
    {
        const QString prompt = QStringLiteral("New name for <b>x</b>.htm");
        Qt::TextFormat format = Qt::AutoText;
        inspectNextDialog<QInputDialog>(prompt, &format);
        InputRequest request;
        request.title = QStringLiteral("Rename");
        request.prompt = prompt;
        QCOMPARE(QtPrompter().input(request), std::nullopt);
        QCOMPARE(format, Qt::PlainText);
    }
};

PELMORA_TEST_MAIN(QtPrompterTest)
#include "tst_qt_prompter.moc"
