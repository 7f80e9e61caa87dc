#pragma once

#include "core/services/PrintDevice.h"

#include <QFont>
#include <QPainter>
#include <memory>

class QPrinter;

// A print job on a Qt printer, in its default font, never changed.
class QtPrintDevice : public PrintDevice
{
public:
    // The system's default printer; nullptr when none is installed.
    static std::unique_ptr<QtPrintDevice> openDefault();
    // A job written as a PDF file.
    static std::unique_ptr<QtPrintDevice> openPdf(const QString &path);

    explicit QtPrintDevice(std::unique_ptr<QPrinter> printer);
    ~QtPrintDevice() override;

    bool begin() override;
    double textWidth(const QString &text) override;
    double pageWidth() override;
    double pageHeight() override;
    double currentX() const override { return m_x; }
    double currentY() const override { return m_y; }
    void setCurrentX(double x) override { m_x = x; }
    void setCurrentY(double y) override { m_y = y; }
    bool printLine(const QString &text) override;
    bool newPage() override;
    bool endDoc() override;
    void abortDoc() override;

private:
    double toTwips(double dots) const;
    double toDots(double twips) const;
    bool healthy() const;

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    double m_x = 0;
    double m_y = 0;
};
