#pragma once
// The action pad: a 164 x 151 direction pad for one control. Four arrows act while held: a
// press starts a repeat that queues [1A][n][code][count][08] after 500 ms and then every
// 100 ms (count 1 to 15), and the release queues the code with count 0. Four limit buttons
// queue their code once on release, and "Default" queues code 20. The pad shows no value.
//
// A release drops only this pad's own repeats still waiting in the unit's queue, so other
// widgets' changes survive it. A press that ends without a release (the pad disabled or
// hidden, a lost grab, the panel closing) runs the release all the same, so a repeat never
// runs on unattended.

#include "panel/base/GLControlContainer.h"
#include "widgets/blocks/BlockEnvironment.h"

#include <QHash>
#include <memory>

class QGroupBox;
class PictureButton;

namespace Blocks {
class BlockTimer;
}

class ControlAction2D : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 151;

    // Button codes, which are the buttons' indexes in their sets.
    static constexpr int kRight = 1;
    static constexpr int kLeft = 2;
    static constexpr int kDown = 4;
    static constexpr int kUp = 8;
    static constexpr int kLimitRight = 16;
    static constexpr int kLimitLeft = 17;
    static constexpr int kLimitDown = 18;
    static constexpr int kLimitUp = 19;
    static constexpr int kDefault = 20;
    // The repeat: first tick after the press, later ticks, and the highest count sent.
    static constexpr int kFirstRepeatMs = 500;
    static constexpr int kRepeatMs = 100;
    static constexpr int kMaxCount = 15;

    explicit ControlAction2D(QWidget *parent = nullptr,
                             const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
    ~ControlAction2D() override;

    // Caption from the record, the repeat timer stopped, then the first display. Nothing
    // without an owner.
    void Event_Open() override;
    // ControlBox enabled as the record's controlEnabled; the buttons follow it.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    // The member of the set with that index (its code), or nullptr (an index of another set too).
    [[nodiscard]] PictureButton *Action2D(int index) const;
    [[nodiscard]] PictureButton *ExtraAction2D(int index) const;
    [[nodiscard]] PictureButton *Default(int index) const;
    [[nodiscard]] Blocks::BlockTimer *IncrementTimer() const { return mTimer.get(); }

    // Code of the button pressed last, and the ticks since the last arrow press.
    qint64 activeButton = 0;
    qint64 mouseDownCounter = 0;

    // The handlers; code is the index of the button that raised the event.
    bool Action2D_MouseDown(int code, int x, int y);
    void Action2D_MouseUp(int code, int x, int y);
    bool ExtraAction2D_MouseDown(int code, int x, int y);
    void ExtraAction2D_MouseUp(int code, int x, int y);
    void Default_Action();
    void IncrementTimer_Action();

private:
    PictureButton *makeButton(const QString &set, int index, QRect place);
    // Sends the unit the pad's set value [1A][n][code][count][08].
    void send(qint64 code, qint64 count);
    // Drops this pad's own repeats of the held code from the unit's queue.
    void dropOwnRepeats();

    QGroupBox *mControlBox = nullptr;
    QHash<QString, QHash<int, PictureButton *>> mSets;
    std::unique_ptr<Blocks::BlockTimer> mTimer;
    // The arrow held now, for the release that a press abandoned without one; 0 when none.
    int mHeldArrow = 0;
};
