#include "device/model/GLControl.h"

#include <QStringListModel>

#include "device/model/JsonRead.h"

namespace {

using GLJson::utf8;

// The low 8 and 16 bits of a number, as the record's fields keep them.
quint8 low8(std::int64_t v)
{
    return static_cast<quint8>(static_cast<std::uint64_t>(v) & 0xFFu);
}

qint16 low16(std::int64_t v)
{
    return static_cast<qint16>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

} // namespace

nlohmann::json GLControl::JSON() const
{
    nlohmann::json list = nlohmann::json::array();
    for (const QString &text : controlValueList)
        list.push_back(utf8(text));

    nlohmann::json form = nlohmann::json::object();
    form["decimalPlaces"] = controlDecimalPlaces;
    form["enabled"] = controlEnabled;
    form["modifiable"] = controlModifiable;
    form["name"] = utf8(controlName);
    form["number"] = controlNumber;
    form["pui"] = controlPUI;
    form["string"] = utf8(controlString);
    form["tui"] = controlTUI;
    form["type"] = controlType;
    form["unitName"] = utf8(controlUnitName);
    form["valueCurrent"] = controlValueCurrent;
    form["valueDefault"] = controlValueDefault;
    form["valueList"] = std::move(list);
    form["valueMax"] = controlValueMax;
    form["valueMin"] = controlValueMin;
    return form;
}

void GLControl::setJSON(const nlohmann::json &form)
{
    using namespace GLJson;
    // Each member goes straight into its field, so a failure leaves the earlier ones replaced.
    controlDecimalPlaces = low8(readInteger(form, "decimalPlaces"));
    controlEnabled = readBoolean(form, "enabled");
    controlModifiable = readBoolean(form, "modifiable");
    controlName = readText(form, "name");
    controlNumber = low8(readInteger(form, "number"));
    controlPUI = low8(readInteger(form, "pui"));
    controlTUI = low8(readInteger(form, "tui"));
    controlType = readInteger(form, "type");
    controlUnitName = readText(form, "unitName");
    if (simulated) {
        // A real unit's values come from polling; only a simulated unit takes them from here.
        controlValueCurrent = low16(readInteger(form, "valueCurrent"));
        controlString = readText(form, "string");
    }
    controlValueDefault = low16(readInteger(form, "valueDefault"));

    // An array, or an object whose values are taken in the library's member order; a number,
    // a text, a Boolean or null fails here, before the list is touched.
    const nlohmann::json &list = member(form, "valueList");
    if (!list.is_array() && !list.is_object())
        throw nlohmann::json::type_error::create(302, "\"valueList\" is no array", &list);
    // Convert first, so a failing element cannot leave the list half replaced.
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(list.size()));
    for (const nlohmann::json &element : list)
        texts.append(toText(element));
    controlValueList = std::move(texts);
    controlValueListCount = low8(static_cast<std::int64_t>(controlValueList.size()));

    controlValueMax = low16(readInteger(form, "valueMax"));
    controlValueMin = low16(readInteger(form, "valueMin"));
}

std::shared_ptr<QStringListModel> GLControl::valueRows() const
{
    QStringList rows;
    rows.reserve(controlValueListCount);
    for (int i = 0; i < int(controlValueListCount); ++i)
        rows.append(controlValueList.value(i));
    if (!mValueRows || mValueRows->stringList() != rows)
        mValueRows = std::make_shared<QStringListModel>(rows);
    return mValueRows;
}

void UpdateControlInstances(const GLControl &control)
{
    // A copy: a redraw may lead to the list being changed (a panel rebuilt) while we walk it.
    const QList<GLControlContainerRef> instances = control.controlInstances;
    for (const GLControlContainerRef &widget : instances) {
        if (GLControlView *view = widget.get())
            view->UpdateDisplay();
    }
}
