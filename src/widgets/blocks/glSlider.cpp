#include "widgets/blocks/glSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>
#include <climits>

namespace {
int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}
} // namespace

glSlider::glSlider(QWidget *parent) : QSlider(Qt::Vertical, parent)
{
    // Negated storage: -maximum is the slider's minimum, which must be drawn at the top.
    setInvertedAppearance(true);
    setInvertedControls(true);
}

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

void glSlider::paintEvent(QPaintEvent *event)
{
    if (!isUpright()) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The groove alone, mirrored: the same thumb place seen from the other end, so that a style
    // that fills the groove from the minimum fills it from the bottom.
    QStyleOptionSlider groove = opt;
    groove.subControls = QStyle::SC_SliderGroove;
    groove.activeSubControls = QStyle::SC_None;
    groove.upsideDown = !opt.upsideDown;
    groove.sliderPosition = opt.minimum + opt.maximum - opt.sliderPosition;
    groove.sliderValue = opt.minimum + opt.maximum - opt.sliderValue;
    style()->drawComplexControl(QStyle::CC_Slider, &groove, &p, this);
    opt.subControls = QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        opt.subControls |= QStyle::SC_SliderTickmarks;
    if (isSliderDown()) {
        opt.activeSubControls = QStyle::SC_SliderHandle;
        opt.state |= QStyle::State_Sunken;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}
