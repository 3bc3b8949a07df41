#include "firmware/SoftwareLineStream.h"

#include <QFile>
#include <algorithm>

QString SoftwareLineStream::readLine()
{
    const QByteArrayView line = readLineBytes();
    return QString::fromUtf8(line.data(), line.size());
}

QByteArrayView SoftwareLineStream::readLineBytes()
{
    const char *const data = mData.constData();
    const qsizetype size = mData.size();
    const qsizetype start = mPos;
    qsizetype end = start;
    while (end < size && data[end] != '\n' && data[end] != '\r')
        ++end;
    mPos = end;
    if (mPos < size)
        mPos += data[mPos] == '\r' && mPos + 1 < size && data[mPos + 1] == '\n' ? 2 : 1;
    return {data + start, end - start};
}

bool SoftwareLineStream::open(const QString &path, SoftwareLineStream &stream)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > maxBytes)
        return false;
    // Read in pieces up to one byte past the bound: a file that grows while it is read is still
    // refused, and a small file costs no buffer of the bound's size.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() <= maxBytes) {
        const QByteArray piece = file.read(std::min(kPiece, maxBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return false;
    stream = SoftwareLineStream(std::move(bytes));
    return true;
}
