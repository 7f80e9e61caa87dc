#pragma once

#include "core/services/PrintDevice.h"
#include "core/services/PrintJob.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A printer on paper of a chosen size whose characters are all charWidth wide;
// it records what is printed where, and can fail at a chosen operation.
class RecordingPrinter : public PrintDevice
{
public:
    struct Op
    {
        enum Kind { Line, NewPage, End, Abort } kind;
        double x = 0;
        double y = 0;
        QString text;
        int page = 1;
    };

    double width = 12240;   // 8.5 in
    double height = 15840;  // 11 in
    double charWidth = 74;
    std::optional<double> sampleWidth; // what the ten-character sample measures, when not charWidth * 10
    double lineHeight = 240;
    int failAtOp = -1;      // index into ops at which printing fails; -1 never
    bool refuseBegin = false;

    // Shared, so that a test can read it after the job has destroyed the printer.
    std::shared_ptr<QList<Op>> ops = std::make_shared<QList<Op>>();
    int page = 1;

    bool begin() override { return !refuseBegin; }
    double textWidth(const QString &text) override
    {
        if (text == PrintJob::kSample && sampleWidth)
            return *sampleWidth;
        return text.size() * charWidth;
    }
    double pageWidth() override { return width; }
    double pageHeight() override { return height; }
    double currentX() const override { return m_x; }
    double currentY() const override { return m_y; }
    void setCurrentX(double x) override { m_x = x; }
    void setCurrentY(double y) override { m_y = y; }
    bool printLine(const QString &text) override
    {
        if (failing())
            return false;
        ops->append({Op::Line, m_x, m_y, text, page});
        m_x = 0;
        m_y += lineHeight;
        return true;
    }
    bool newPage() override
    {
        if (failing())
            return false;
        ops->append({Op::NewPage, 0, 0, QString(), page});
        ++page;
        m_y = 0;
        return true;
    }
    bool endDoc() override
    {
        if (failing())
            return false;
        ops->append({Op::End, 0, 0, QString(), page});
        return true;
    }
    void abortDoc() override { ops->append({Op::Abort, 0, 0, QString(), page}); }

    static QStringList printedLines(const QList<Op> &ops)
    {
        QStringList out;
        for (const Op &op : ops)
            if (op.kind == Op::Line)
                out << op.text;
        return out;
    }

private:
    bool failing() const { return failAtOp >= 0 && ops->size() >= failAtOp; }
    double m_x = 0;
    double m_y = 0;
};
