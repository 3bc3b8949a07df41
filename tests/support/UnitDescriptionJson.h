#pragma once
// Converts between an emulated unit's description and the device description JSON of the menu
// cache and the simulated-unit files ("format" 1, "menu" with "name"/"controlNumber", "control"
// with one object or null per control number). Lets a test serve a simulated-unit file from an
// emulated unit, or write the cache file that an emulated unit will hit.

#include "support/UnitEmulator.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace GlintarTest {

// The description of a unit from device description JSON. Identity texts that the JSON lacks
// keep the defaults of UnitDescription; "valueCurrent" and "string" are taken when present.
// std::nullopt (with `error` set) for text that is not such a description.
[[nodiscard]] std::optional<UnitDescription> descriptionFromJson(const QByteArray &json,
                                                                 QString *error = nullptr);

// The device description JSON of a unit, as the program writes it to its menu cache: 256
// "control" entries, null where the unit has no control, every control with its fifteen keys.
[[nodiscard]] QByteArray descriptionToJson(const UnitDescription &description);

} // namespace GlintarTest
