#pragma once
// The lines of a software file, read from its bytes in memory. A line ends at LF, CR LF or a CR
// alone; the line end is not part of the line, and nothing else is trimmed. Lines are read as
// UTF-8 (the keywords and S-records are plain ASCII).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class SoftwareLineStream {
public:
    explicit SoftwareLineStream(QByteArray bytes) : mData(std::move(bytes)) {}
    // True once every line has been read.
    [[nodiscard]] bool atEnd() const { return mPos >= mData.size(); }
    // The next line; the empty text at the end.
    [[nodiscard]] QString readLine();
    // The next line's bytes, the same line readLine gives as text; empty at the end. They stay
    // valid while the stream lives.
    [[nodiscard]] QByteArrayView readLineBytes();

    // Reads a software file whole into a stream. False, with the stream untouched, when the file
    // cannot be opened or read, is no regular file, or is larger than maxBytes.
    [[nodiscard]] static bool open(const QString &path, SoftwareLineStream &stream);
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

private:
    QByteArray mData;
    qsizetype mPos = 0;
};
