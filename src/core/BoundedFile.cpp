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

    // Read in place, with room for what the file says it holds and the one byte past the bound
    // that shows it grew: a large file is touched once, not copied piece by piece into a buffer
    // that keeps moving. A file whose size reads 0 (or that grows) still stops at the bound.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(std::min(file.size(), maxBytes) + 1);
    while (bytes.size() <= maxBytes) {
        const qsizetype at = bytes.size();
        const qint64 want = std::min(kPiece, maxBytes + 1 - at);
        bytes.resize(at + want);
        const qint64 got = file.read(bytes.data() + at, want);
        bytes.resize(at + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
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
