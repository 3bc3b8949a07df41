#include "firmware/SoftwareLineStream.h"

#include "core/BoundedFile.h"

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
    BoundedFile::Result read = BoundedFile::read(path, maxBytes);
    if (!read)
        return false;
    stream = SoftwareLineStream(std::move(read.bytes));
    return true;
}
