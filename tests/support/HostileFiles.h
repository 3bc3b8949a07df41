#pragma once
// Files that never end or never answer, put where a reader expects a file, and a way to run the
// reader so that a reader that falls for one cannot hang the test or take the machine's memory.
//
// HostileFile makes one shape at a path and keeps it up (fed, growing) while it lives:
//   a link to /dev/zero           - a device that never ends; its size reads 0
//   a FIFO with no writer         - a plain open waits for a writer for ever
//   a FIFO fed without end        - a writer keeps the pipe full; a read never sees its end
//   a file that grows             - a regular file extended without pause (sparse, so the disk
//                                   is not filled) past any reader's bound, up to 1 GiB
//
// WatchedChild::run runs one step in a forked child and watches it from outside: it is killed
// when it has run longer than the deadline or its resident memory has grown past a cap, and
// what it did (exit code, time, growth of its memory) comes back. The child shares the test's
// memory as it was at the fork; its findings come back as the exit code (0..125).

#include "support/ProcStatus.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace GlintarTest {

enum class HostileShape { LinkToDevZero, FifoWithoutWriter, FifoFedWithoutEnd, GrowingFile };

class HostileFile {
public:
    static constexpr qint64 kGrowthCap = qint64(1) << 30;

    // Makes the shape at path (which must not exist yet). ok() tells whether it could be made.
    HostileFile(HostileShape shape, const QString &path) : mShape(shape), mPath(path)
    {
        const QByteArray native = QFile::encodeName(path);
        switch (shape) {
        case HostileShape::LinkToDevZero:
            mOk = ::symlink("/dev/zero", native.constData()) == 0;
            break;
        case HostileShape::FifoWithoutWriter:
            mOk = ::mkfifo(native.constData(), 0600) == 0;
            break;
        case HostileShape::FifoFedWithoutEnd:
            // Read and write: the open never waits, and the pipe always has a writer.
            mOk = ::mkfifo(native.constData(), 0600) == 0 &&
                  (mFd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) >= 0;
            if (mOk) {
                mFeeder = std::thread([this] { feedPipe(); });
                awaitFeeding();
            }
            break;
        case HostileShape::GrowingFile:
            mOk = (mFd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) >= 0;
            if (mOk)
                mFeeder = std::thread([this] { grow(); });
            break;
        }
    }
    ~HostileFile()
    {
        mStop = true;
        if (mFeeder.joinable())
            mFeeder.join();
        if (mFd >= 0)
            ::close(mFd);
    }
    HostileFile(const HostileFile &) = delete;
    HostileFile &operator=(const HostileFile &) = delete;

    [[nodiscard]] bool ok() const { return mOk; }
    [[nodiscard]] const QString &path() const { return mPath; }

    // Waits (at most 10 s) until a growing file has passed `bytes`: a reader then meets a file
    // that is past its bound and still growing. True at once for the other shapes.
    [[nodiscard]] bool grownPast(qint64 bytes) const
    {
        if (mShape != HostileShape::GrowingFile)
            return true;
        for (int i = 0; i < 1000; ++i) {
            struct stat info {};
            if (::stat(QFile::encodeName(mPath).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_size > bytes)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    // Returns once the feeder runs its loop (at most 10 s). A thread still starting holds locks of
    // the C library and of the sanitizers, and a child forked then (WatchedChild) would wait on
    // them for ever; the loop itself only writes and polls.
    void awaitFeeding() const
    {
        for (int i = 0; i < 1000 && !mFeeding; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void feedPipe()
    {
        const QByteArray zeros(64 * 1024, '\0');
        mFeeding = true;
        while (!mStop) {
            if (::write(mFd, zeros.constData(), size_t(zeros.size())) < 0 && errno == EAGAIN) {
                pollfd out{mFd, POLLOUT, 0};
                (void)::poll(&out, 1, 20);
            }
        }
    }
    void grow()
    {
        constexpr qint64 kStep = 1024 * 1024;
        for (qint64 size = kStep; !mStop && size <= kGrowthCap; size += kStep) {
            if (::ftruncate(mFd, size) != 0)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    HostileShape mShape;
    QString mPath;
    bool mOk = false;
    int mFd = -1;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mFeeding{false};
    std::thread mFeeder;
};

// A row name for each shape, for data tables.
inline const char *shapeName(HostileShape shape)
{
    switch (shape) {
    case HostileShape::LinkToDevZero:
        return "link to /dev/zero";
    case HostileShape::FifoWithoutWriter:
        return "FIFO with no writer";
    case HostileShape::FifoFedWithoutEnd:
        return "FIFO fed without end";
    case HostileShape::GrowingFile:
        return "file that grows";
    }
    return "?";
}

inline constexpr HostileShape kEveryHostileShape[] = {
    HostileShape::LinkToDevZero, HostileShape::FifoWithoutWriter, HostileShape::FifoFedWithoutEnd,
    HostileShape::GrowingFile};

namespace WatchedChild {

struct Outcome {
    // The child's exit code, or -1 when it was killed or died.
    int exitCode = -1;
    bool timedOut = false;
    bool overMemory = false;
    qint64 elapsedMs = 0;
    // How far the child's resident memory grew above the test's at the fork, in bytes.
    qint64 memoryGrowth = 0;
};

// Runs body in a forked child: killed after deadlineMs, or once its memory has grown by more
// than memoryCap bytes. Standard output and error are flushed first so nothing is written twice.
inline Outcome run(int deadlineMs, qint64 memoryCap, const std::function<int()> &body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    Outcome outcome;
    // The child starts with the test's pages as its own: its growth is measured from them.
    const qint64 baseline = statusBytes(::getpid(), "VmRSS");
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid < 0 || baseline < 0)
        return outcome;
    if (pid == 0) {
        const int result = body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(result); // no exit handlers: they belong to the parent
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        const qint64 resident = statusBytes(pid, "VmRSS");
        if (resident >= 0)
            outcome.memoryGrowth = std::max(outcome.memoryGrowth, resident - baseline);
        outcome.overMemory = outcome.memoryGrowth > memoryCap;
        outcome.timedOut = clock.elapsed() > deadlineMs;
        if (done < 0 || outcome.overMemory || outcome.timedOut) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            outcome.elapsedMs = clock.elapsed();
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outcome.elapsedMs = clock.elapsed();
    // The peak the system kept for the child covers what happened between two looks.
    outcome.memoryGrowth = std::max(outcome.memoryGrowth, qint64(usage.ru_maxrss) * 1024 - baseline);
    outcome.overMemory = outcome.memoryGrowth > memoryCap;
    if (WIFEXITED(status) && WEXITSTATUS(status) <= 125)
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

} // namespace WatchedChild

} // namespace GlintarTest
