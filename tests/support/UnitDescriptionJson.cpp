/*
 * Translates in both directions between a UnitDescription and its JSON text, where the position in
 * the "menu" and "control" arrays is the menu or control number. Reading is strict about the outer
 * shape (an object, format 1, a menu array) and lenient inside it, where a missing or wrongly
 * typed value falls back to a default. Writing derives some keys from the control's kind or fixes
 * them, and reading ignores those again.
 */
#include "support/UnitDescriptionJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace GlintarTest {

namespace {

// A number, null or missing key gives the fallback, but an empty string counts as present and
// replaces it.
QByteArray textOf(const QJsonObject &o, const char *key, const QByteArray &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toUtf8() : fallback;
}

int intOf(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt() : fallback;
}

// Decides the "type" key when writing: 1 for these two kinds, 0 for the others.
bool isTextControl(int pui)
{
    return pui == 10 || pui == 19;
}

} // namespace

std::optional<UnitDescription> descriptionFromJson(const QByteArray &json, QString *error)
{
    // Lets each check report and leave in one statement; the caller may pass no error string.
    auto fail = [error](const QString &text) -> std::optional<UnitDescription> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Text that does not parse gives a null document, so this one test catches bad syntax as well
    // as a top-level array.
    if (!doc.isObject())
        return fail(QStringLiteral("not a JSON object: ") + parseError.errorString());
    const QJsonObject root = doc.object();
    // A missing or non-numeric format reads as -1 and is refused like a wrong number.
    if (root.value(QLatin1String("format")).toInt(-1) != 1)
        return fail(QStringLiteral("missing or unsupported \"format\""));
    if (!root.value(QLatin1String("menu")).isArray())
        return fail(QStringLiteral("\"menu\" is not an array"));

    // Starts from the defaults, and each identity text is passed as its own fallback, so a missing
    // key leaves it unchanged.
    UnitDescription d;
    d.modelNumber = textOf(root, "modelNumber", d.modelNumber);
    d.modelName = textOf(root, "modelName", d.modelName);
    d.name = textOf(root, "name", d.name);
    d.swVersion = textOf(root, "swVersion", d.swVersion);
    d.hwVersion = textOf(root, "hwVersion", d.hwVersion);
    d.serial = textOf(root, "serialNumber", d.serial);

    const QJsonArray menus = root.value(QLatin1String("menu")).toArray();
    for (qsizetype j = 0; j < menus.size(); ++j) {
        const QJsonObject m = menus[j].toObject();
        EmulatedMenu menu;
        menu.number = static_cast<int>(j);
        menu.name = textOf(m, "name", {});
        // Control numbers travel as one byte, so 257 would become 1.
        for (const QJsonValue &entry : m.value(QLatin1String("controlNumber")).toArray())
            menu.entries.append(entry.toInt() & 0xFF);
        d.menus.push_back(menu);
    }
    const QJsonArray controls = root.value(QLatin1String("control")).toArray();
    // Slots 0 to 200 are read and later ones ignored. The writer puts out 256 slots, so controls
    // above 200 do not come back from a round trip.
    for (qsizetype i = 0; i < controls.size() && i <= 200; ++i) {
        // An empty slot still advances the index, which keeps later controls on their own numbers:
        // in [null, {...}] the object is control 1.
        if (!controls[i].isObject())
            continue;
        const QJsonObject c = controls[i].toObject();
        EmulatedControl control;
        control.number = static_cast<int>(i);
        control.name = textOf(c, "name", {});
        control.minimum = intOf(c, "valueMin", 0);
        control.maximum = intOf(c, "valueMax", 0);
        control.defaultValue = intOf(c, "valueDefault", 0);
        control.pui = intOf(c, "pui", 0) & 0xFF;
        control.decimalPlaces = intOf(c, "decimalPlaces", 0) & 0xFF;
        control.unitName = textOf(c, "unitName", {});
        // Needs defaultValue to be filled already: without "valueCurrent" the control starts at
        // its default.
        control.value = intOf(c, "valueCurrent", control.defaultValue);
        control.text = textOf(c, "string", {});
        for (const QJsonValue &item : c.value(QLatin1String("valueList")).toArray())
            control.valueList.append(item.toString().toUtf8());
        d.controls.push_back(control);
    }
    return d;
}

QByteArray descriptionToJson(const UnitDescription &d)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), 1);
    root.insert(QStringLiteral("modelNumber"), QString::fromUtf8(d.modelNumber));
    root.insert(QStringLiteral("modelName"), QString::fromUtf8(d.modelName));
    root.insert(QStringLiteral("name"), QString::fromUtf8(d.name));
    root.insert(QStringLiteral("swVersion"), QString::fromUtf8(d.swVersion));
    root.insert(QStringLiteral("hwVersion"), QString::fromUtf8(d.hwVersion));
    root.insert(QStringLiteral("serialNumber"), QString::fromUtf8(d.serial));
    QJsonArray menus;
    for (const EmulatedMenu &m : d.menus) {
        QJsonArray entries;
        for (int e : m.entries)
            entries.append(e);
        menus.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(m.name)},
                                 {QStringLiteral("controlNumber"), entries}});
    }
    root.insert(QStringLiteral("menu"), menus);
    QJsonArray controls;
    // Goes by slot and not through the list, so the order of d.controls does not matter. A control
    // numbered outside 0 to 255 is left out.
    for (int slot = 0; slot < 256; ++slot) {
        const EmulatedControl *c = d.control(slot);
        if (!c) {
            controls.append(QJsonValue::Null);
            continue;
        }
        QJsonArray list;
        for (const QByteArray &item : c->valueList)
            list.append(QString::fromUtf8(item));
        QJsonObject o;
        o.insert(QStringLiteral("decimalPlaces"), c->decimalPlaces);
        // This key and "tui" are constants. Together with "modifiable", "number" and "type" they
        // are not read back by descriptionFromJson.
        o.insert(QStringLiteral("enabled"), true);
        o.insert(QStringLiteral("modifiable"), c->pui != 1 && c->pui != 17);
        o.insert(QStringLiteral("name"), QString::fromUtf8(c->name));
        o.insert(QStringLiteral("number"), c->number);
        o.insert(QStringLiteral("pui"), c->pui);
        o.insert(QStringLiteral("string"), QString::fromUtf8(c->text));
        o.insert(QStringLiteral("tui"), 0);
        o.insert(QStringLiteral("type"), isTextControl(c->pui) ? 1 : 0);
        o.insert(QStringLiteral("unitName"), QString::fromUtf8(c->unitName));
        o.insert(QStringLiteral("valueCurrent"), c->value);
        o.insert(QStringLiteral("valueDefault"), c->defaultValue);
        o.insert(QStringLiteral("valueList"), list);
        o.insert(QStringLiteral("valueMax"), c->maximum);
        o.insert(QStringLiteral("valueMin"), c->minimum);
        controls.append(o);
    }
    root.insert(QStringLiteral("control"), controls);
    return QJsonDocument(root).toJson();
}

} // namespace GlintarTest
