#pragma once
// Runs a command-line tool to its end: the program and its arguments as a list (never through a
// shell, so no argument can become a second command), a time-out after which the tool is killed,
// and what it wrote to its output. The real one is a QProcess; it waits without running the event
// loop, so the caller is held for the run as the bootloader sequences expect.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ToolRun {
    enum class Outcome { Finished, TimedOut, NotStarted };
    Outcome outcome = Outcome::NotStarted;
    int exitCode = 0;  // meaningful when Finished (a crash counts as a non-zero code)
    QByteArray output; // standard output and error together, at most kMaxOutput bytes
};

class ToolRunner {
public:
    virtual ~ToolRunner() = default;
    [[nodiscard]] virtual ToolRun run(const QString &program, const QStringList &arguments,
                                      int timeoutMs) = 0;
    static constexpr qsizetype kMaxOutput = 1024 * 1024;
};

class QProcessToolRunner final : public ToolRunner {
public:
    [[nodiscard]] ToolRun run(const QString &program, const QStringList &arguments, int timeoutMs) override;
};
