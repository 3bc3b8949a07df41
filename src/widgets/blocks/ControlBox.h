#pragma once
// The captioned frame every control widget draws its parts in.

#include <QSize>
#include <QString>

class QGroupBox;
class QWidget;

namespace ValueWidgets {

// A "ControlBox" group box at the parent's origin, captioned with title, in a 10-point font.
// Most widgets are 164 x 70; the others pass their own size.
QGroupBox *makeControlBox(QWidget *parent, const QString &title = QString(), QSize size = QSize(164, 70));

} // namespace ValueWidgets
