#include "update/ReleaseNotesText.h"

#include <QList>
#include <QMap>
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
    return c == u' ' || c == u'\t' || c == QChar(kLineSeparator);
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The index of the first stop at or after from that no quote (' or ") holds, or the text's end.
qsizetype unquoted(QStringView text, qsizetype from, QChar stop)
{
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == stop) {
            return i;
        }
    }
    return text.size();
}

bool named(QStringView name, const char *expected)
{
    return name.compare(QLatin1StringView(expected), Qt::CaseInsensitive) == 0;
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
    qsizetype from = 0; // where the token starts in the page, and where it ends
    qsizetype to = 0;
    QStringView raw; // what follows a <script> or <style> up to its end tag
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
                token = {Token::Kind::Text, mHtml.sliced(mPos, stop - mPos), false, mPos, stop, {}};
                mPos = stop;
                return true;
            }
            if (!skippedMarkup()) {
                readTag(token);
                return true;
            }
        }
        return false;
    }

private:
    // Passes over a comment, a declaration or a processing instruction at mPos, if there is one.
    [[nodiscard]] bool skippedMarkup()
    {
        const QStringView rest = mHtml.sliced(mPos);
        qsizetype end = -1;
        if (rest.startsWith(u"<!--")) {
            end = mHtml.indexOf(u"-->", mPos + 4);
            mPos = end < 0 ? mHtml.size() : end + 3;
            return true;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            end = mHtml.indexOf(u'>', mPos);
            mPos = end < 0 ? mHtml.size() : end + 1;
            return true;
        }
        return false;
    }
    // The end of a tag's name that starts at nameAt; nameAt when no name starts there.
    [[nodiscard]] qsizetype nameEnd(qsizetype nameAt) const
    {
        qsizetype end = nameAt;
        if (nameAt < mHtml.size() && isLetter(mHtml[nameAt])) {
            while (end < mHtml.size() && isNameChar(mHtml[end]))
                ++end;
        }
        return end;
    }
    // The tag, or the '<' that opens none, at mPos.
    void readTag(Token &token)
    {
        const bool end = mPos + 1 < mHtml.size() && mHtml[mPos + 1] == u'/';
        const qsizetype nameAt = mPos + (end ? 2 : 1);
        const qsizetype nameStop = nameEnd(nameAt);
        if (nameStop == nameAt) {
            // "<" that opens no tag is text.
            token = {Token::Kind::Text, mHtml.sliced(mPos, 1), false, mPos, mPos + 1, {}};
            ++mPos;
            return;
        }
        const QStringView name = mHtml.sliced(nameAt, nameStop - nameAt);
        const qsizetype close = tagEnd(nameStop);
        const bool selfClosed = close > nameStop && mHtml[close - 1] == u'/';
        const qsizetype from = mPos;
        mPos = close < mHtml.size() ? close + 1 : mHtml.size();
        const qsizetype to = mPos;
        if (!end && !selfClosed && oneOf(name, kRawText))
            skipRawText(name);
        token = {end ? Token::Kind::End : Token::Kind::Start,
                 name,
                 selfClosed,
                 from,
                 to,
                 mHtml.sliced(to, mPos - to)};
    }
    // The index of the '>' that ends a tag whose name ends at from (a '>' inside a quoted
    // attribute value does not); the end of the page when there is none.
    [[nodiscard]] qsizetype tagEnd(qsizetype from) const { return unquoted(mHtml, from, u'>'); }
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

// The attributes that make a table's grid: spans are kept, bounded as the standard bounds a
// column's span, and so is a border, thin.
constexpr std::array kSpanAttributes = {"colspan", "rowspan"};
constexpr qsizetype kMostSpan = 1000;
constexpr qsizetype kMostBorder = 4;

// One attribute of a start tag as written: its name, its value (quotes left out) and where it
// lies in the tag.
struct Attribute {
    QStringView name;
    QStringView value;
    QChar quote; // null for a value without quotes, or none
    qsizetype from = 0;
    qsizetype to = 0;
};

// Reads the attributes of a start tag one by one, up to close (the tag's '>' or its end).
class AttributeReader {
public:
    AttributeReader(QStringView tag, qsizetype from, qsizetype close) : mTag(tag), mAt(from), mClose(close) {}

