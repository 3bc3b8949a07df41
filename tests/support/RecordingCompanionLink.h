#pragma once
// A companion link that records what App and the windows ask of it and answers from fields the
// test sets: status, frame colour, active screen. Qt Core only, for tests without a display;
// SelectorCompanionLink (CountingDisplaySelector.h) adds a display selector that counts updates.

#include "app/CompanionLinkHost.h"

#include <QStringList>

namespace GlintarTest {

class RecordingCompanionLink : public CompanionLinkHost {
public:
    int currentStatus = 3;
    int statusAfterShow = 2; // 3: the start fails at once
    quint32 color = 0x3F3F3F;
    int screen = 0;
    int settingsSent = 0;
    QStringList calls;

    int status() const override { return currentStatus; }
    void Init(AppPreferences &) override { calls << QStringLiteral("Init"); }
    void Show(const std::shared_ptr<Glintar> &) override
    {
        calls << QStringLiteral("Show");
        currentStatus = statusAfterShow;
    }
    void Hide() override { calls << QStringLiteral("Hide"); }
    void QuitFramewick() override { calls << QStringLiteral("QuitFramewick"); }
    quint32 frameColor() const override { return color; }
    void setFrameColor(quint32 rgb) override { color = rgb & 0xFFFFFFu; }
    int activeScreen() const override { return screen; }
    void SendSettings() override
    {
        ++settingsSent;
        calls << QStringLiteral("SendSettings");
    }
    // No display selector without a display.
    DisplaySelectorView *makeDisplaySelector(QWidget *) override { return nullptr; }
};

} // namespace GlintarTest
