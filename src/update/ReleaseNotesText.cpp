#include "update/ReleaseNotesText.h"

#include <QList>
#include <algorithm>
#include <array>

namespace ReleaseNotesText {

namespace {

constexpr char16_t kLineSeparator = 0x2028;

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A tag's name starts with a letter.
bool isNameChar(QChar c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':';
}

// The characters a break replaces rather than falls before.
bool givesWay(QChar c)
{
    return c == u' ' || c == QChar(kLineSeparator);
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

template <std::size_t N> bool oneOf(QStringView name, const std::array<const char *, N> &names)
{
    return std::any_of(names.begin(), names.end(), [name](const char *n) {
        return name.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0;
    });
}

// Elements without content.
constexpr std::array kVoid = {"area",  "base",   "basefont", "br",   "col",   "embed",  "frame", "hr", "img",
                              "input", "keygen", "link",     "meta", "param", "source", "track", "wbr"};
// Elements that end at their next sibling when their end tag is left out.
constexpr std::array kSelfEnding = {"p",        "li",     "dt",       "dd",    "tr",    "td",
                                    "th",       "option", "optgroup", "thead", "tbody", "tfoot",
                                    "colgroup", "rb",     "rt",       "rtc",   "rp"};
// Elements whose content is not text for the reader.
constexpr std::array kRawText = {"script", "style"};
// Elements that start a line of their own.
constexpr std::array kBlock = {"address", "article", "aside", "blockquote", "br",     "caption", "dd",
                               "div",     "dl",      "dt",    "fieldset",   "figure", "footer",  "form",
                               "h1",      "h2",      "h3",    "h4",         "h5",     "h6",      "header",
                               "hr",      "li",      "main",  "nav",        "ol",     "p",       "pre",
                               "section", "table",   "tr",    "ul"};

// One piece of a page: a run of text, a start tag or an end tag.
struct Token {
    enum class Kind { Text, Start, End } kind = Kind::Text;
    QStringView text; // the run of text, or the tag's name
    bool selfClosed = false;
};

// Reads a page piece by piece. Comments, declarations and processing instructions are passed
// over, the contents of <script> and <style> too; a tag left open at the end of the page ends
// it.
class Scanner {
public:
    explicit Scanner(QStringView html) : mHtml(html) {}

    [[nodiscard]] bool next(Token &token)
    {
        while (mPos < mHtml.size()) {
            if (mHtml[mPos] != u'<') {
                const qsizetype end = mHtml.indexOf(u'<', mPos);
                const qsizetype stop = end < 0 ? mHtml.size() : end;
                token = {Token::Kind::Text, mHtml.sliced(mPos, stop - mPos), false};
                mPos = stop;
                return true;
            }
            const QStringView rest = mHtml.sliced(mPos);
            if (rest.startsWith(u"<!--")) {
                const qsizetype end = mHtml.indexOf(u"-->", mPos + 4);
                mPos = end < 0 ? mHtml.size() : end + 3;
                continue;
            }
            if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
                const qsizetype end = mHtml.indexOf(u'>', mPos);
                mPos = end < 0 ? mHtml.size() : end + 1;
                continue;
            }
            const bool end = rest.size() > 1 && rest[1] == u'/';
            const qsizetype nameAt = mPos + (end ? 2 : 1);
            qsizetype nameEnd = nameAt;
            if (nameAt < mHtml.size() && isLetter(mHtml[nameAt])) {
                while (nameEnd < mHtml.size() && isNameChar(mHtml[nameEnd]))
                    ++nameEnd;
            }
            if (nameEnd == nameAt) {
                // "<" that opens no tag is text.
                token = {Token::Kind::Text, mHtml.sliced(mPos, 1), false};
                ++mPos;
                return true;
            }
            const QStringView name = mHtml.sliced(nameAt, nameEnd - nameAt);
            const qsizetype close = tagEnd(nameEnd);
            const bool selfClosed = close > nameEnd && mHtml[close - 1] == u'/';
            mPos = close < mHtml.size() ? close + 1 : mHtml.size();
            if (!end && !selfClosed && oneOf(name, kRawText))
                skipRawText(name);
            token = {end ? Token::Kind::End : Token::Kind::Start, name, selfClosed};
            return true;
        }
        return false;
    }

private:
    // The index of the '>' that ends a tag whose name ends at from (a '>' inside a quoted
    // attribute value does not); the end of the page when there is none.
    [[nodiscard]] qsizetype tagEnd(qsizetype from) const
    {
        QChar quote;
        for (qsizetype i = from; i < mHtml.size(); ++i) {
            const QChar c = mHtml[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return i;
            }
        }
        return mHtml.size();
    }
    void skipRawText(QStringView name)
    {
        while (mPos < mHtml.size()) {
            const qsizetype at = mHtml.indexOf(u"</", mPos);
            if (at < 0)
                break;
            const QStringView after = mHtml.sliced(at + 2);
            if (after.size() >= name.size() &&
                after.first(name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
                (after.size() == name.size() || !isNameChar(after[name.size()]))) {
                mPos = at;
                return;
            }
            mPos = at + 2;
        }
        mPos = mHtml.size();
    }

    QStringView mHtml;
    qsizetype mPos = 0;
};

// The character a reference names: "&amp;", "&#38;", "&#x26;" and the few names notes use.
// Appends it and returns the length read; 0 when what starts at at is no reference.
qsizetype readReference(QStringView text, qsizetype at, QString &out)
{
    const qsizetype semicolon = text.indexOf(u';', at);
    if (semicolon < 0 || semicolon - at > 10)
        return 0;
    const QStringView name = text.sliced(at + 1, semicolon - at - 1);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                              ? name.sliced(2).toUInt(&ok, 16)
                              : name.sliced(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
        return semicolon - at + 1;
    }
    static const std::array<std::pair<const char *, char16_t>, 9> kNames = {{{"amp", u'&'},
                                                                             {"lt", u'<'},
                                                                             {"gt", u'>'},
                                                                             {"quot", u'"'},
                                                                             {"apos", u'\''},
                                                                             {"nbsp", 0xA0},
                                                                             {"ndash", 0x2013},
                                                                             {"mdash", 0x2014},
                                                                             {"hellip", 0x2026}}};
    for (const auto &[n, c] : kNames) {
        if (name == QLatin1StringView(n)) {
            out += QChar(c);
            return semicolon - at + 1;
        }
    }
    return 0;
}

} // namespace

Shape measure(QStringView html)
{
    Shape shape;
    Scanner scanner(html);
    int depth = 0;
    QList<bool> openTables; // per open counted element: whether it is a table
    int tables = 0;
    Token token;
    while (scanner.next(token)) {
        if (token.kind == Token::Kind::Text)
            continue;
        const QStringView name = token.text;
        if (token.kind == Token::Kind::Start) {
            if (oneOf(name, std::array{"td", "th", "tr", "table"}))
                ++shape.cells;
            else if (name.compare(QLatin1StringView("img"), Qt::CaseInsensitive) == 0)
                ++shape.images;
        }
        if (oneOf(name, kVoid) || oneOf(name, kSelfEnding))
            continue;
        const bool table = name.compare(QLatin1StringView("table"), Qt::CaseInsensitive) == 0;
        if (token.kind == Token::Kind::Start) {
            if (token.selfClosed)
                continue;
            ++depth;
            openTables.append(table);
            tables += table;
            shape.depth = std::max(shape.depth, depth);
            shape.tableDepth = std::max(shape.tableDepth, tables);
        } else if (depth > 0) {
            --depth;
            tables -= openTables.takeLast();
        }
    }
    return shape;
}

QString toText(QStringView html)
{
    QString out;
    out.reserve(html.size());
    Scanner scanner(html);
    int pre = 0;
    int head = 0;
    bool space = false; // white space seen since the last character written
    Token token;
    while (scanner.next(token)) {
        const QStringView name = token.text;
        if (token.kind != Token::Kind::Text) {
            const bool start = token.kind == Token::Kind::Start;
            if (name.compare(QLatin1StringView("pre"), Qt::CaseInsensitive) == 0 && !token.selfClosed)
                pre = std::max(0, pre + (start ? 1 : -1));
            if ((name.compare(QLatin1StringView("head"), Qt::CaseInsensitive) == 0 ||
                 name.compare(QLatin1StringView("title"), Qt::CaseInsensitive) == 0) &&
                !token.selfClosed)
                head = std::max(0, head + (start ? 1 : -1));
            if (oneOf(name, kBlock)) {
                if (!out.isEmpty() && !out.endsWith(u'\n'))
                    out += u'\n';
                space = false;
            } else if (start && oneOf(name, std::array{"td", "th"})) {
                if (!out.isEmpty() && !out.endsWith(u'\n'))
                    out += u'\t';
                space = false;
            }
            continue;
        }
        if (head > 0)
            continue;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const QChar c = name[i];
            if (pre == 0 && isSpace(c)) {
                space = true;
                continue;
            }
            if (space && !out.isEmpty() && !out.endsWith(u'\n') && !out.endsWith(u'\t'))
                out += u' ';
            space = false;
            if (c == u'&') {
                if (const qsizetype read = readReference(name, i, out)) {
                    i += read - 1;
                    continue;
                }
            }
            out += c;
        }
    }
    return out;
}

qsizetype breakPoint(QStringView run, qsizetype limit)
{
    const qsizetype from = std::min(limit, run.size() - 1);
    for (qsizetype i = from; i >= limit / 2; --i) {
        if (givesWay(run[i]))
            return i;
    }
    return limit;
}

QList<Break> breaksOf(QStringView line, qsizetype limit)
{
    QList<Break> breaks;
    QStringView rest = line;
    qsizetype offset = 0;
    while (rest.size() > limit) {
        const qsizetype at = breakPoint(rest, limit);
        const bool replaces = givesWay(rest[at]);
        breaks.append({offset + at, replaces});
        const qsizetype skip = at + (replaces ? 1 : 0);
        rest = rest.sliced(skip);
        offset += skip;
    }
    return breaks;
}

QString breakLongLines(QStringView text, qsizetype limit)
{
    QString out;
    out.reserve(text.size() + text.size() / limit + 1);
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        qsizetype from = 0;
        for (const Break &cut : breaksOf(line, limit)) {
            out += line.sliced(from, cut.at - from);
            out += u'\n';
            from = cut.at + (cut.replaces ? 1 : 0);
        }
        out += line.sliced(from);
        if (lineEnd < text.size())
            out += u'\n';
        lineStart = lineEnd + 1;
    }
    return out;
}

} // namespace ReleaseNotesText
