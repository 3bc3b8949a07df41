// The frame layer under arbitrary received reports: the length/checksum verdict, the checksum and
// the field readers must stay inside the report, and every message the program may queue must
// come back out of its own frame as a good one.

#include "device/GLFrame.h"
#include "device/GLProtocol.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray report(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const GLFrame::Verdict verdict = GLFrame::verify(report);
    if (verdict.check == GLFrame::Check::Ok && verdict.received != GLFrame::CalculateChecksum(report))
        std::abort();
    for (int position = -1; position <= report.size(); ++position) {
        try {
            quint8 b = 0;
            qint16 s = 0;
            QString text;
            (void)GLFrame::GetByte(position, report, b);
            (void)GLFrame::GetShort(position, report, s);
            const int next = GLFrame::GetFrameText(position, report, text);
            if (next <= position || next > report.size())
                std::abort();
        } catch (const GLFrame::MalformedFrame &) {
        }
    }
    if (report.size() <= GLProtocol::kMaxQueuedMessage) {
        const QByteArray frame = GLFrame::buildFrame(report);
        if (GLFrame::verify(frame).check != GLFrame::Check::Ok)
            std::abort();
        const QByteArray wire = GLFrame::buildReport(frame, GLProtocol::kDefaultInputReportLength);
        if (wire.size() != GLProtocol::kDefaultInputReportLength || wire.mid(1, frame.size()) != frame)
            std::abort();
    }
    return 0;
}
