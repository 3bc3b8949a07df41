#pragma once
// Collects what the debug log writes, for as long as it lives, as the tagged text alone
// ("_ERR: PopMsgQueue(): USB Write Error!"): the "programName - time - " head is cut off.

#include "core/VorloCore.h"

#include <QStringList>

namespace GlintarTest {

class LogCapture {
public:
    // Lets every level through and appends each line to its own lines.
    LogCapture() : LogCapture(mOwnLines) {}
    // The same, appending to `into`, which must outlive the capture.
    explicit LogCapture(QStringList &into) : lines(into), mSavedLevel(VorloCore::logLevel)
    {
        VorloCore::logLevel = 0;
        VorloCore::setDebugLogSink([this](const QString &line) {
            const auto at = line.indexOf(QStringLiteral(" - "), line.indexOf(QStringLiteral(" - ")) + 3);
            lines << (at < 0 ? line : line.mid(at + 3));
        });
    }
    // Takes the sink out and puts the log level back.
    ~LogCapture()
    {
        VorloCore::setDebugLogSink({});
        VorloCore::logLevel = mSavedLevel;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    [[nodiscard]] bool has(const QString &tagged) const { return lines.contains(tagged); }
    [[nodiscard]] bool hasStart(const QString &start) const
    {
        for (const QString &l : lines)
            if (l.startsWith(start))
                return true;
        return false;
    }

private:
    QStringList mOwnLines; // first: it exists before `lines` is used

public:
    QStringList &lines;

private:
    int mSavedLevel;
};

} // namespace GlintarTest