    [[nodiscard]] bool next(Attribute &attribute)
    {
        while (mAt < mClose && (isSpace(mTag[mAt]) || mTag[mAt] == u'/'))
            ++mAt;
        if (mAt >= mClose)
            return false;
        attribute = Attribute{};
        attribute.from = mAt;
        while (mAt < mClose && !isSpace(mTag[mAt]) && mTag[mAt] != u'=' && mTag[mAt] != u'/')
            ++mAt;
        attribute.name = mTag.sliced(attribute.from, mAt - attribute.from);
        attribute.to = mAt;
        const qsizetype equals = skipSpace(mAt);
        if (equals < mClose && mTag[equals] == u'=')
            readValue(skipSpace(equals + 1), attribute);
        return true;
    }

private:
    [[nodiscard]] qsizetype skipSpace(qsizetype at) const
    {
        while (at < mClose && isSpace(mTag[at]))
            ++at;
        return at;
    }
    void readValue(qsizetype at, Attribute &attribute)
    {
        if (at < mClose && (mTag[at] == u'"' || mTag[at] == u'\'')) {
            attribute.quote = mTag[at];
            const qsizetype end = mTag.indexOf(attribute.quote, at + 1);
            const qsizetype stop = end < 0 || end > mClose ? mClose : end;
            attribute.value = mTag.sliced(at + 1, stop - at - 1);
            mAt = stop < mClose ? stop + 1 : mClose;
        } else {
            const qsizetype start = at;
            while (at < mClose && !isSpace(mTag[at]))
                ++at;
            attribute.value = mTag.sliced(start, at - start);
            mAt = at;
        }
        attribute.to = mAt;
    }

    QStringView mTag;
    qsizetype mAt;
    qsizetype mClose;
};

// The number an attribute sets, within [least, most]; otherwise when it sets none.
qsizetype boundedNumber(QStringView value, qsizetype least, qsizetype most, qsizetype otherwise)
{
    bool ok = false;
    const qlonglong number = value.trimmed().toLongLong(&ok);
    return ok ? std::clamp<qsizetype>(number, least, most) : otherwise;
}

// The grid a table is laid out on, as the viewer builds it: its rows times its widest row, where
// a cell that spans rows takes its columns in each row it covers. The viewer makes every cell of
// the grid, covered or not.
class TableGrid {
public:
    void startRow()
    {
        ++mRow;
        // The spans of rows above that end before this row give their columns back.
        for (auto it = mSpans.begin(); it != mSpans.end() && it.key() < mRow; it = mSpans.erase(it))
            mCarried -= it.value();
        mColumns = mCarried;
        mRows = std::max(mRows, mRow + 1);
        mMostColumns = std::max(mMostColumns, mColumns);
    }
    void cell(qsizetype columns, qsizetype rows)
    {
        if (mRow < 0)
            startRow(); // a cell before any row starts one
        mColumns += columns;
        mMostColumns = std::max(mMostColumns, mColumns);
        mRows = std::max(mRows, mRow + rows);
        if (rows > 1) {
            mSpans[mRow + rows - 1] += columns;
            mCarried += columns;
        }
    }
    [[nodiscard]] qsizetype cells() const { return mRows * mMostColumns; }

private:
    qsizetype mRow = -1;
    qsizetype mRows = 0;
    qsizetype mColumns = 0; // of the row being read
    qsizetype mMostColumns = 0;
    QMap<qsizetype, qsizetype> mSpans; // the last row a span covers: the columns it takes
    qsizetype mCarried = 0;            // the columns the spans from rows above take
};

// The columns and rows a cell's start tag spans.
std::pair<qsizetype, qsizetype> cellSpans(QStringView tag, qsizetype nameEnd)
{
    qsizetype columns = 1;
    qsizetype rows = 1;
    AttributeReader attributes(tag, nameEnd, tag.endsWith(u'>') ? tag.size() - 1 : tag.size());
    Attribute attribute;
    while (attributes.next(attribute)) {
        if (named(attribute.name, "colspan"))
            columns = boundedNumber(attribute.value, 1, kMostSpan, 1);
        else if (named(attribute.name, "rowspan"))
            rows = boundedNumber(attribute.value, 1, kMostSpan, 1);
    }
    return {columns, rows};
}

} // namespace

namespace {

// Takes a page's tokens in order and sums up their shape.
class ShapeMeter {
public:
    explicit ShapeMeter(QStringView html) : mHtml(html) {}

