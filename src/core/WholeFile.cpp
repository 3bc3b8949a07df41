#include "core/WholeFile.h"

#include <QSaveFile>
#include <optional>

#include <unistd.h>

namespace WholeFile {
namespace {

Result failed(QSaveFile &file, const QString &what)
{
    const QString reason = file.errorString();
    file.cancelWriting();
    return {false, what + QStringLiteral(" \"") + file.fileName() + QStringLiteral("\": ") + reason};
}

Result writeWith(const QString &path, const QByteArray &data,
                 std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, QStringLiteral("Could not open"));
    if (permissions && !file.setPermissions(*permissions))
        return failed(file, QStringLiteral("Could not set the permissions of"));
    // write() may only fill Qt's buffer; the short write shows at flush time. commit() on some Qt
    // versions renames a cut-off file over the good one, so every step is checked before it.
    if (file.write(data) != data.size())
        return failed(file, QStringLiteral("Could not write"));
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed(file, QStringLiteral("Could not write"));
    if (::fsync(file.handle()) != 0)
        return failed(file, QStringLiteral("Could not sync"));
    if (!file.commit())
        return {false,
                QStringLiteral("Could not replace \"") + path + QStringLiteral("\": ") + file.errorString()};
    return {true, {}};
}

} // namespace

Result write(const QString &path, const QByteArray &data)
{
    return writeWith(path, data, std::nullopt);
}

Result write(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions)
{
    return writeWith(path, data, permissions);
}

} // namespace WholeFile
