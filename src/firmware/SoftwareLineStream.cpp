#include "firmware/SoftwareLineStream.h"

#include <QFile>

QString SoftwareLineStream::readLine()
{
    const qsizetype start = pos;
    qsizetype end = start;
    while (end < data.size() && data.at(end) != '\n' && data.at(end) != '\r')
        ++end;
    pos = end;
    if (pos < data.size()) {
        if (data.at(pos) == '\r' && pos + 1 < data.size() && data.at(pos + 1) == '\n')
            pos += 2;
        else
            ++pos;
    }
    return QString::fromUtf8(data.constData() + start, end - start);
}

bool SoftwareLineStream::open(const QString &path, SoftwareLineStream &stream)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > maxBytes)
        return false;
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return false;
    stream = SoftwareLineStream(std::move(bytes));
    return true;
}