    void take(const Token &token)
    {
        addTableWork(token);
        if (token.kind == Token::Kind::Text) {
            // White space alone between tags, outside <pre>, the importer drops: it costs nothing.
            if (!isBlank(token.text) || mPre > 0)
                ++mShape.elements;
            return;
        }
        if (token.kind == Token::Kind::Start) {
            ++mShape.elements;
            countStart(token);
        }
        if (!oneOf(token.text, kVoid) && !oneOf(token.text, kSelfEnding))
            nest(token);
    }
    [[nodiscard]] Shape finish()
    {
        while (!mGrids.isEmpty())
            mShape.gridCells += mGrids.takeLast().cells();
        return mShape;
    }

private:
    [[nodiscard]] static bool isBlank(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), isSpace);
    }
    void addTableWork(const Token &token)
    {
        if (mTables == 0)
            return;
        // Every level of tables lays its cells out several times over.
        const qsizetype weight = qsizetype(1) << std::min(2 * (mTables - 1), 40);
        const qsizetype length = token.to - token.from + token.raw.size();
        mShape.tableWork = std::min(mShape.tableWork + length * weight, kMostTableWork);
    }
    void countStart(const Token &token)
    {
        const QStringView name = token.text;
        if (oneOf(name, std::array{"td", "th", "tr", "table"}))
            ++mShape.cells;
        else if (named(name, "img"))
            ++mShape.images;
        if (mGrids.isEmpty())
            return;
        if (named(name, "tr")) {
            mGrids.last().startRow();
        } else if (oneOf(name, std::array{"td", "th"})) {
            const QStringView tag = mHtml.sliced(token.from, token.to - token.from);
            const auto [columns, rows] = cellSpans(tag, token.text.data() - tag.data() + token.text.size());
            mGrids.last().cell(columns, rows);
        }
    }
    // The nesting of elements that must be closed.
    void nest(const Token &token)
    {
        const bool table = named(token.text, "table");
        if (named(token.text, "pre") && !token.selfClosed)
            mPre = std::max(0, mPre + (token.kind == Token::Kind::Start ? 1 : -1));
        if (token.kind == Token::Kind::Start) {
            if (token.selfClosed)
                return;
            ++mDepth;
            mOpenTables.append(table);
            mTables += table;
            if (table)
                mGrids.append(TableGrid());
            mShape.depth = std::max(mShape.depth, mDepth);
            mShape.tableDepth = std::max(mShape.tableDepth, mTables);
        } else if (mDepth > 0) {
            --mDepth;
            if (mOpenTables.takeLast()) {
                --mTables;
                mShape.gridCells += mGrids.takeLast().cells();
            }
        }
    }

    QStringView mHtml;
    Shape mShape;
    int mDepth = 0;
    QList<bool> mOpenTables; // per open counted element: whether it is a table
    int mTables = 0;
    QList<TableGrid> mGrids; // of the open tables
    int mPre = 0;
};

} // namespace

Shape measure(QStringView html)
{
    ShapeMeter meter(html);
    Scanner scanner(html);
    Token token;
    while (scanner.next(token))
        meter.take(token);
    return meter.finish();
}

namespace {

// The blocks a page's second part may start with: paragraphs whose format is theirs alone (an item
// of a list or a cell would be in a list or a table of the part's own).
constexpr std::array kPartStarts = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "hr"};

// What a page sets before a block that starts its second part, and where that block starts.
class TopLevelSplit {
public:
    TopLevelSplit(QStringView html, qsizetype from) : mHtml(html), mFrom(from) {}

    // Whether the page's second part starts at this token.
    [[nodiscard]] bool startsRest(const Token &token)
    {
        const bool block = token.kind == Token::Kind::Start && oneOf(token.text, kPartStarts) && atTopLevel();
        if (block && mBlocks > 0 && token.from - mBodyEnd >= mFrom && mHtml.size() - token.from >= mFrom)
            return true;
        mBlocks += block;
        take(token);
        return false;
    }
    [[nodiscard]] QString header() const { return mBodyEnd > 0 ? mHtml.first(mBodyEnd).toString() : mStyles; }

private:
    [[nodiscard]] bool atTopLevel() const
    {
        return std::all_of(mOpen.begin(), mOpen.end(),
                           [](QStringView name) { return named(name, "html") || named(name, "body"); });
    }
    void take(const Token &token)
    {
        if (token.kind == Token::Kind::Text || oneOf(token.text, kVoid) || oneOf(token.text, kSelfEnding))
            return;
        if (token.kind == Token::Kind::End) {
            if (!mOpen.isEmpty())
                mOpen.removeLast();
            return;
        }
        if (named(token.text, "style")) {
            mStyles += mHtml.sliced(token.from, token.to - token.from + token.raw.size());
            mStyles += u"</style>";
        } else if (named(token.text, "body")) {
            mBodyEnd = token.to;
        }
        if (!token.selfClosed)
            mOpen.append(token.text);
    }

