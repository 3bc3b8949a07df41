#pragma once
// Symbolic links as another user of the machine would plant them in a folder both can write to.
// Only a process allowed to give a file away (root, CAP_CHOWN) can make one; a test that cannot
// reports that it cannot run here.

#include <QFile>
#include <QString>

#include <unistd.h>

namespace GlintarTest {

// A user id that is neither this process's nor root's.
inline constexpr uid_t kOtherUser = 54321;

// Makes a link at link pointing at target (which need not exist), owned by owner. False when the
// link cannot be made or given away.
[[nodiscard]] inline bool plantLink(const QString &link, const QString &target, uid_t owner)
{
    const QByteArray name = QFile::encodeName(link);
    if (::symlink(QFile::encodeName(target).constData(), name.constData()) != 0)
        return false;
    if (owner == ::geteuid())
        return true;
    return ::lchown(name.constData(), owner, static_cast<gid_t>(-1)) == 0;
}

} // namespace GlintarTest
