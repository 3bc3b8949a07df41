#pragma once
// The program's plain run-time exception: a message, an error number and the call stack of the
// place where it was made (recorded with backtrace() in the constructor, one text per frame,
// innermost first), so that a report shows where a failure began even after it was caught far
// away.

#include <QString>
#include <QStringList>
#include <stdexcept>

class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const QString &message, int errorNumber = 0);

    [[nodiscard]] QString message() const { return mMessage; }
    [[nodiscard]] int errorNumber() const { return mErrorNumber; }
    // The frames recorded when the exception was made; empty when none could be read.
    [[nodiscard]] const QStringList &stack() const { return mStack; }

    // The call stack of the caller, at most maxFrames frames, innermost first.
    [[nodiscard]] static QStringList captureStack(int maxFrames = 64);

private:
    QString mMessage;
    int mErrorNumber = 0;
    QStringList mStack;
};