    QStringView mHtml;
    qsizetype mFrom;
    QList<QStringView> mOpen; // the elements open that must be closed
    qsizetype mBodyEnd = 0;
    QString mStyles;
    qsizetype mBlocks = 0; // of the top level, before
};

} // namespace

Parts splitAtTopLevel(QStringView html, qsizetype from)
{
    TopLevelSplit split(html, from);
    Scanner scanner(html);
    Token token;
    while (scanner.next(token)) {
        if (split.startsRest(token)) {
            QString rest = split.header();
            rest += html.sliced(token.from);
            return {html.first(token.from).toString(), rest};
        }
    }
    return {html.toString(), {}};
}

namespace {

// Writes a page's text as its tokens come: tags end lines and cells, runs of text are written with
// their white space run together (kept inside <pre>) and their references read.
class TextWriter {
public:
    explicit TextWriter(qsizetype size) { mOut.reserve(size); }

    void tag(const Token &token)
    {
        const QStringView name = token.text;
        const int step = token.kind == Token::Kind::Start ? 1 : -1;
        if (!token.selfClosed && named(name, "pre"))
            mPre = std::max(0, mPre + step);
        if (!token.selfClosed && (named(name, "head") || named(name, "title")))
            mHead = std::max(0, mHead + step);
        if (oneOf(name, kBlock))
            endWith(u'\n');
        else if (token.kind == Token::Kind::Start && oneOf(name, std::array{"td", "th"}))
            endWith(u'\t');
    }
    void text(QStringView run)
    {
        if (mHead > 0)
            return;
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QChar c = run[i];
            if (mPre == 0 && isSpace(c)) {
                mSpace = true;
                continue;
            }
            if (mSpace && !mOut.isEmpty() && !mOut.endsWith(u'\n') && !mOut.endsWith(u'\t'))
                mOut += u' ';
            mSpace = false;
            const qsizetype read = c == u'&' ? readReference(run, i, mOut) : 0;
            if (read > 0)
                i += read - 1;
            else
                mOut += c;
        }
    }
    [[nodiscard]] QString take() { return std::move(mOut); }

private:
    // A line's or a cell's end, unless the text ends one already.
    void endWith(QChar end)
    {
        if (!mOut.isEmpty() && !mOut.endsWith(u'\n'))
            mOut += end;
        mSpace = false;
    }

    QString mOut;
    int mPre = 0;
    int mHead = 0;
    bool mSpace = false; // white space seen since the last character written
};

} // namespace

QString toText(QStringView html)
{
    TextWriter writer(html.size());
    Scanner scanner(html);
    Token token;
    while (scanner.next(token)) {
        if (token.kind == Token::Kind::Text)
            writer.text(token.text);
        else
            writer.tag(token);
    }
    return writer.take();
}

namespace {

// The style properties a page may set: colours, the face and weight of its fonts, decoration and
// alignment. Anything else (sizes, spacing, margins, indents, widths, positions, and every
// property written with an escape) is left out.
constexpr std::array kKeptProperties = {"color",      "background-color", "font-weight",
                                        "font-style", "font-family",      "text-decoration",
                                        "text-align", "vertical-align",   "list-style-type"};
// The attributes that set a size or a spacing.
constexpr std::array kSizeAttributes = {"width",       "height", "size",  "cellspacing",
                                        "cellpadding", "hspace", "vspace"};

// A declaration list ("name: value; ...") with only the kept properties.
QString keptDeclarations(QStringView declarations)
{
    QString out;
    qsizetype from = 0;
    while (from <= declarations.size()) {
        // A ';' inside quotes is part of the value.
        const qsizetype end = unquoted(declarations, from, u';');
        const QStringView declaration = declarations.sliced(from, end - from).trimmed();
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0 && oneOf(declaration.first(colon).trimmed(), kKeptProperties)) {
            if (!out.isEmpty())
                out += u"; ";
            out += declaration;
        }
        from = end + 1;
    }
    return out;
}

// A style sheet with its comments left out and only the kept properties in its rules.
QString keptStyleSheet(QStringView css)
{
    QString out;
    qsizetype i = 0;
    while (i < css.size()) {
        if (css.sliced(i).startsWith(u"/*")) {
            const qsizetype end = css.indexOf(u"*/", i + 2);
            i = end < 0 ? css.size() : end + 2;
            continue;
        }
        if (css[i] != u'{') {
            out += css[i++];
            continue;
        }
        qsizetype end = i + 1;
        while (end < css.size() && css[end] != u'}' && css[end] != u'{' && !css.sliced(end).startsWith(u"/*"))
            ++end;
        out += u'{';
        out += keptDeclarations(css.sliced(i + 1, end - i - 1));
        if (end < css.size() && css[end] == u'}') {
            out += u'}';
            ++end;
        }
        i = end;
    }
    return out;
}

