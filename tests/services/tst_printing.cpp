/*
 * Checks printing at three levels: the layout and line-breaking functions of PrintJob, whole jobs
 * on a RecordingPrinter, and the program's print commands. The recorder logs each operation with
 * its position and page, so tests compare exact coordinates or make a chosen operation fail.
 * Command tests hand ServiceCommands a factory that supplies the printer and look at the recorded
 * operations or at the message shown. The last two print tests write a PDF through QtPrintDevice
 * and read it back with pdftotext, which must be installed.
 */
#include "RecordingPrinter.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "files/FileCommands.h"
#include "core/services/PrintJob.h"
#include "services/QtPrintDevice.h"
#include "services/ServiceCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QProcess>
#include <QtTest>

using Op = RecordingPrinter::Op;

namespace {

// Calls nextPrintLine until it returns an empty string and keeps that string as the last entry. An
// empty line inside the text comes back as a single blank, so an empty result can only mean the
// end. The text is taken by value because each call removes what it returns from the front.
QStringList linesUntilEnd(RecordingPrinter &printer, QString text, int perLine, double usable)
{
    QStringList out;
    // If the text never ran out, the loop would stop after 100 lines and the comparison would fail
    // instead of the test hanging.
    for (int guard = 0; guard < 100; ++guard) {
        const QString line = PrintJob::nextPrintLine(printer, text, perLine, usable);
        out << line;
        if (line.isEmpty())
            break;
    }
    return out;
}

// Gives "line1" to "lineN" joined by CR LF; numberedLines(2, true) is "line1\r\nline2\r\n". With
// finalBreak the last line ends in a break too, which must not add a line to the printout.
QString numberedLines(int count, bool finalBreak)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line%1").arg(i);
    return lines.join(QStringLiteral("\r\n")) + (finalBreak ? QStringLiteral("\r\n") : QString());
}

} // namespace

class PrintingTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scriptedPrompter().clear(); }

    // The expected values follow usable = width - 30 * cw, with cw a tenth of the rounded sample:
    // 12240 - 30 * 74 = 10020. For perLine, cw is first rounded half to even: with 74.5 the count
    // is 10005 / 74 = 135.2, so 135, where dividing by 74.5 would give 134.
    void layoutFollowsThePrinter_data()
    {
        QTest::addColumn<double>("sample");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("cw");
        QTest::addColumn<double>("usable");
        QTest::addColumn<int>("perLine");
        QTest::newRow("letter") << 740.0 << 12240.0 << 74.0 << 10020.0 << 135;
        QTest::newRow("zero width falls back to 74") << 0.0 << 12240.0 << 74.0 << 10020.0 << 135;
        QTest::newRow("half cw goes to even") << 745.0 << 12240.0 << 74.5 << 10005.0 << 135;
        // 744.6 becomes 745 before the division by ten, so cw is 74.5 and not 74.46.
        QTest::newRow("sample rounded first") << 744.6 << 12240.0 << 74.5 << 10005.0 << 135;
        // 10027 / 74 is exactly 135.5 and goes up to the even 136; in the next row 9953 / 74 is
        // exactly 134.5 and goes down to 134. Plain rounding of halves upwards would give 135
        // there.
        QTest::newRow("quotient half up to even") << 740.0 << 12247.0 << 74.0 << 10027.0 << 136;
        QTest::newRow("quotient half down to even") << 740.0 << 12173.0 << 74.0 << 9953.0 << 134;
        // 1000 - 2220 leaves a negative width, which is kept as it is, but the count of characters
        // is held at 1 so that cutting a line still moves forward.
        QTest::newRow("page narrower than margins") << 740.0 << 1000.0 << 74.0 << -1220.0 << 1;
    }
    void layoutFollowsThePrinter()
    {
        QFETCH(double, sample);
        QFETCH(double, width);
        RecordingPrinter printer;
        // Replaces only the measured width of the ten-character sample; other text still measures
        // 74 a character.
        printer.sampleWidth = sample;
        printer.width = width;
        printer.height = 15840;
        const PrintJob::Layout l = PrintJob::layoutFor(printer);
        QTEST(l.charWidth, "cw");
        QTEST(l.usableWidth, "usable");
        QTEST(l.charsPerLine, "perLine");
        // The limit lies 2000 above the bottom of the page: 15840 - 2000.
        QCOMPARE(l.bottomLimit, 13840.0);
    }

    // A line break turns into one blank at the end of its line. The recorder makes each UTF-16
    // unit 74 wide, so whether a line fits can be worked out from its length; a line that is too
    // wide is cut after perLine characters.
    void nextPrintLineBreaksTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<double>("usable");
        QTest::addColumn<QStringList>("lines");
        const QString x200(200, QLatin1Char('x'));
        QTest::newRow("one line") << QStringLiteral("<p>only</p>") << 135 << 10020.0
                                  << QStringList{QStringLiteral("<p>only</p>"), QString()};
        QTest::newRow("empty middle line") << QStringLiteral("a\r\n\r\nb") << 135 << 10020.0
                                           << QStringList{QStringLiteral("a "), QStringLiteral(" "),
                                                          QStringLiteral("b"), QString()};
        // The last break is used up by "b ", so no line holding only a blank follows it.
        QTest::newRow("final line break") << QStringLiteral("a\r\nb\r\n") << 135 << 10020.0
                                          << QStringList{QStringLiteral("a "), QStringLiteral("b "), QString()};
        // 200 characters measure 14800 and do not fit in 10020. The first 135 are cut off, and the
        // other 65 fit and take the break along as a blank.
        QTest::newRow("200 characters at 135") << x200 + QStringLiteral("\r\nend") << 135 << 10020.0
                                               << QStringList{QString(135, QLatin1Char('x')),
                                                              QString(65, QLatin1Char('x')) + QLatin1Char(' '),
                                                              QStringLiteral("end"), QString()};
        // "abcdef" has fewer than 10 characters but measures 444, more than 300. The cut then
        // takes 10 characters regardless of the break: six letters, CR, LF and "gh".
        QTest::newRow("wide short line takes its break along")
            << QStringLiteral("abcdef\r\nghij") << 10 << 300.0
            << QStringList{QStringLiteral("abcdef\r\ngh"), QStringLiteral("ij"), QString()};
        // The emoji takes two UTF-16 units, so a cut after three would fall between them. The cut
        // moves one further and the line gets four units.
        QTest::newRow("surrogate pair kept whole")
            << QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd\r\nx") << 3 << 200.0
            << QStringList{QString::fromUtf8("ab\xF0\x9F\x98\x80"), QStringLiteral("cd "), QStringLiteral("x"), QString()};
        // Text with no break left in it is returned whole, even though 14800 is wider than the
        // line.
        QTest::newRow("last part unbroken") << x200 << 135 << 10020.0 << QStringList{x200, QString()};
    }
    void nextPrintLineBreaksTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, perLine);
        QFETCH(double, usable);
        RecordingPrinter printer;
        QTEST(linesUntilEnd(printer, text, perLine, usable), "lines");
    }

    // Six operations are expected: the header, three body lines, the closing empty line and the
    // end of the document. The header starts at the left edge at 100; its indent is made of ten
    // blanks in the text itself.
    void headerThenBodyOnTheFirstPage()
    {
        RecordingPrinter printer;
        QVERIFY(PrintJob::printText(printer, QStringLiteral("<html>\r\n\r\n</html>"), QStringLiteral("/w/a.htm")));
        const QList<Op> ops = *printer.ops;
        QCOMPARE(ops.size(), 6);
        QCOMPARE(ops.at(0).text, QStringLiteral("          /w/a.htm"));
        QCOMPARE(ops.at(0).x, 0.0);
        QCOMPARE(ops.at(0).y, 100.0);
        const QStringList body = {QStringLiteral("<html> "), QStringLiteral(" "), QStringLiteral("</html>")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ops.at(1 + i).kind, Op::Line);
            QCOMPARE(ops.at(1 + i).text, body.at(i));
            // The recorder sets x back to 0 after each line, so 780 on every line shows that the
            // job sets the margin again each time.
            QCOMPARE(ops.at(1 + i).x, 780.0);
            // Gives 1440, 1680 and 1920, as the recorder moves down by 240 a line.
            QCOMPARE(ops.at(1 + i).y, 1440.0 + 240 * i);
        }
        QCOMPARE(ops.at(4).text, QString()); // the closing empty line
        QCOMPARE(ops.at(5).kind, Op::End);
    }

    void laterPagesStartAtOneInchWithoutHeader()
    {
        // Letter paper, 240 per line: lines at 1440 .. 13680 fit below the 13840 limit: 52 a page.
        RecordingPrinter printer;
        QVERIFY(PrintJob::printText(printer, numberedLines(60, false), QStringLiteral("/w/b.htm")));
        const QList<Op> ops = *printer.ops;
        int pageBreaks = 0;
        for (int i = 0; i < ops.size(); ++i) {
            const Op &op = ops.at(i);
            if (op.kind == Op::NewPage) {
                ++pageBreaks;
                QCOMPARE(ops.at(i - 1).text, QStringLiteral("line52 "));
                QCOMPARE(ops.at(i + 1).text, QStringLiteral("line53 "));
                QCOMPARE(ops.at(i + 1).y, 1440.0);
                QCOMPARE(ops.at(i + 1).x, 780.0);
            }
            if (op.kind == Op::Line && op.page == 2)
                QVERIFY(!op.text.contains(QStringLiteral("/w/b.htm")));
        }
        QCOMPARE(pageBreaks, 1);
        // The first page must carry the header exactly once; the loop above only shows that page
        // two has none.
        QCOMPARE(RecordingPrinter::printedLines(ops).filter(QStringLiteral("/w/b.htm")).size(), 1);
        QCOMPARE(ops.last().kind, Op::End);
    }

    // 52 lines fill the page, so the closing empty line falls at 13920, past the limit. It must
    // still be printed there, as a break for it would put out a blank sheet.
    void closingEmptyLineNeverCostsAPage()
    {
        RecordingPrinter printer;
        QVERIFY(PrintJob::printText(printer, numberedLines(52, true), QStringLiteral("/w/c.htm")));
        for (const Op &op : *printer.ops)
            QVERIFY(op.kind != Op::NewPage);
        QCOMPARE(RecordingPrinter::printedLines(*printer.ops).last(), QString());
    }

    // failAtOp counts recorded operations: 0 is the header, 1 to 52 are lines, 53 is the page
    // break, 54 to 61 are the last eight lines and 62 is the closing empty line. A failed
    // operation is not recorded, so the printer keeps failing from then on.
    void printerFailureStopsTheJob_data()
    {
        QTest::addColumn<bool>("refuseBegin");
        QTest::addColumn<int>("failAtOp");
        QTest::newRow("not ready") << true << -1;
        QTest::newRow("header") << false << 0;
        QTest::newRow("page break") << false << 53;
        QTest::newRow("spooling") << false << 62;
    }
    void printerFailureStopsTheJob()
    {
        QFETCH(bool, refuseBegin);
        QFETCH(int, failAtOp);
        RecordingPrinter printer;
        printer.refuseBegin = refuseBegin;
        printer.failAtOp = failAtOp;
        QVERIFY(!PrintJob::printText(printer, numberedLines(60, false), QStringLiteral("/w/d.htm")));
        // The job must be aborted in each case, even where begin() refused and nothing was
        // printed.
        QCOMPARE(printer.ops->last().kind, Op::Abort);
        for (const Op &op : *printer.ops)
            QVERIFY(op.kind != Op::End);
    }

    void printerErrorIsShownOnce_data()
    {
        QTest::addColumn<bool>("noPrinter");
        QTest::newRow("no printer installed") << true;
        QTest::newRow("failing printer") << false;
    }
    void printerErrorIsShownOnce()
    {
        QFETCH(bool, noPrinter);
        ProgramWindow main(testServices());
        // The return type is spelled out because one branch returns nullptr and the other a
        // pointer to RecordingPrinter, which would not deduce to one type.
        main.serviceCommands()->setPrinterFactory([noPrinter]() -> std::unique_ptr<PrintDevice> {
            if (noPrinter)
                return nullptr;
            auto p = std::make_unique<RecordingPrinter>();
            // The header and "a " succeed, and the third operation, "b ", fails.
            p->failAtOp = 2;
            return p;
        });
        main.serviceCommands()->printText(QStringLiteral("a\nb\nc"), QStringLiteral("/w/e.htm"));
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &call = scriptedPrompter().calls.first();
        QCOMPARE(call.title, QStringLiteral("Pelmora"));
        QCOMPARE(call.text, QStringLiteral("Printer Error"));
        QCOMPARE(call.buttons, MsgButtons::Ok);
        QCOMPARE(call.icon, MsgIcon::None);
        // Where the reason is known it comes along as detail text.
        QCOMPARE(call.detail, noPrinter ? QStringLiteral("No printer is available.") : QString());
    }

    // An empty list of printed lines stands for no job at all. Otherwise the list starts with the
    // header and ends with the closing empty line. The texts use both LF and CR LF, and both must
    // break the lines the same way.
    void menuAndToolbarPrintOnlyAPageWithText_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("menu") << true << QStringLiteral("one\ntwo")
                              << QStringList{QStringLiteral("          /w/p.htm"), QStringLiteral("one "),
                                             QStringLiteral("two"), QString()};
        QTest::newRow("toolbar") << false << QStringLiteral("one\r\n")
                                 << QStringList{QStringLiteral("          /w/p.htm"), QStringLiteral("one "),
                                                QString()};
        QTest::newRow("menu, empty page") << true << QString() << QStringList();
        QTest::newRow("toolbar, empty page") << false << QString() << QStringList();
    }
    void menuAndToolbarPrintOnlyAPageWithText()
    {
        QFETCH(bool, fromMenu);
        QFETCH(QString, text);
        ProgramWindow main(testServices());
        PageWindow *page = main.fileCommands()->newDocument();
        QVERIFY(page);
        page->setFilePath(QStringLiteral("/w/p.htm"));
        page->editor()->setText(text);
        int jobs = 0;
        // Shares the recorder's list, so the operations can still be read once the job has
        // destroyed its printer.
        std::shared_ptr<QList<Op>> ops;
        main.serviceCommands()->setPrinterFactory([&]() -> std::unique_ptr<PrintDevice> {
            ++jobs;
            auto p = std::make_unique<RecordingPrinter>();
            ops = p->ops;
            return p;
        });
        if (fromMenu)
            main.action(QStringLiteral("mnuFilePrint"))->trigger();
        else
            main.runToolButton(14);
        QFETCH(QStringList, printed);
        // The factory counts its calls, so an empty page must not even ask for a printer. The
        // check for messages below shows that this happens silently.
        QCOMPARE(jobs, printed.isEmpty() ? 0 : 1);
        if (jobs)
            QCOMPARE(RecordingPrinter::printedLines(*ops), printed);
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    // Tab stops lie every 8 columns. After "abc" a tab adds 5 blanks; at column 8, already on a
    // stop, it adds a full 8. Columns start again after a line break, and an emoji counts as one
    // column although it is two UTF-16 units, which leaves 7 blanks.
    void tabsExpandToColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("none") << QStringLiteral("a b") << QStringLiteral("a b");
        QTest::newRow("leading") << QStringLiteral("\t<p>") << QStringLiteral("        <p>");
        QTest::newRow("mid column") << QStringLiteral("abc\tx") << QStringLiteral("abc     x");
        QTest::newRow("on a stop") << QStringLiteral("abcdefgh\tx") << QStringLiteral("abcdefgh        x");
        QTest::newRow("per line") << QStringLiteral("ab\tc\r\n\td") << QStringLiteral("ab      c\r\n        d");
        QTest::newRow("emoji one column") << QStringLiteral("\U0001F600\tx") << QStringLiteral("\U0001F600       x");
    }

    void tabsExpandToColumns()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QCOMPARE(PrintJob::expandTabs(text), expanded);
    }

    void tabIndentedPagePrintsEveryLineReadBackFromPdf()
    {
        const QString pdf = testRootFolder() + QStringLiteral("/tabs.pdf");
        ProgramWindow main(testServices());
        // The path is captured by value, so the factory does not depend on the local variable, and
        // the unique_ptr takes over the device that openPdf returns.
        main.serviceCommands()->setPrinterFactory([pdf] { return std::unique_ptr<PrintDevice>(QtPrintDevice::openPdf(pdf)); });
        const QString page = QStringLiteral("<HTML>\n\t<BODY>\n\t\t<P>TABONE text</P>\n\t\t\t<P>TABTWO</P>\n"
                                            "x\t<B>TABTHREE</B>\n\t</BODY>\n</HTML>");
        main.serviceCommands()->printText(page, QStringLiteral("/home/web/tabs.htm"));
        QVERIFY2(scriptedPrompter().calls.isEmpty(), qPrintable(scriptedPrompter().messageTexts().join(' ')));
        QProcess p;
        // -layout keeps text at its place across the page, which the comparison of indents needs;
        // "-" sends the result to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Also fails when pdftotext cannot be started, so a missing tool is not mistaken for an
        // empty page.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString all = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *mark : {"<BODY>", "<P>TABONE text</P>", "<P>TABTWO</P>", "<B>TABTHREE</B>", "</BODY>"})
            QVERIFY2(all.contains(QLatin1String(mark)), mark);
        // Deeper indents start further right.
        const auto columnOf = [&all](const QString &mark) {
            for (const QString &line : all.split(QLatin1Char('\n')))
                if (line.contains(mark))
                    return line.indexOf(mark);
            // The cast is needed because indexOf returns qsizetype and a lambda must return one
            // type. -1 means not found, but the loop above has already shown that the marks are
            // there.
            return qsizetype(-1);
        };
        // The three marks stand behind one, two and three tabs. Only their order is compared, not
        // exact columns.
        QVERIFY(columnOf(QStringLiteral("<P>TABONE")) > columnOf(QStringLiteral("<BODY>")));
        QVERIFY(columnOf(QStringLiteral("<P>TABTWO")) > columnOf(QStringLiteral("<P>TABONE")));
    }

    void realJobWritesPagesReadBackFromPdf()
    {
        const QString pdf = testRootFolder() + QStringLiteral("/job.pdf");
        ProgramWindow main(testServices());
        main.serviceCommands()->setPrinterFactory([pdf] { return std::unique_ptr<PrintDevice>(QtPrintDevice::openPdf(pdf)); });
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("Body line %1 <b>bold</b>").arg(i);
        // Text of average width, so that its last piece fits and leaves its line break behind.
        lines.insert(10, QStringLiteral("HEADMARK ") + QStringLiteral("Mixed Case ").repeated(30) + QStringLiteral("TAILMARK"));
        main.serviceCommands()->printText(lines.join(QLatin1Char('\n')), QStringLiteral("/home/web/index.htm"));
        QVERIFY2(scriptedPrompter().calls.isEmpty(), qPrintable(scriptedPrompter().messageTexts().join(' ')));

        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // pdftotext ends each page with a form feed, so splitting there gives the pages, and the
        // empty part after the last one is dropped.
        const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QVERIFY(pages.at(0).contains(QStringLiteral("/home/web/index.htm")));
        QVERIFY(pages.at(0).contains(QStringLiteral("Body line 1 <b>bold</b>")));
        for (int i = 1; i < pages.size(); ++i)
            QVERIFY(!pages.at(i).contains(QStringLiteral("index.htm")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Body line ")));
        QVERIFY(pages.last().contains(QStringLiteral("Body line 150 <b>bold</b>")));
        // The long line is broken to fit: its end comes out on a line of its own.
        const QStringList printed = pages.at(0).split(QLatin1Char('\n'));
        const auto lineOf = [&printed](const QString &mark) {
            for (int i = 0; i < printed.size(); ++i)
                if (printed.at(i).contains(mark))
                    return i;
            return -1;
        };
        // Checked first, because a missing HEADMARK would give -1 and any position of TAILMARK
        // would then pass the next check.
        QVERIFY(lineOf(QStringLiteral("HEADMARK")) >= 0);
        QVERIFY(lineOf(QStringLiteral("TAILMARK")) > lineOf(QStringLiteral("HEADMARK")));
        const QString all = pages.join(QString());
        for (int i = 1; i <= 150; ++i)
            QVERIFY(all.contains(QStringLiteral("Body line %1 ").arg(i)));
    }
};

// As in any .cpp that declares a Q_OBJECT class, the moc output has to be included after it.
PELMORA_TEST_MAIN(PrintingTest)
#include "tst_printing.moc"
