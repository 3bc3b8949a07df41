/*
 * Walks a byte buffer line by line through one shared position, and fills such a buffer from a
 * file in a single size-bounded read.
 */
#include "firmware/SoftwareLineStream.h"

#include "core/BoundedFile.h"
#include "core/LineEnds.h"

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
    const qsizetype end = LineEnds::lineEnd(data, size, start);
    // The position skips the line end while the returned view stops before it: for "ab\r\n" read
    // from 0, the view covers 2 bytes and the next line starts at 4.
    mPos = LineEnds::nextLine(data, size, end);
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
