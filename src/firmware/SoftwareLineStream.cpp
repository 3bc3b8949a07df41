#include "firmware/SoftwareLineStream.h"

#include <QFile>
#include <algorithm>

QString SoftwareLineStream::readLine()
{
    const qsizetype start = mPos;
    qsizetype end = start;
    while (end < mData.size() && mData.at(end) != '\n' && mData.at(end) != '\r')
        ++end;
    mPos = end;
    if (mPos < mData.size()) {
        if (mData.at(mPos) == '\r' && mPos + 1 < mData.size() && mData.at(mPos + 1) == '\n')
            mPos += 2;
        else
            ++mPos;
    }
    return QString::fromUtf8(mData.constData() + start, end - start);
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
