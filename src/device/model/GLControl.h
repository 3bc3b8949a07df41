#pragma once
// The record of one numbered control of a unit: its definition as the unit reports it, its
// latest value or text, its display state, and the widgets that show it. Plain data; the
// protocol parser and the description reader fill it, the widgets read it.

#include "device/model/GLControlView.h"
#include "device/model/ViewRef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>

class GLControl;
class QStringListModel;

// A unit's controls are shared between its table (Glintar.GLControls()) and the menus that list
// them; the table is the owner in spirit, the menus' references only keep a record alive as
// long as the menu itself lives.
using GLControlPtr = std::shared_ptr<GLControl>;
// Glintar.GLControls(): 256 entries indexed by control number; nullptr where the unit defines no
// such control.
inline constexpr int kGLControlCount = 256;
using GLControlTable = std::array<GLControlPtr, kGLControlCount>;

// A widget showing a control; empty once the widget has been deleted.
using GLControlContainerRef = ViewRef<GLControlView>;

class GLControl {
public:
    // Decimal places d: widgets show raw / (10 x d) when d > 0.
    quint8 controlDecimalPlaces = 0;
    // Display state the unit reports with a value: 0 shown and enabled, 1 shown but disabled,
    // 2 hidden.
    qint64 controlDisplay = 0;
    // Enabled flag the unit reports with a value; widgets enable their inner controls by it.
    bool controlEnabled = false;
    // The widgets that show this control, in the order the panel builder registered them.
    // References only: the widgets belong to their menu pages. A control of presentation code
    // 12 lists the first widget of the control numbered one below it.
    QList<GLControlContainerRef> controlInstances;
    // False for the display-only presentation codes 1 and 17.
    bool controlModifiable = false;
    QString controlName;
    // Equal to the record's index in Glintar.GLControls().
    quint8 controlNumber = 0;
    // Presentation code: selects the widget class.
    quint8 controlPUI = 0;
    // Latest text of a text control (controlType 1).
    QString controlString;
    // A second one-byte code of the description, only carried through the JSON form.
    quint8 controlTUI = 0;
    // 0 numeric, 1 text (presentation codes 10 and 19).
    qint64 controlType = 0;
    QString controlUnitName;
    qint16 controlValueCurrent = 0;
    qint16 controlValueDefault = 0;
    // One text per value of a list control; index = value.
    QStringList controlValueList;
    // Number of value texts announced; after a JSON read the number read (low 8 bits).
    quint8 controlValueListCount = 0;
    qint16 controlValueMax = 0;
    qint16 controlValueMin = 0;
    // True until the unit's first value or text for the control has been stored.
    bool dirty = true;
    // The record belongs to a simulated unit: assigning the JSON form then also takes the
    // current value and text.
    bool simulated = false;

    // The JSON form of the record (a new object with the members "decimalPlaces", "enabled",
    // "modifiable", "name", "number", "pui", "string", "tui", "type", "unitName",
    // "valueCurrent", "valueDefault", "valueList", "valueMax", "valueMin").
    [[nodiscard]] nlohmann::json JSON() const;

    // Fills the record from its JSON form, member by member in a fixed order, cutting numbers
    // to the field's width. The current value and text are taken only when `simulated` is set.
    // Throws (a std::exception; nlohmann::json::exception for a missing member or a member of
    // the wrong kind) at the first member that cannot be read: the fields read before it keep
    // their new values, the rest keep their old ones. Never touches dirty, controlDisplay,
    // controlInstances or simulated. "valueList" may be an array or an object (its values are
    // taken); anything else fails before the list is touched.
    void setJSON(const nlohmann::json &form);

    // The value texts as one list model that every pull-down showing the control shares, so
    // that a control shown on many pages holds its texts once: controlValueListCount rows,
    // empty past the end of controlValueList. Made on first use and again once the texts differ.
    [[nodiscard]] std::shared_ptr<QStringListModel> valueRows() const;

private:
    mutable std::shared_ptr<QStringListModel> mValueRows;
};

// Asks every live widget registered with the control to redraw (GLControlView::UpdateDisplay),
// in registration order. Widgets that have been deleted are skipped. Called by the protocol
// parser after it has stored a value or text for the control.
void UpdateControlInstances(const GLControl &control);
