#include "core/BoundedFile.h"

#include "platform/files/ReadOnlyOpen.h"

#include <QFile>
#include <algorithm>

#include <unistd.h>

namespace BoundedFile {
namespace {

Result failed(Failure failure, const QString &error)
{
    Result result;
    result.failure = failure;
    result.error = error;
    return result;
}

} // namespace

Result read(const QString &path, qint64 maxBytes)
{
    const ReadOnlyOpen::Result opened = ReadOnlyOpen::regularFile(path);
    switch (opened.outcome) {
    case ReadOnlyOpen::Outcome::Failed:
        return failed(Failure::CannotOpen, opened.error);
    case ReadOnlyOpen::Outcome::NotRegular:
        return failed(Failure::NotRegularFile, QString::fromLatin1(kNotRegularFile));
    case ReadOnlyOpen::Outcome::Opened:
        break;
    }
    QFile file;
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString why = file.errorString();
        ::close(opened.fd);
        return failed(Failure::CannotOpen, why);
    }
    if (file.size() > maxBytes)
        return failed(Failure::TooLarge, QString::fromLatin1(kTooLarge));

    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() <= maxBytes) {
        const QByteArray piece = file.read(std::min(kPiece, maxBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        Result partial = failed(Failure::CannotRead, file.errorString());
        partial.bytes = std::move(bytes);
        return partial;
    }
    if (bytes.size() > maxBytes)
        return failed(Failure::TooLarge, QString::fromLatin1(kTooLarge));
    Result result;
    result.bytes = std::move(bytes);
    result.failure = Failure::None;
    return result;
}

} // namespace BoundedFile
