/*
 * Replaces a file's whole content in two platform steps and turns their outcome into one error
 * text. Both write overloads call writeWith, which first lets OwnLinks settle the real target and
 * then has ReplaceWhole write there. The overload with permissions converts Qt's flags to mode
 * bits beforehand; nothing is kept between calls.
 */
#include "core/WholeFile.h"

#include "platform/files/OwnLinks.h"
#include "platform/files/ReplaceWhole.h"

#include <optional>

namespace WholeFile {
namespace {

// Qt's permission flags as the system's mode bits (the owner's flags are the user's here).
unsigned modeBits(QFileDevice::Permissions permissions)
{
    // Qt's flags have other values than the system's bits, so each is mapped singly: ReadOwner
    // with WriteOwner gives 0400 | 0200 = 0600.
    const auto has = [&](QFileDevice::Permission one) { return permissions.testFlag(one); };
    unsigned mode = 0;
    if (has(QFileDevice::ReadOwner) || has(QFileDevice::ReadUser))
        mode |= 0400;
    if (has(QFileDevice::WriteOwner) || has(QFileDevice::WriteUser))
        mode |= 0200;
    if (has(QFileDevice::ExeOwner) || has(QFileDevice::ExeUser))
        mode |= 0100;
    if (has(QFileDevice::ReadGroup))
        mode |= 0040;
    if (has(QFileDevice::WriteGroup))
        mode |= 0020;
    if (has(QFileDevice::ExeGroup))
        mode |= 0010;
    if (has(QFileDevice::ReadOther))
        mode |= 0004;
    if (has(QFileDevice::WriteOther))
        mode |= 0002;
    if (has(QFileDevice::ExeOther))
        mode |= 0001;
    return mode;
}

QString verbFor(ReplaceWhole::Step step)
{
    // There is no default case, so a compiler that checks enum switches can report a Step added
    // later.
    switch (step) {
    case ReplaceWhole::Step::Open:
        return QStringLiteral("Could not open");
    case ReplaceWhole::Step::Permissions:
        return QStringLiteral("Could not set the permissions of");
    case ReplaceWhole::Step::Write:
        return QStringLiteral("Could not write");
    case ReplaceWhole::Step::Sync:
        return QStringLiteral("Could not sync");
    case ReplaceWhole::Step::Replace:
    case ReplaceWhole::Step::None:
        break;
    }
    return QStringLiteral("Could not replace");
}

Result writeWith(const QString &path, const QByteArray &data, std::optional<unsigned> mode)
{
    // Links at the name are followed only when they are the user's own (or root's).
    const OwnLinks::Result target = OwnLinks::writeTarget(path);
    // An empty target means refusal, with the reason in error; returning here keeps ReplaceWhole
    // from being called without a path.
    if (target.target.isEmpty())
        return {false, QStringLiteral("Could not write \"") + path + QStringLiteral("\": ") + target.error};
    const ReplaceWhole::Result written = ReplaceWhole::write(target.target, data, mode);
    if (written)
        return {true, {}};
    QString where = QStringLiteral("\"") + path + QStringLiteral("\"");
    // When the target differs, the message names both the path the caller gave and the file it led
    // to.
    if (target.target != path)
        where += QStringLiteral(" (\"") + target.target + QStringLiteral("\")");
    return {false,
            verbFor(written.failedAt) + QStringLiteral(" ") + where + QStringLiteral(": ") + written.error};
}

} // namespace

Result write(const QString &path, const QByteArray &data)
{
    // nullopt says that no mode was given, which differs from the mode 0 the other overload passes
    // for an empty set of flags.
    return writeWith(path, data, std::nullopt);
}

Result write(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions)
{
    return writeWith(path, data, modeBits(permissions));
}

} // namespace WholeFile
