#include "firmware/SoftwareLineStream.h"

#include "core/BoundedFile.h"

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
    BoundedFile::Result read = BoundedFile::read(path, maxBytes);
    if (!read)
        return false;
    stream = SoftwareLineStream(std::move(read.bytes));
    return true;
}
