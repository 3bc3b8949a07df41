#pragma once
// How many times a file was replaced whole while the count lived: the whole-file writer renames
// each new file onto the name, which inotify reports as one IN_MOVED_TO for it. Its IN_MOVED_FROM
// (the temporary name) is watched too: inotify merges an event with an identical one queued just
// before it, so back-to-back replacements would count once. The folder must exist when the count
// starts; a folder made later is not seen.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace GlintarTest {

class ReplacementCount {
public:
    ReplacementCount(const QString &folder, const QString &name) : mName(QFile::encodeName(name))
    {
        mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mFd >= 0 && ::inotify_add_watch(mFd, QFile::encodeName(folder).constData(),
                                            IN_MOVED_FROM | IN_MOVED_TO) < 0) {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~ReplacementCount()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    ReplacementCount(const ReplacementCount &) = delete;
    ReplacementCount &operator=(const ReplacementCount &) = delete;

    [[nodiscard]] bool active() const { return mFd >= 0; }

    // The replacements so far.
    [[nodiscard]] int count()
    {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t got = ::read(mFd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && QByteArray(event->name) == mName)
                    ++mCount;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return mCount;
    }

private:
    QByteArray mName;
    int mFd = -1;
    int mCount = 0;
};

} // namespace GlintarTest
