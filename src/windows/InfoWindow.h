#pragma once
// A unit's information window: its identity, versions, USB product id, whether this program can
// update it, and its USB enhancement module. Refilled from the unit each time it becomes the
// active window; a close while the program runs only hides it.

#include "windows/HidingWindow.h"

#include <memory>

class Glintar;
class QGroupBox;
class QLabel;
class QLineEdit;

class InfoWindow : public HidingWindow {
    Q_OBJECT
public:
    explicit InfoWindow(std::function<bool()> isQuitting, QWidget *parent = nullptr);

    // The unit shown (not owned: the unit owns the window). Set once, before the first showing.
    void setOwner(const std::shared_ptr<Glintar> &unit) { mOwner = unit; }
    [[nodiscard]] std::shared_ptr<Glintar> Owner() const { return mOwner.lock(); }

    void Event_Activate() override;

    QLineEdit *NameField = nullptr;
    QLineEdit *ModelField = nullptr;
    QLineEdit *DescriptionField = nullptr;
    QLineEdit *SerialNumberField = nullptr;
    QLineEdit *HWVersionField = nullptr;
    QLineEdit *SWVersionField = nullptr;
    QLabel *SoftwareUpdateNoteStatic = nullptr;
    QLineEdit *USBPIDField = nullptr;
    QGroupBox *remInfoBox = nullptr;
    QLineEdit *remHWVersionField = nullptr;
    QLineEdit *remSWVersionField = nullptr;
    QLineEdit *remSerialNumberField = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::weak_ptr<Glintar> mOwner;
};
