#include "widgets/blocks/glSlider.h"

#include <algorithm>
#include <climits>

namespace {
int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}
} // namespace

glSlider::glSlider(QWidget *parent) : QSlider(Qt::Vertical, parent) {}

void glSlider::SetMinMax(int lowest, int highest)
{
    setMinimum(clampToInt(-qint64(highest)));
    setMaximum(clampToInt(-qint64(lowest)));
}

qint64 glSlider::ActualValue() const
{
    // Faders are upright; a horizontal one keeps the plain (negated) value.
    Q_ASSERT_X(isUpright(), "glSlider::ActualValue", "the fader is meant to be upright");
    return isUpright() ? -qint64(value()) : qint64(value());
}

void glSlider::setActualValue(qint64 v)
{
    Q_ASSERT_X(isUpright(), "glSlider::setActualValue", "the fader is meant to be upright");
    setValue(clampToInt(isUpright() ? -v : v));
}
