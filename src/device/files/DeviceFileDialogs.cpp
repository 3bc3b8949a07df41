#include "device/files/DeviceFileDialogs.h"

namespace {
// File systems take 255 bytes per name; the suffixes added to a proposed name need room too.
constexpr qsizetype kMaxProposedName = 100;
} // namespace

QString DeviceFileDialogs::safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            c.category() == QChar::Other_Control)
            out += QLatin1Char('_');
        else
            out += c;
    }
    qsizetype start = 0;
    while (start < out.size() && (out.at(start) == QLatin1Char('.') || out.at(start).isSpace()))
        ++start;
    out = out.mid(start);
    if (out.size() > kMaxProposedName) {
        out.truncate(kMaxProposedName);
        if (out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}
