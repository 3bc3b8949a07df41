#include "device/files/SimTextForm.h"

#include "core/VorloCore.h"
#include "device/files/DeviceFileText.h"
#include "device/model/GLMenu.h"

#include <utility>

namespace SimTextForm {

namespace {

// A decimal number at the start of the line, after blanks and tabs: an optional sign, then a
// digit or a point and a digit.
bool startsWithNumber(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    if (i < line.size() && (line[i] == QLatin1Char('-') || line[i] == QLatin1Char('+')))
        ++i;
    if (i < line.size() && line[i] == QLatin1Char('.'))
        ++i;
    return i < line.size() && line[i].isDigit() && line[i].unicode() < 0x80;
}

// Control characters other than tab and the line ends, and the replacement character of a
// failed decode, mark bytes that are not text.
bool looksLikeText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r')
            continue;
        if ((u < 0x20 && u != u'\t') || (u >= 0x7F && u < 0xA0) || u == 0xFFFD)
            return false;
    }
    return true;
}

constexpr int kHeaderLines = 8;

// The file's lines one at a time, from the decoded text (no list of them is ever made).
class LineReader {
public:
    explicit LineReader(QByteArray bytes)
        : mLines(DeviceFileText::decode(bytes)), mNext(mLines.begin()), mEnd(mLines.end())
    {
    }
    bool atEnd() const { return mNext == mEnd; }
    const QString &wholeText() const { return mLines.text(); }
    // The next line, when present, holds a number (a count the layout needs). A missing line is
    // the file ending early, which the reader tolerates.
    bool nextIsNumberOrEnd() const { return atEnd() || startsWithNumber(mNext.view()); }
    // Whether at least count lines are left.
    bool hasLines(int count) const
    {
        auto at = mNext;
        for (int i = 0; i < count; ++i, ++at)
            if (at == mEnd)
                return false;
        return true;
    }
    QString text()
    {
        if (atEnd())
            return {};
        QString line = *mNext;
        ++mNext;
        return line;
    }
    // The next line as a flag, read in place as number() is.
    bool flag()
    {
        if (atEnd())
            return VorloCore::StringToBoolean(QString());
        const QStringView line = mNext.view();
        ++mNext;
        return VorloCore::StringToBoolean(QString::fromRawData(line.data(), line.size()));
    }
    // Read in place: a file of hundreds of thousands of blocks makes no string for its numbers.
    std::int64_t number()
    {
        if (atEnd())
            return 0;
        const std::int64_t value = DeviceFileText::leadingInteger(mNext.view());
        ++mNext;
        return value;
    }
    void skip()
    {
        if (!atEnd())
            ++mNext;
    }

private:
    DeviceFileText::Lines mLines;
    DeviceFileText::Lines::const_iterator mNext;
    DeviceFileText::Lines::const_iterator mEnd;
};

// Lists a block's number in its menu, up to what a unit lists in one menu; counts the rest.
void listBlock(Unit &unit, Menu &menu, int number)
{
    if (menu.controlNumbers.size() < GLMenu::kMaxEntries)
        menu.controlNumbers.append(number);
    else
        ++unit.entriesLeftOut;
}

void notACount(Unit &unit, const QString &what)
{
    unit.notTextForm = QStringLiteral("not a simulated-unit file (no number for ") + what + QLatin1Char(')');
}

// What a read step leaves the parse to do: go on, or stop with what it has read, the unit's
// error or notTextForm saying why.
enum class Step { Next, Stop };

Step readTextHeader(LineReader &in, Unit &unit)
{
    if (!looksLikeText(in.wholeText())) {
        unit.notTextForm = QStringLiteral("not a text file");
        return Step::Stop;
    }
    if (!in.hasLines(kHeaderLines)) {
        unit.notTextForm = QStringLiteral("not a simulated-unit file (no eight-line header)");
        return Step::Stop;
    }
    in.skip();
    unit.modelNumber = in.text();
    unit.modelName = in.text();
    unit.name = in.text();
    unit.swVersion = in.text();
    in.skip();
    in.skip();
    if (!in.nextIsNumberOrEnd()) {
        notACount(unit, QStringLiteral("the menu count"));
        return Step::Stop;
    }
    unit.menuCount = DeviceFileText::toUInt8(in.number());
    return Step::Next;
}

// The rest of a control block after its number: stops only at a value-list count that is none.
Step readControl(LineReader &in, Unit &unit, int number)
{
    using DeviceFileText::toInt16;
    using DeviceFileText::toUInt8;
    Control &c = unit.controls[static_cast<std::size_t>(number)].emplace();
    c.number = number;
    c.enabled = !in.flag(); // "1" or " 1" disables
    in.skip();
    c.name = in.text();
    c.unitName = in.text();
    c.valueMin = toInt16(in.number());
    c.valueMax = toInt16(in.number());
    c.valueDefault = toInt16(in.number());
    c.pui = toUInt8(in.number());
    c.decimalPlaces = toUInt8(in.number());
    if (!in.nextIsNumberOrEnd()) {
        notACount(unit, QStringLiteral("the value-list count of control ") + QString::number(c.number));
        return Step::Stop;
    }
    c.valueListCount = toUInt8(in.number());
    for (int i = 0; i < c.valueListCount; ++i)
        c.valueList.append(in.text());
    in.skip();
    c.valueCurrent = toInt16(in.number());
    c.string = in.text();
    return Step::Next;
}

// One block of menu k, from its control number on.
Step readBlock(LineReader &in, Unit &unit, Menu &menu, int k)
{
    if (!in.nextIsNumberOrEnd()) {
        notACount(unit, QStringLiteral("a control number in menu ") + QString::number(k));
        return Step::Stop;
    }
    const std::int64_t number = in.number();
    if (number < 0 || number > 255) {
        unit.error = QStringLiteral("control number ") + QString::number(number) +
                     QStringLiteral(" outside 0 to 255 in menu ") + QString::number(k);
        return Step::Stop;
    }
    listBlock(unit, menu, static_cast<int>(number));
    return readControl(in, unit, static_cast<int>(number));
}

// Menu k: its name, its entry count and its blocks. The file ending among the blocks marks the
// unit truncated and leaves the parse to go on (the menus after it read as empty).
Step readMenu(LineReader &in, Unit &unit, int k)
{
    Menu &menu = unit.menus.emplace_back();
    menu.name = in.text();
    if (!in.nextIsNumberOrEnd()) {
        notACount(unit, QStringLiteral("the entry count of menu ") + QString::number(k));
        return Step::Stop;
    }
    const std::int64_t entries = in.number();
    for (std::int64_t e = 0; e < entries; ++e) {
        // A hostile count must not spin through empty blocks long after the file ended.
        if (in.atEnd()) {
            unit.truncated = true;
            return Step::Next;
        }
        if (readBlock(in, unit, menu, k) == Step::Stop)
            return Step::Stop;
    }
    return Step::Next;
}

} // namespace

bool isJsonForm(const QByteArray &bytes)
{
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return bytes.size() > start && bytes.at(start) == '{';
}

Unit parse(QByteArray bytes)
{
    LineReader in(std::move(bytes));
    Unit unit;
    if (readTextHeader(in, unit) == Step::Stop)
        return unit;
    unit.menus.reserve(unit.menuCount);
    for (int k = 0; k < unit.menuCount; ++k)
        if (readMenu(in, unit, k) == Step::Stop)
            return unit;
    return unit;
}

} // namespace SimTextForm
