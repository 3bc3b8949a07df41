#pragma once
// A display selector that only counts its redraws, and the recording companion link that makes
// it (for the windows that hold one).

#include "app/DisplaySelectorView.h"
#include "support/RecordingCompanionLink.h"

#include <QWidget>

namespace GlintarTest {

class CountingDisplaySelector final : public QWidget, public DisplaySelectorView {
public:
    explicit CountingDisplaySelector(QWidget *parent) : QWidget(parent) {}
    int updates = 0;
    QWidget *widget() override { return this; }
    void Update() override { ++updates; }
};

class SelectorCompanionLink final : public RecordingCompanionLink {
public:
    CountingDisplaySelector *selector = nullptr; // the last one made
    DisplaySelectorView *makeDisplaySelector(QWidget *parent) override
    {
        selector = new CountingDisplaySelector(parent);
        return selector;
    }
};

} // namespace GlintarTest
