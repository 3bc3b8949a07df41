/*
 * Turns a left click or the space bar on the box into a request to the unit, while the tick
 * follows the record. ClaimedCheckBox asks MouseDownHandler whether to take a press, keeps the
 * answer in mClaimed and calls MouseUpHandler on the release. ControlCheckBox claims each press
 * and sends the new value on release; UpdateDisplay later sets the tick from the record.
 */
#include "widgets/value/ControlCheckBox.h"

#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "widgets/blocks/ControlBox.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>

void ClaimedCheckBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // Without a handler the press stays unclaimed and toggles the box as usual. The answer must
    // last until the matching release.
    mClaimed = MouseDownHandler && MouseDownHandler(p.x(), p.y());
    if (!mClaimed) {
        QCheckBox::mousePressEvent(event);
        return;
    }
    event->accept();
}

void ClaimedCheckBox::mouseMoveEvent(QMouseEvent *event)
{
    // QCheckBox never saw a claimed press, so it must not see the moves that follow it either.
    if (mClaimed) {
        event->accept();
        return;
    }
    QCheckBox::mouseMoveEvent(event);
}

void ClaimedCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mClaimed || event->button() != Qt::LeftButton) {
        QCheckBox::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the handler runs, so the claim is already over if the handler leads to
    // further events.
    mClaimed = false;
    event->accept();
    const QPoint p = event->position().toPoint();
    if (MouseUpHandler)
        MouseUpHandler(p.x(), p.y());
}

void ClaimedCheckBox::keyPressEvent(QKeyEvent *event)
{
    // The space bar would toggle the box without asking the unit; it acts as a click instead.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void ClaimedCheckBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        // A key has no position, so 0, 0 is passed. As with the mouse, the release handler runs
        // only if the press handler claims the click.
        if (MouseDownHandler && MouseDownHandler(0, 0) && MouseUpHandler)
            MouseUpHandler(0, 0);
        return;
    }
    QCheckBox::keyReleaseEvent(event);
}

ControlCheckBox::ControlCheckBox(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this);

    mCheckBox = new ClaimedCheckBox(mControlBox);
    mCheckBox->setObjectName(QStringLiteral("CheckBox"));
    mCheckBox->setGeometry(8, 30, 149, 20);
    mCheckBox->setChecked(false);
    mCheckBox->MouseDownHandler = [this](int x, int y) { return CheckBox_MouseDown(x, y); };
    mCheckBox->MouseUpHandler = [this](int x, int y) { CheckBox_MouseUp(x, y); };
}

void ControlCheckBox::Event_Open()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    mCheckBox->setText(PlainText::caption(record->controlUnitName));
    UpdateDisplay();
}

void ControlCheckBox::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
    mCheckBox->setChecked(record->controlValueCurrent != 0);
}

bool ControlCheckBox::CheckBox_MouseDown(int, int)
{
    return true;
}

void ControlCheckBox::CheckBox_MouseUp(int, int)
{
    // The value sent comes from the tick, not from the record: a stored 3 shows as ticked, so a
    // click sends 0.
    const std::shared_ptr<Glintar> unit = owner();
    if (!unit)
        return;
    // The box shows the unit's value only, so a refused click has nothing to undo; the queue
    // logs the refusal.
    (void)unit->sendValue(controlNumber, mCheckBox->isChecked() ? 0 : 1, 0);
}
