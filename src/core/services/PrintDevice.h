#pragma once

#include <QString>

// The printer as the print job sees it: positions and lengths in twips
// (1/1440 inch) from the printer's own origin. Operations that touch the
// device report failure by returning false; the job then stops.
class PrintDevice
{
public:
    virtual ~PrintDevice() = default;

    // Starts the job; false when the printer cannot take one.
    virtual bool begin() = 0;
    // Printed width of text in the printer's default font.
    virtual double textWidth(const QString &text) = 0;
    virtual double pageWidth() = 0;
    virtual double pageHeight() = 0;

    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;

    // Prints text at the current position, then moves to the start of the next line
    // (x = 0, y one line lower).
    virtual bool printLine(const QString &text) = 0;
    virtual bool newPage() = 0;
    // Ends the document so that it is spooled.
    virtual bool endDoc() = 0;
    // Throws the unfinished job away after a failure.
    virtual void abortDoc() = 0;
};
