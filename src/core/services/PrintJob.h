#pragma once

#include <QString>

class PrintDevice;

// Direct printing of a page: its path as a header on the first page, the text in
// the printer's default font with long lines broken to fit. All in twips.
namespace PrintJob {

constexpr double kHeaderTop = 100;
constexpr double kBodyTop = 1440;
constexpr double kLeftMargin = 780;
// Ordinary mixed-case text of average width; ten characters.
inline const QString kSample = QStringLiteral("Mixed Case");

struct Layout
{
    double charWidth = 0;     // cw
    double usableWidth = 0;
    int charsPerLine = 0;
    double bottomLimit = 0;
};

// The quantities of one job, read from the printer.
Layout layoutFor(PrintDevice &printer);

// Takes the next line to print off the front of text (lines separated by CR LF):
// a line that fits is returned with one blank added and leaves with its CR LF;
// a line wider than usableWidth gives up its first charsPerLine characters;
// the last part without a line break is returned whole. "" once text is empty.
QString nextPrintLine(PrintDevice &printer, QString &text, int charsPerLine, double usableWidth);

// Every Tab in text (lines separated by CR LF) replaced by the blanks up to the next
// column that is a multiple of tabWidth; columns count from each line's start.
QString expandTabs(const QString &text, int tabWidth = 8);

// Prints text (lines separated by CR LF) with path as the header. False when the
// printer failed; the unfinished job has then been thrown away.
bool printText(PrintDevice &printer, const QString &text, const QString &path);

} // namespace PrintJob
