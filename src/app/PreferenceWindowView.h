#pragma once
// The preferences window as App and the companion link reach it (App.prefWin).

class PreferenceWindowView {
public:
    virtual ~PreferenceWindowView() = default;
    // Shows page index (0 General, 1 Selection) with exactly its toolbar button pressed.
    virtual void ShowPrefSection(int index) = 0;
};
