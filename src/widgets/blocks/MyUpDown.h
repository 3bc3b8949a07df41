#pragma once
// Two stacked arrow buttons that step a value up or down by one, with auto-repeat while an
// arrow is held: the first repeat 500 ms after the press, then every repeatRate ms (when that
// is shorter), and one more step on release. The pair knows nothing of the value: it only
// raises ValueChange (1 up, 0 down); the embedding widget changes, clamps, shows and sends it.

#include "platform/picturebutton/PictureButton.h"
#include "widgets/blocks/BlockEnvironment.h"

#include <QWidget>
#include <memory>

class MyUpDown : public QWidget {
    Q_OBJECT
public:
    explicit MyUpDown(QWidget *parent = nullptr,
                      const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
    ~MyUpDown() override;

    // The arrow pressed last: 1 after a press on Up, 0 after a press on Down.
    qint64 activeDirection = 0;
    // Auto-repeat period in ms once the first repeat has come. The embedding widget sets it
    // when it opens; 0 or less never changes the period.
    qint64 repeatRate = 0;

    [[nodiscard]] PictureButton *Up() const { return mUp; }
    [[nodiscard]] PictureButton *Down() const { return mDown; }
    [[nodiscard]] Blocks::BlockTimer *RepeatTimer() const { return mRepeatTimer.get(); }

    // Handlers of the children, public so a held press can be replayed step by step.
    bool Up_MouseDown(PictureButton *button, int x, int y);
    void Up_MouseUp(PictureButton *button, int x, int y);
    bool Down_MouseDown(PictureButton *button, int x, int y);
    void Down_MouseUp(PictureButton *button, int x, int y);
    void RepeatTimer_Action();

signals:
    // One step: 1 up, 0 down.
    void ValueChange(int direction);

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void pressed(int direction);
    void stopRepeat();

    PictureButton *mUp = nullptr;
    PictureButton *mDown = nullptr;
    std::unique_ptr<Blocks::BlockTimer> mRepeatTimer;
};

// The two arrow pictures, drawn once on first use (normal and double resolution) and shared
// by every arrow pair.
namespace ArrowPictures {
[[nodiscard]] const QIcon &MyUpDownArrow_Up();
[[nodiscard]] const QIcon &MyUpDownArrow_Down();
} // namespace ArrowPictures
