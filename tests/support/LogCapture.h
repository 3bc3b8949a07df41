#pragma once
// Collects what the debug log writes, for as long as it lives, as the tagged text alone
// ("_ERR: PopMsgQueue(): USB Write Error!"): the "programName - time - " head is cut off.

#include "core/VorloCore.h"

#include <QStringList>

namespace GlintarTest {

class LogCapture {
public:
    // Lets every level through and appends each line to lines, which must outlive the capture.
    explicit LogCapture(QStringList &lines)
    {
        VorloCore::logLevel = 0;
        VorloCore::setDebugLogSink([&lines](const QString &line) {
            const auto at = line.indexOf(QStringLiteral(" - "), line.indexOf(QStringLiteral(" - ")) + 3);
            lines << (at < 0 ? line : line.mid(at + 3));
        });
    }
    ~LogCapture() { VorloCore::setDebugLogSink({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
};

} // namespace GlintarTest