void appendNumber(QString &out, QStringView name, qsizetype number)
{
    out += name;
    out += u'=';
    out += QString::number(number);
}

void appendStyle(QString &out, const Attribute &style)
{
    const QChar mark = style.quote.isNull() ? QChar(u'"') : style.quote;
    out += style.name;
    out += u'=';
    out += mark;
    out += keptDeclarations(style.value);
    out += mark;
}

// The attribute as the view is given it: left out (a size or a spacing), bounded (a span or a
// border), holding only the kept properties (a style) or as written.
void appendKept(QString &out, QStringView tag, const Attribute &attribute)
{
    const QStringView name = attribute.name;
    if (oneOf(name, kSizeAttributes))
        return;
    out += u' ';
    if (oneOf(name, kSpanAttributes))
        appendNumber(out, name, boundedNumber(attribute.value, 1, kMostSpan, 1));
    else if (named(name, "border")) // one that sets no width draws the thinnest, as browsers draw it
        appendNumber(out, name, boundedNumber(attribute.value, 0, kMostBorder, 1));
    else if (named(name, "style"))
        appendStyle(out, attribute);
    else
        out += tag.sliced(attribute.from, attribute.to - attribute.from);
}

// A start tag with the attributes that set a size or a spacing left out, those of a table's grid
// bounded, and its style attribute holding only the kept properties.
QString keptStartTag(QStringView tag, qsizetype nameEnd)
{
    QString out = tag.first(nameEnd).toString();
    const qsizetype close = tag.endsWith(u'>') ? tag.size() - 1 : tag.size();
    AttributeReader attributes(tag, nameEnd, close);
    Attribute attribute;
    while (attributes.next(attribute))
        appendKept(out, tag, attribute);
    if (close > nameEnd && tag[close - 1] == u'/' && !out.endsWith(u'/'))
        out += u'/';
    out += tag.sliced(close);
    return out;
}

} // namespace

QString withoutLayoutStyle(QStringView html)
{
    QString out;
    out.reserve(html.size());
    Scanner scanner(html);
    qsizetype copied = 0;
    Token token;
    while (scanner.next(token)) {
        // Comments and declarations between tokens stay as they are.
        out += html.sliced(copied, token.from - copied);
        const QStringView source = html.sliced(token.from, token.to - token.from);
        if (token.kind == Token::Kind::Start) {
            const qsizetype nameEnd = token.text.data() - source.data() + token.text.size();
            out += keptStartTag(source, nameEnd);
            if (token.text.compare(QLatin1StringView("style"), Qt::CaseInsensitive) == 0)
                out += keptStyleSheet(token.raw);
            else
                out += token.raw;
        } else {
            out += source;
        }
        copied = token.to + token.raw.size();
    }
    out += html.sliced(copied);
    return out;
}

qsizetype breakPoint(QStringView run, qsizetype limit)
{
    const qsizetype from = std::min(limit, run.size() - 1);
    if (from < limit / 2)
        return limit;
    const QStringView half = run.sliced(limit / 2, from + 1 - limit / 2);
    const qsizetype lineEnd = half.lastIndexOf(QChar(kLineSeparator));
    if (lineEnd >= 0)
        return limit / 2 + lineEnd;
    for (qsizetype i = from; i >= limit / 2; --i) {
        if (givesWay(run[i]))
            return i;
    }
    return limit;
}

qsizetype lastWordEnd(QByteArrayView page, qsizetype lookBack)
{
    const qsizetype stop = std::max<qsizetype>(0, page.size() - lookBack);
    const QByteArrayView tail = page.sliced(stop);
    const qsizetype tagStart = tail.lastIndexOf('<');
    if (tagStart > tail.lastIndexOf('>'))
        return stop + tagStart; // a tag cut: none of it
    for (qsizetype i = page.size() - 1; i >= stop; --i) {
        const char c = page[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>')
            return i + 1;
    }
    return page.size();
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

QString withMarksBounded(QStringView text, qsizetype most)
{
    QString out;
    out.reserve(text.size());
    qsizetype marks = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        marks = QChar::isMark(c) ? marks + 1 : 0;
        if (marks <= most)
            out += text.sliced(i, length);
        i += length;
    }
    return out;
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
