#pragma once
// Glintar Control's settings window: a General page (device-list order, simulated units at
// start-up, clearing the menu cache) and a Selection page (Framewick's output screen and frame
// colour). Every change is stored at once; there is no OK or Cancel. One window serves the whole
// run: a close while the program runs only hides it.

#include "app/CompanionLinkHost.h"
#include "app/DisplaySelectorView.h"
#include "app/PreferenceWindowView.h"
#include "windows/HidingWindow.h"
#include "windows/WindowsEnvironment.h"

#include <QColor>
#include <QPointer>
#include <functional>
#include <memory>

class PictureButton;
class PreferenceToolbar;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

class PreferenceWindow : public HidingWindow, public PreferenceWindowView {
    Q_OBJECT
public:
    // Reaches out through environment (the preferences toolbar's icons are in its resourcesFolder).
    explicit PreferenceWindow(WindowsEnvironment environment, QWidget *parent = nullptr);
    ~PreferenceWindow() override;

    // Shows page 0 for "GeneralPrefsTB" or page 1 for "ScreenSelectionPrefsTB" (any case), with
    // exactly that toolbar button pressed.
    void ShowPrefSection(const QString &section);
    void ShowPrefSection(int index) override;

    void SimOnOpen_Action();
    void GLListSortSelect_Change();
    void ClearMenuCache_Action();
    void ChangeColorButton_Action();
    void ColorPicker1_ColorSelected(const QColor &color);
    void DisplaySelectionUpdateTimer_Action();
    void Event_Activate() override;
    bool Event_CancelClose(bool appQuitting) override;

    // The swatch's colour (ColorIndicator's fill).
    [[nodiscard]] QColor colorIndicatorFill() const;

    PreferenceToolbar *myPreferenceToolbar = nullptr;
    QStackedWidget *PrefPagePanel = nullptr;
    QComboBox *GLListSortSelect = nullptr;
    QCheckBox *SimOnOpen = nullptr;
    QLabel *ClearMenuCacheLabel = nullptr;
    QPushButton *ClearMenuCache = nullptr;
    QLabel *SelectionScreenLabel = nullptr;
    DisplaySelectorView *myDisplaySelectorControl = nullptr;
    PictureButton *ChangeColorButton = nullptr;
    QWidget *ColorIndicator = nullptr;
    QTimer *DisplaySelectionUpdateTimer = nullptr;
    QPointer<QColorDialog> ColorPicker1;

private:
    WindowsEnvironment mEnv;
};
