/*
 * Opens the color chart from the program window, picks a cell by mouse or key, and checks what
 * reaches the page editor, the page's modified flag and the clipboard. Before each test init()
 * opens the window and puts a known text on the clipboard, and openChart() then shows the chart
 * and hands it over. A pick or Esc makes the chart go away through the event loop, so the tests
 * poll colorChart() until it is null instead of checking it at once.
 */
#include "PageFixture.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "authoring/TagCommands.h"
#include "authoring/ColorChartDialog.h"
#include "files/FileCommands.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QScreen>
#include <QtTest>

class ColorChartTest : public QObject, private PageFixture
{
    Q_OBJECT

    // The cell by index (row * 12 + column).
    static QAbstractButton *cell(const ColorChartDialog *chart, int index)
    {
        // Row 12, column 6 gives 12 * 12 + 6 = 150, so the name looked for is Text1_150.
        const QString name = QStringLiteral("Text1_%1").arg(index);
        return control<QAbstractButton>(chart, qPrintable(name));
    }

    // Null means either that there is no chart or that its window was not exposed in time, so
    // callers check the result before using it.
    ColorChartDialog *openChart()
    {
        main->tagCommands()->showColors();
        ColorChartDialog *chart = main->tagCommands()->colorChart();
        if (chart && !QTest::qWaitForWindowExposed(chart))
            return nullptr;
        return chart;
    }

private slots:
    void init()
    {
        QVERIFY(open());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        // A known text lets a test tell an untouched clipboard from one the chart has written to.
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard before"));
    }
    void cleanup()
    {
        close();
    }

    void chartLayout()
    {
        ColorChartDialog *chart = openChart();
        QVERIFY(chart);
        QCOMPARE(chart->windowTitle(), QStringLiteral("Click for Color Tag..."));
        QVERIFY(chart->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(chart->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // 3750 x 5400 twips at 15 twips a pixel, fixed.
        QCOMPARE(chart->size(), QSize(250, 360));
        QCOMPARE(chart->minimumSize(), chart->maximumSize());
        // The screen's own origin is added because a second screen need not start at 0. On a
        // screen 1920 wide at x = 0 the chart stands at 1920 - 250 - 8 = 1662.
        const QRect screen = chart->screen()->geometry();
        QCOMPARE(chart->x(), screen.x() + screen.width() - chart->width() - 8);
        QCOMPARE(chart->y(), screen.y() + 8);

        // 18 rows of 12 cells make 216. The anchored pattern keeps other buttons out of the count.
        QCOMPARE(chart->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^Text1_\\d+$"))).size(), 216);
        const struct { int row, column; QRgb color; } cells[] = {
            {0, 0, 0x000000}, {0, 11, 0x3300FF}, {6, 6, 0x990000}, {5, 5, 0x00FFFF}, {17, 0, 0xCCFF00}, {17, 11, 0xFFFFFF},
        };
        for (const auto &c : cells) {
            QAbstractButton *cell = ColorChartTest::cell(chart, c.row * 12 + c.column);
            // Cells are 19 pixels square, 21 apart across and 20 apart down. The last one, row 17
            // and column 11, starts at (231, 341) and so ends exactly at the chart's 250 x 360
            // edge.
            QCOMPARE(cell->geometry(), QRect(21 * c.column, 1 + 20 * c.row, 19, 19));
            QVERIFY(cell->text().isEmpty());
            const QImage shown = cell->grab().toImage();
            // The middle is worked out from the image's own size, which may exceed 19 pixels on a
            // scaled display. The mask drops the alpha byte, which the expected values do not
            // carry.
            QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFF, c.color);
        }
    }

    void clickReplacesSelectionWithQuotedCode()
    {
        pad->setText(QStringLiteral("<FONT color=XXX>"));
        // "<FONT color=" is 12 characters long, so this selects XXX. The quoted code has 9
        // characters, which puts the caret at 12 + 9 = 21 afterwards.
        pad->select(12, 3);
        // Cleared after the text is set, so that the later check proves the click marked the page
        // as modified.
        page->setModified(false);
        ColorChartDialog *chart = openChart();
        QVERIFY(chart);
        QTest::mouseClick(cell(chart, 12 * 12 + 6), Qt::LeftButton);
        QCOMPARE(pad->text(), QStringLiteral("<FONT color=\"#FF0000\">"));
        QCOMPARE(pad->selStart(), 21);
        QCOMPARE(pad->selLength(), 0);
        QVERIFY(page->modified());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\"#FF0000\""));
        QTRY_VERIFY(!main->tagCommands()->colorChart());
        QTRY_COMPARE(QApplication::focusWidget(), pad->widget());
    }

