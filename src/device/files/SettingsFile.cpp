/*
 * Builds the text of a settings file and takes one apart again, without touching a unit. Writing
 * goes from single lines to compose(), which adds line ends and encoding. Reading starts at
 * read(), which picks out the four identity lines and hands on the rest unparsed, for
 * parseControlLine() to judge one by one. A bad header or line is reported in the result and stops
 * nothing here.
 */
#include "device/files/SettingsFile.h"

#include "device/files/DeviceFileText.h"

namespace SettingsFile {

QString headerLine(const QString &shortVersion, int build)
{
    return QStringLiteral("Saved by Glintar Control, Version: ") + shortVersion + QStringLiteral(" (v") +
           QString::number(build) + QLatin1Char(')');
}

QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            c = QLatin1Char(' ');
    return out;
}

QString valueLine(int number, qint16 value)
{
    return QString::number(number) + QLatin1Char(',') + QString::number(value);
}

QString textLine(int number, const QString &text)
{
    return QString::number(number) + QStringLiteral(",str:") + oneLine(text);
}

QByteArray compose(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return DeviceFileText::encodeForSettings(text);
}

ControlLine parseControlLine(QStringView line)
{
    ControlLine out;
    // kind keeps its default of Skip, so a fault only has to be named.
    const auto skipped = [&out](ControlLine::Fault fault, const QString &reason) {
        out.fault = fault;
        out.skipReason = reason;
        return out;
    };
    if (line.isEmpty())
        return skipped(ControlLine::Fault::EmptyLine, QStringLiteral("empty line"));
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return skipped(ControlLine::Fault::NoComma, QStringLiteral("no \",\" in line"));
    const std::int64_t n = DeviceFileText::leadingInteger(line.left(comma));
    if (n < 0 || n > 255)
        return skipped(ControlLine::Fault::NumberOutOfRange, QStringLiteral("control number out of range"));
    out.number = static_cast<int>(n);
    // Tested before the value form and over the whole line: "7,STR:a,b" gives control 7 the text
    // "a,b", its later comma kept.
    const qsizetype str = line.indexOf(QLatin1StringView(",str:"), 0, Qt::CaseInsensitive);
    if (str >= 0) {
        out.kind = ControlLine::Kind::Text;
        out.text = line.mid(str + 5).toString();
    } else {
        out.kind = ControlLine::Kind::Value;
        // "12,40000" gives -25536, since only the low 16 bits are kept, and "12,3.9" gives 3.
        out.value = DeviceFileText::toInt16(DeviceFileText::leadingInteger(line.mid(comma + 1)));
    }
    return out;
}

Contents read(const QByteArray &bytes)
{
    Contents out;
    const DeviceFileText::Lines lines(DeviceFileText::decode(bytes));
    QStringList identity; // lines 1 to 4, empty where the file is shorter
    auto at = lines.begin();
    for (int i = 0; i < 4; ++i) {
        // In a short file the iterator stops at the end, where it must be neither read nor
        // advanced.
        identity.append(at == lines.end() ? QString() : *at);
        if (at != lines.end())
            ++at;
    }
    out.headerValid = identity.at(0).startsWith(QLatin1String(kHeaderStart), Qt::CaseInsensitive);
    out.savedName = identity.at(1);
    out.savedModelNumber = identity.at(2);
    out.savedSwVersion = identity.at(3);
    out.controlLines = lines.after(4);
    return out;
}

} // namespace SettingsFile
