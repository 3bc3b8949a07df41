#pragma once
// Text handling shared by the settings files and the older text form of the simulated-unit
// files: decoding of files that may come from Windows in its code page or in UTF-8, line
// splitting that accepts CR LF, LF and lone CR, and the decimal "number line" scanner.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace DeviceFileText {

// Decodes a whole file: a UTF-8 byte-order mark means UTF-8; otherwise bytes that are valid
// UTF-8 are read as UTF-8, anything else as Windows-1252. Never fails.
QString decode(const QByteArray &bytes);

// Encodes text for a settings file: Windows-1252 when every character has a code there and
// the result cannot be mistaken for UTF-8 by decode(); otherwise UTF-8 behind a byte-order
// mark. decode(encodeForSettings(t)) == t for every t.
QByteArray encodeForSettings(const QString &text);

// The lines of a text, each without its line end (CR LF, LF or CR), handed out one at a time. A
// line end at the very end adds no empty line; an empty text gives no lines. It holds the text
// and never a list of its lines, so a file of millions of short or empty lines costs no more
// than its text.
class Lines {
public:
    class const_iterator {
    public:
        using value_type = QString;
        using difference_type = qsizetype;
        const_iterator() = default;
        // The line here, copied out of the text.
        QString operator*() const { return mText->mid(mStart, mEnd - mStart); }
        // The line here, read in place: what only looks at a line copies nothing.
        QStringView view() const { return QStringView(*mText).mid(mStart, mEnd - mStart); }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return mStart == other.mStart; }
        // Where the next line starts in the text.
        qsizetype next() const;

    private:
        friend class Lines;
        const_iterator(const QString *text, qsizetype start);
        const QString *mText = nullptr;
        qsizetype mStart = 0; // the text's size at the end
        qsizetype mEnd = 0;   // the line end's position
    };

    Lines() = default;
    // The lines of text from position start on (a line's first character).
    explicit Lines(QString text, qsizetype start = 0);
    const_iterator begin() const { return {&mText, mStart}; }
    const_iterator end() const { return {&mText, mText.size()}; }
    bool isEmpty() const { return mStart >= mText.size(); }
    // The lines after the first n of these (fewer lines: none).
    Lines after(qsizetype n) const;
    // The whole text the lines come from.
    const QString &text() const { return mText; }
    // Every line as a list, for small texts (tests, a few header lines).
    QStringList toList() const;

private:
    QString mText;
    qsizetype mStart = 0;
};

// The leading decimal number of a text: leading blanks and tabs, an optional sign, digits, an
// optional fraction. The integer part, truncated toward zero and saturated to 64 bits; 0 when
// the text does not start with a number.
std::int64_t leadingInteger(QStringView text);

// Field widths of the device's records: an 8-bit field takes the value modulo 256, a signed
// 16-bit field its low 16 bits as two's complement.
inline std::uint8_t toUInt8(std::int64_t v)
{
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xFFu);
}
inline std::int16_t toInt16(std::int64_t v)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

} // namespace DeviceFileText