    void keyboardPicksTheFocusedCell()
    {
        pad->setText(QString());
        ColorChartDialog *chart = openChart();
        QVERIFY(chart);
        // From the top left cell: down to row 1, right to column 1, then Space.
        cell(chart, 0)->setFocus();
        // Down moves one row, from index 0 to 12, and Right moves one column, to 13. Each move is
        // awaited, since the next key is sent to the newly focused cell.
        QTest::keyClick(cell(chart, 0), Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), cell(chart, 12));
        QTest::keyClick(cell(chart, 12), Qt::Key_Right);
        QTRY_COMPARE(QApplication::focusWidget(), cell(chart, 13));
        QTest::keyClick(cell(chart, 13), Qt::Key_Space);
        QCOMPARE(pad->text(), QStringLiteral("\"#003333\""));
        QTRY_VERIFY(!main->tagCommands()->colorChart());
    }

    void withNoPageOnlyTheClipboardGetsTheCode()
    {
        page->setModified(false);
        page->close();
        QTRY_VERIFY(main->workspace().pages().isEmpty());
        QVERIFY(!main->workspace().hasPages());
        ColorChartDialog *chart = openChart();
        QVERIFY(chart);
        QTest::mouseClick(cell(chart, 11), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\"#3300FF\""));
        QTRY_VERIFY(!main->tagCommands()->colorChart());
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void escClosesWithoutTouchingAnything()
    {
        pad->setText(QStringLiteral("abc"));
        pad->select(1, 1);
        page->setModified(false);
        ColorChartDialog *chart = openChart();
        QVERIFY(chart);
        // The key goes to a focused cell and not to the dialog itself, so this also shows that a
        // cell does not swallow Esc.
        cell(chart, 40)->setFocus();
        QTest::keyClick(cell(chart, 40), Qt::Key_Escape);
        QTRY_VERIFY(!main->tagCommands()->colorChart());
        QCOMPARE(pad->text(), QStringLiteral("abc"));
        QCOMPARE(pad->selText(), QStringLiteral("b"));
        QVERIFY(!page->modified());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("on the clipboard before"));
    }

    void openedOnceFromToolbarAndCtrlD()
    {
        main->runToolButton(15);
        ColorChartDialog *chart = main->tagCommands()->colorChart();
        QVERIFY(chart);
        QTRY_VERIFY(chart->isVisible());
        // A second request brings the same chart forward.
        main->runToolButton(15);
        QCOMPARE(main->tagCommands()->colorChart(), chart);
        // The same pointer alone would not rule out a second chart left under the window, so the
        // window's children are counted too.
        QCOMPARE(main->findChildren<ColorChartDialog *>().size(), 1);
        chart->close();
        QTRY_VERIFY(!main->tagCommands()->colorChart());

        pad->setFocus();
        QTest::keyClick(pad->widget(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY(main->tagCommands()->colorChart());
        QTRY_VERIFY(main->tagCommands()->colorChart()->isVisible());
        // The shortcut must not also type its letter. The check relies on the page starting
        // without a lower case d.
        QVERIFY(!pad->text().contains(QLatin1Char('d')));
    }
};

PELMORA_TEST_MAIN(ColorChartTest)
#include "tst_color_chart.moc"
