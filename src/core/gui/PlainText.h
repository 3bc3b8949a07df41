#pragma once
// Every text that comes from a unit, a file or the network is shown as plain text: never as rich
// text (markup would render, an <img> would load a local file) and never with "&" read as an
// access-key marker. Captions (group-box titles, buttons, menu items, check boxes) double the
// "&"; labels are switched to plain text.

#include <QString>

class QLabel;

namespace PlainText {

// The text as a caption shows it literally: "&" doubled, tabs and line breaks made blanks.
[[nodiscard]] QString caption(const QString &text);

// Sets an outside text on a label: plain-text format, the text unchanged.
void setLabel(QLabel *label, const QString &text);

} // namespace PlainText
