#pragma once
// Runs one step of a test in a forked child whose files cannot grow beyond a size limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails with EFBIG instead of killing
// the child). This is how a full disk is made for a writer: it works as root too, where a
// read-only folder would not stop a write, and the limit never reaches the test process.
//
// The child shares the parent's memory as it was at the fork, so a unit built by the test can
// be used there; what the child finds is handed back as its exit code (0..125).

#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FileSizeLimitedChild {

// The child could not be started, or died instead of returning.
inline constexpr int kNoResult = -1;

// Runs body in the child under a limit of limitBytes and returns what body returned, or
// kNoResult. Standard output and error are flushed first so that nothing is written twice.
inline int run(rlim_t limitBytes, const std::function<int()> &body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return kNoResult;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limitBytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(126);
        const int result = body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(result); // no exit handlers: they belong to the parent
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 125)
        return kNoResult;
    return WEXITSTATUS(status);
}

} // namespace FileSizeLimitedChild
