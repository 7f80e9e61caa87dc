/*
 * Checks that a new page starts from a twelve-line skeleton and counts as modified from the first
 * edit on, and that the positions PageEditor reports agree with QString's own UTF-16 indexes.
 */
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QtTest>

class ShellSmokeTest : public QObject
{
    Q_OBJECT

private slots:
    void newPageHoldsSkeletonUnmodified()
    {
        ProgramWindow main(testServices());
        main.workspace().setTempPath(QStringLiteral("/tmp/"));
        PageWindow *page = main.fileCommands()->newDocument();
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("Untitled1"));
        QCOMPARE(page->editor()->lineCount(), 12);
        QVERIFY(!page->modified());
        QVERIFY(main.workspace().hasPages());
        page->editor()->setSelText(QStringLiteral("x"));
        QVERIFY(page->modified());
    }

    void positionsCountUtf16Units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("abc\ndef");
        QTest::newRow("latin") << QStringLiteral("é\nçà x");
        QTest::newRow("euro-cjk") << QStringLiteral("€漢\n字 y");
        // The literal is broken before "b" because a hex escape swallows all hex digits after it,
        // and b is one.
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b\n\xF0\x9F\x98\x80z");
    }
    void positionsCountUtf16Units()
    {
        QFETCH(QString, text);
        PageEditor pad;
        pad.setText(text);
        QCOMPARE(pad.text(), text);
        QCOMPARE(pad.textLength(), int(text.size()));
        for (int i = 0; i <= text.size(); ++i) {
            // No caret position lies inside a surrogate pair: the emoji row has size 8, and
            // indexes 2 and 6 are skipped.
            if (i > 0 && i < text.size() && text.at(i).isLowSurrogate())
                continue;
            pad.setSelStart(i);
            QCOMPARE(pad.selStart(), i);
            QCOMPARE(pad.getLineFromChar(i), int(text.left(i).count(QLatin1Char('\n'))));
        }
        // The last character of each row occurs nowhere earlier in it, so a search from 0 must end
        // there.
        const int last = int(text.size()) - 1;
        QCOMPARE(pad.find(text.right(1), 0), last);
        QCOMPARE(pad.selText(), text.right(1));
        QCOMPARE(pad.selStart(), last);
    }
};

PELMORA_TEST_MAIN(ShellSmokeTest)
#include "tst_shell_smoke.moc"
