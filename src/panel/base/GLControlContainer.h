#pragma once
// The base of every widget that shows a control on a unit's panel. It ties the widget to its
// unit and to the number of the control it shows, carries the flag that protects an edit in
// progress, and gives the one redraw operation the rest of the system calls on any widget.
//
// The panel builder creates a widget with its default constructor, then sets owner and
// controlNumber before placing it; neither is set while the constructor runs.

#include "device/model/GLControl.h"
#include "device/model/GLControlView.h"

#include <QWidget>
#include <memory>

class Glintar;

class GLControlContainer : public QWidget, public GLControlView {
    Q_OBJECT

public:
    explicit GLControlContainer(QWidget *parent = nullptr);
    ~GLControlContainer() override;

    // Number of the control shown: the entry of the unit's GLControls the widget draws from.
    qint64 controlNumber = 0;
    // Non-owning reference to the widget's unit. Empty before the builder sets it and once the
    // unit object is gone, so a widget outliving its unit finds no unit rather than a dangling one.
    std::weak_ptr<Glintar> mowner;
    // The record shown, where a widget keeps it (the slider fills it when it opens); the base
    // and the builder leave it empty.
    GLControlPtr myControl;
    // True while the user is working the widget; UpdateDisplay then leaves the shown value alone
    // so a value arriving meanwhile does not overwrite the edit.
    bool userInput = false;
    // Kept for widget classes that remember the raw value they show; the base never reads it.
    qint16 displayValue = 0;

    [[nodiscard]] std::shared_ptr<Glintar> owner() const { return mowner.lock(); }
    void setOwner(std::weak_ptr<Glintar> unit) { mowner = std::move(unit); }

    // The record of the control shown: the owner's GLControls entry at controlNumber; nullptr
    // when the unit is gone, the number is outside 0-255 or the unit defines no such control.
    [[nodiscard]] GLControlPtr control() const;

    // Redraws the widget from its record; the base draws nothing and changes nothing.
    void UpdateDisplay() override;

    // Raised by the panel builder right after it has placed the widget on its menu page, with
    // owner and controlNumber already set: the moment a widget looks up its record (the slider
    // keeps it in myControl). Empty in the base.
    virtual void Event_Open();

    // A reference to this widget for GLMenu::controlContainers and GLControl::controlInstances.
    [[nodiscard]] GLControlContainerRef ref() { return GLControlContainerRef(this); }
};
