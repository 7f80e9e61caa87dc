/*
 * Tests page checking at two levels: two functions hand bytes straight to PageCheck::check(), and
 * the third triggers the menu action and reads the panel, the caret and the marked lines. init()
 * makes a new window and page before each function and cleanup() drops them, so no page state
 * carries over.
 */
#include "PageFixture.h"
#include "app/ProgramWindow.h"
#include "authoring/CheckPageCommands.h"
#include "core/services/PageCheck.h"

#include <QAction>
#include <QDockWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
// A caption as shown: the access key's "&" left out, "&&" shown as "&".
QString shown(const QString &caption)
{
    QString t = caption;
    // Doubled ampersands are parked as U+0001 first, otherwise removing the single ones would take
    // them too. "Cut && &Paste" becomes "Cut & Paste".
    return t.replace(QLatin1String("&&"), QString(QChar(1))).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
}
} // namespace

// Check Page with the real HTML Tidy library: findings with line and column, a panel
// whose rows move the caret, margin marks, and the page left as it was.
class CheckPageTest : public QObject, private PageFixture
{
    Q_OBJECT

    QTreeWidget *list() const { return main->checkPage()->problemList(); }

private slots:
    // The window has to be shown, because a panel inside a hidden window never reports itself
    // visible.
    void init()
    {
        QVERIFY(open());
        main->show();
    }
    void cleanup() { close(); }

    void tidyFindsErrorsAndWarningsWithTheirPlace()
    {
        const QByteArray page = "<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body>\n"
                                "<p>one <b>bold</p>\n<img src=\"a.png\">\n<foo>x</foo>\n</body></html>\n";
        const PageCheck::Result r = PageCheck::check(page);
        QVERIFY2(r.ok, qPrintable(r.reason));
        QVERIFY(!r.problems.isEmpty());
        QList<int> lines;
        for (const PageCheck::Problem &p : r.problems) {
            QVERIFY(!p.message.isEmpty());
            lines << p.line;
        }
        QVERIFY(lines.contains(4)); // the unclosed <b>
        QVERIFY(lines.contains(5)); // the image without alt
        QVERIFY(lines.contains(6)); // the unknown element, an error
        bool anError = false;
        for (const PageCheck::Problem &p : r.problems)
            anError = anError || (p.error && p.line == 6);
        QVERIFY(anError);
        // Findings come in line order, and several may share a line.
        QVERIFY(std::is_sorted(lines.cbegin(), lines.cend()));
        // A NUL does not end the text.
        const PageCheck::Result withNul = PageCheck::check(QByteArray("<p>a\0b</p>\n<img src=x>", 21));
        QVERIFY(withNul.ok);
    }

    void cleanPageHasNoFindings()
    {
        const PageCheck::Result r = PageCheck::check(
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title></head>"
            "<body><p>fine</p></body></html>\n");
        // Success and the findings are separate answers: a page without problems is ok with an
        // empty list.
        QVERIFY(r.ok);
        QVERIFY(r.problems.isEmpty());
    }

    void panelListsAndMovesTheCaret()
    {
        QAction *check = main->action(QStringLiteral("mnuTagsCheck"));
        QVERIFY(check);
        QCOMPARE(shown(check->text()), QStringLiteral("Check Page"));
        QCOMPARE(check->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        const QString text = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body>\n"
                                            "<p>one\n   <img src=\"a.png\">\n</body></html>\n");
        pad->setText(text);
        // Cleared after setText(), so that the later check of the flag speaks only about what the
        // command did.
        page->setModified(false);
        pad->setSelStart(0);
        check->trigger();
        QVERIFY(main->checkPage()->panel()->isVisible());
        QVERIFY(list()->topLevelItemCount() > 0);
        QTreeWidgetItem *img = nullptr;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            if (list()->topLevelItem(i)->text(0) == QLatin1String("5"))
                img = list()->topLevelItem(i);
        QVERIFY(img);
        // Three spaces stand before the img tag, so its column, counted from 1, is 4.
        QCOMPARE(img->text(1), QStringLiteral("4"));
        QVERIFY(pad->markedLines().contains(4));
        const QRect rect = list()->visualItemRect(img);
        // visualItemRect() gives viewport coordinates, so the click must go to the viewport and
        // not to the tree itself.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(pad->getLineFromChar(pad->selStart()), 4);
        // Column 4 in the panel is 3 characters past the start of the line.
        QCOMPARE(pad->selStart() - pad->lineIndex(4), 3);
        // Reading only.
        QCOMPARE(pad->text(), text);
        QVERIFY(!page->modified());

        pad->setText(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title>"
                                    "</head><body></body></html>"));
        check->trigger();
        // A page without findings still gets one row, which carries the message. It also shows
        // that the second check replaced the earlier rows and marks.
        QCOMPARE(list()->topLevelItemCount(), 1);
        QCOMPARE(list()->topLevelItem(0)->text(3), QStringLiteral("No errors or warnings."));
        QVERIFY(pad->markedLines().isEmpty());
    }
};

PELMORA_TEST_MAIN(CheckPageTest)
#include "tst_check_page.moc"
