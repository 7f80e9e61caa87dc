#include "core/services/PrintJob.h"

#include "core/services/PrintDevice.h"

#include <cmath>

namespace PrintJob {

namespace {

// Whole-number rounding with halves to the even number.
double roundEven(double v)
{
    return std::nearbyint(v);
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

Layout layoutFor(PrintDevice &printer)
{
    Layout l;
    const double sample = roundEven(printer.textWidth(kSample));
    l.charWidth = (sample == 0 ? 740.0 : sample) / 10.0;
    l.usableWidth = printer.pageWidth() - 30 * l.charWidth;
    const double cw = roundEven(l.charWidth);
    const double perLine = cw > 0 ? roundEven(roundEven(l.usableWidth) / cw) : 1;
    // A page narrower than the margins still moves forward one character at a time.
    l.charsPerLine = perLine < 1 ? 1 : int(perLine);
    l.bottomLimit = printer.pageHeight() - 2000;
    return l;
}

QString nextPrintLine(PrintDevice &printer, QString &text, int charsPerLine, double usableWidth)
{
    const qsizetype at = text.indexOf(kCrLf);
    if (at < 0) {
        QString line = text;
        text.clear();
        return line;
    }
    const QString first = text.left(at);
    if (printer.textWidth(first) > usableWidth) {
        qsizetype take = charsPerLine;
        // Never half a character: a surrogate pair stays whole.
        if (take < text.size() && text.at(take - 1).isHighSurrogate())
            ++take;
        QString line = text.left(take);
        text.remove(0, line.size());
        return line;
    }
    text.remove(0, at + kCrLf.size());
    return first + QLatin1Char(' ');
}

QString expandTabs(const QString &text, int tabWidth)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    if (tabWidth < 1)
        tabWidth = 1;
    QString out;
    out.reserve(text.size() + text.count(QLatin1Char('\t')) * (tabWidth - 1));
    qsizetype column = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            const qsizetype blanks = tabWidth - column % tabWidth;
            out.append(QString(blanks, QLatin1Char(' ')));
            column += blanks;
            continue;
        }
        out.append(c);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            column = 0;
        else if (!c.isLowSurrogate())
            ++column;
    }
    return out;
}

bool printText(PrintDevice &printer, const QString &text, const QString &path)
{
    const auto fail = [&printer] {
        printer.abortDoc();
        return false;
    };
    if (!printer.begin())
        return fail();
    const Layout l = layoutFor(printer);
    // A Tab left in the text is measured and drawn at the device's own tab stops, far off
    // the page at printer resolution: columns of blanks print where the page shows them.
    QString rest = expandTabs(text);

    printer.setCurrentY(kHeaderTop);
    printer.setCurrentX(0);
    if (!printer.printLine(QString(10, QLatin1Char(' ')) + path))
        return fail();

    printer.setCurrentY(kBodyTop);
    printer.setCurrentX(kLeftMargin);
    QString line = nextPrintLine(printer, rest, l.charsPerLine, l.usableWidth);
    if (!printer.printLine(line))
        return fail();
    while (!line.isEmpty()) {
        line = nextPrintLine(printer, rest, l.charsPerLine, l.usableWidth);
        // The closing empty line shows nothing: it never costs a sheet of its own.
        const bool closing = line.isEmpty() && rest.isEmpty();
        if (printer.currentY() > l.bottomLimit && !closing) {
            if (!printer.newPage())
                return fail();
            printer.setCurrentY(kBodyTop);
        }
        printer.setCurrentX(kLeftMargin);
        if (!printer.printLine(line))
            return fail();
    }
    if (!printer.endDoc())
        return fail();
    return true;
}

} // namespace PrintJob
