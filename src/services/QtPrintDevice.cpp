/*
 * Prints through a QPainter on a QPrinter, taking and giving positions and sizes in twips and
 * converting them to printer dots. After one of the open methods has made the device, begin must
 * succeed before text is measured or printed; printLine and newPage then fill the pages until
 * endDoc or abortDoc ends the job. m_x and m_y are the pen position: the caller may set them, and
 * printLine draws there and moves them on.
 */
#include "services/QtPrintDevice.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
// TextDontClip lets printLine draw from a rectangle of no size. textWidth measures with the same
// flags, so expanded tabs count in the width as they are drawn.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextDontClip;
} // namespace

std::unique_ptr<QtPrintDevice> QtPrintDevice::openDefault()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid())
        return nullptr;
    return std::make_unique<QtPrintDevice>(std::move(printer));
}

std::unique_ptr<QtPrintDevice> QtPrintDevice::openPdf(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return std::make_unique<QtPrintDevice>(std::move(printer));
}

QtPrintDevice::QtPrintDevice(std::unique_ptr<QPrinter> printer)
    : m_printer(std::move(printer))
{
}

QtPrintDevice::~QtPrintDevice()
{
    // A painter still active means a job that was begun but not ended; it is aborted rather than
    // left to print in part.
    if (m_painter.isActive())
        abortDoc();
}

double QtPrintDevice::toTwips(double dots) const
{
    // An inch is 1440 twips: at 1200 dots per inch, 600 dots are 720 twips.
    return dots * 1440.0 / m_printer->resolution();
}

double QtPrintDevice::toDots(double twips) const
{
    return twips * m_printer->resolution() / 1440.0;
}

bool QtPrintDevice::healthy() const
{
    // Also false before begin and after endDoc or abortDoc, when the painter is not active.
    return m_painter.isActive() && m_printer->printerState() != QPrinter::Error
        && m_printer->printerState() != QPrinter::Aborted;
}

bool QtPrintDevice::begin()
{
    return m_painter.begin(m_printer.get()) && healthy();
}

double QtPrintDevice::textWidth(const QString &text)
{
    if (!m_painter.isActive())
        return 0;
    return toTwips(m_painter.boundingRect(QRectF(0, 0, 0, 0), kTextFlags, text).width());
}

double QtPrintDevice::pageWidth()
{
    // The printable width, without the margins, so x = 0 is the left edge of that area and not of
    // the paper.
    return toTwips(m_printer->pageLayout().paintRectPixels(m_printer->resolution()).width());
}

double QtPrintDevice::pageHeight()
{
    return toTwips(m_printer->pageLayout().paintRectPixels(m_printer->resolution()).height());
}

bool QtPrintDevice::printLine(const QString &text)
{
    if (!healthy())
        return false;
    const QFontMetricsF metrics = m_painter.fontMetrics();
    // A broken line can carry a line break of its source: it continues one line lower.
    const QStringList parts = text.split(QStringLiteral("\r\n"));
    for (QString part : parts) {
        // A break cut in half by the line breaking shows as nothing.
        part.remove(QLatin1Char('\r'));
        part.remove(QLatin1Char('\n'));
        m_painter.drawText(QRectF(toDots(m_x), toDots(m_y), 0, 0), kTextFlags, part);
        // Each part moves the pen down one line. A text with one CR LF takes two lines, and an
        // empty text still takes one, because split then gives a single empty part.
        m_y += toTwips(metrics.lineSpacing());
    }
    m_x = 0;
    return healthy();
}

bool QtPrintDevice::newPage()
{
    // The pen position is not reset here: the caller must set it to start at the top of the new
    // page.
    return healthy() && m_printer->newPage() && healthy();
}

bool QtPrintDevice::endDoc()
{
    if (!healthy())
        return false;
    const bool ok = m_printer->printerState() != QPrinter::Error;
    return m_painter.end() && ok;
}

void QtPrintDevice::abortDoc()
{
    if (m_painter.isActive()) {
        // The abort has to come first, since ending the painter is what completes a job.
        m_printer->abort();
        m_painter.end();
    }
}
