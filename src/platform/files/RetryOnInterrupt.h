#pragma once
// A system call that a signal may interrupt before it did anything (open, flock), called again
// until it gives a result or fails for another reason; errno then holds that reason.

#include <cerrno>

namespace PlatformFiles {

inline int retryOnInterrupt(auto call)
{
    int result = -1;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

} // namespace PlatformFiles
