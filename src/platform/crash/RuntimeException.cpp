/*
 * Records message and call stack during construction; what() carries the message as UTF-8, the
 * encoding CaughtException::describe reads it in.
 */
#include "platform/crash/RuntimeException.h"

#include <cstdlib>
#include <execinfo.h>
#include <vector>

RuntimeException::RuntimeException(const QString &message, int errorNumber)
    : std::runtime_error(message.toStdString()), mMessage(message), mErrorNumber(errorNumber),
      mStack(captureStack())
{
}

QStringList RuntimeException::captureStack(int maxFrames)
{
    QStringList lines;
    if (maxFrames <= 0)
        return lines;
    std::vector<void *> frames(static_cast<size_t>(maxFrames));
    // A stack deeper than maxFrames loses its outermost frames.
    const int count = backtrace(frames.data(), maxFrames);
    if (count <= 0)
        return lines;
    // backtrace_symbols allocates one block for all the texts; it is freed here.
    char **symbols = backtrace_symbols(frames.data(), count);
    if (!symbols)
        return lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // The texts lie inside this block, so they are copied first and not freed singly.
    std::free(symbols);
    return lines;
}
