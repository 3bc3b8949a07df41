#include "core/AddressRedaction.h"

#include <QStringView>

#include <algorithm>

namespace AddressRedaction {

namespace {

// Where an authority ends: the start of a path, query or fragment, or a character that never
// stands in an address and so marks the text around it (a blank, a line break, a double quote,
// an angle bracket). An apostrophe, a parenthesis, a comma or a semicolon may stand in user
// information and in a host name, so they do not end it.
bool endsAuthority(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'?':
    case u'#':
    case u'"':
    case u'<':
    case u'>':
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

} // namespace

QString redactUserInfo(const QString &text)
{
    static const QString scheme = QStringLiteral("://");
    static const QString redacted = QStringLiteral("[redacted]");
    qsizetype at = text.indexOf(scheme);
    if (at < 0)
        return text;
    const QStringView whole(text);
    QString out;
    out.reserve(text.size() + redacted.size());
    qsizetype copied = 0; // text before this index is in out already
    while (at >= 0) {
        const qsizetype start = at + scheme.size();
        qsizetype end = start;
        qsizetype lastAt = -1;
        for (; end < whole.size() && !endsAuthority(whole[end]); ++end) {
            if (whole[end] == u'@')
                lastAt = end;
        }
        if (lastAt >= 0) {
            out += whole.sliced(copied, start - copied);
            out += redacted;
            copied = lastAt; // the "@" and what follows are copied with the next piece
        }
        // "://" holds a "/", so the next address can start inside this authority only with its
        // last character: the ":" of "https://h1,https://me@h2", where the first authority is
        // "h1,https:". Searching on from there keeps the pass linear.
        at = whole.indexOf(scheme, std::max(start, end - 1));
    }
    out += whole.sliced(copied);
    return out;
}

QByteArray redactUserInfo(const QByteArray &text)
{
    // Latin-1 maps every byte to one character and back, so bytes outside ASCII (UTF-8 or not)
    // come out as they went in.
    if (!text.contains("://"))
        return text;
    return redactUserInfo(QString::fromLatin1(text)).toLatin1();
}

} // namespace AddressRedaction
