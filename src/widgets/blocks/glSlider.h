#pragma once
// The level fader of the audio-level strips: a slider that keeps its range and value negated,
// so that on an upright slider the true value (ActualValue) grows upwards, as a fader does.
// A plain upright slider puts its minimum at the bottom, which for the negated range would be
// the control's maximum: the fader's appearance and keys are inverted so that the control's
// maximum stands at the top and Up raises the level. Only upright sliders are used; a
// horizontal one exposes the negated value unchanged.

#include <QSlider>

class glSlider : public QSlider {
    Q_OBJECT
public:
    explicit glSlider(QWidget *parent = nullptr);

    // Range of the true value: minimum := -highest, maximum := -lowest.
    void SetMinMax(int lowest, int highest);

    // The true value: -value() on an upright slider (narrower than high), value() otherwise.
    // The orientation is read from the size at every access.
    [[nodiscard]] qint64 ActualValue() const;
    void setActualValue(qint64 v);

    [[nodiscard]] bool isUpright() const { return width() < height(); }

    // Set by the embedding strip while a press of the user is being sent; never read here.
    bool userInput = false;

protected:
    // Draws the groove filled from the bottom up to the thumb, as a level is read, instead of
    // from the slider's (negated) minimum at the top.
    void paintEvent(QPaintEvent *event) override;
};
