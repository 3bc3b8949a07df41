#include "device/files/SimTextForm.h"

#include "core/VorloCore.h"
#include "device/files/DeviceFileText.h"

namespace SimTextForm {

namespace {

class LineReader {
public:
    explicit LineReader(const QByteArray &bytes)
        : lines_(DeviceFileText::splitLines(DeviceFileText::decode(bytes)))
    {
    }
    bool atEnd() const { return next_ >= lines_.size(); }
    QString text() { return atEnd() ? QString() : lines_.at(next_++); }
    std::int64_t number() { return DeviceFileText::leadingInteger(text()); }
    void skip() { ++next_; }

private:
    QStringList lines_;
    qsizetype next_ = 0;
};

} // namespace

bool isJsonForm(const QByteArray &bytes)
{
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return bytes.size() > start && bytes.at(start) == '{';
}

Unit parse(const QByteArray &bytes)
{
    using DeviceFileText::toInt16;
    using DeviceFileText::toUInt8;
    LineReader in(bytes);
    Unit unit;
    in.skip();
    unit.modelNumber = in.text();
    unit.modelName = in.text();
    unit.name = in.text();
    unit.swVersion = in.text();
    in.skip();
    in.skip();
    unit.menuCount = toUInt8(in.number());
    unit.menus.reserve(unit.menuCount);
    for (int k = 0; k < unit.menuCount; ++k) {
        Menu &menu = unit.menus.emplace_back();
        menu.name = in.text();
        const std::int64_t entries = in.number();
        for (std::int64_t e = 0; e < entries; ++e) {
            // A hostile count must not spin through empty blocks long after the file ended.
            if (in.atEnd()) {
                unit.truncated = true;
                break;
            }
            const std::int64_t number = in.number();
            if (number < 0 || number > 255) {
                unit.error = QStringLiteral("control number ") + QString::number(number) +
                             QStringLiteral(" outside 0 to 255 in menu ") + QString::number(k);
                return unit;
            }
            Control &c = menu.controls.emplace_back();
            c.number = static_cast<int>(number);
            c.enabled = !VorloCore::StringToBoolean(in.text()); // "1" or " 1" disables
            in.skip();
            c.name = in.text();
            c.unitName = in.text();
            c.valueMin = toInt16(in.number());
            c.valueMax = toInt16(in.number());
            c.valueDefault = toInt16(in.number());
            c.pui = toUInt8(in.number());
            c.decimalPlaces = toUInt8(in.number());
            c.valueListCount = toUInt8(in.number());
            for (int i = 0; i < c.valueListCount; ++i)
                c.valueList.append(in.text());
            in.skip();
            c.valueCurrent = toInt16(in.number());
            c.string = in.text();
        }
    }
    return unit;
}

} // namespace SimTextForm
