#pragma once
// The eleven lamp colours the units code as 0 to 10, shared by the colour lamp and the do-it
// lamp. A code outside the table has no colour: the lamp then keeps the colour it shows.

#include <QColor>
#include <optional>

namespace LampColors {

// The colour of code 0 to 10; nullopt for any other code.
[[nodiscard]] std::optional<QColor> forCode(qint64 code);

} // namespace LampColors
