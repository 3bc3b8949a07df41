#include "widgets/value/ControlPullDown.h"

#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "widgets/blocks/ControlBox.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QStringListModel>
#include <QWheelEvent>

void PullDownMenu::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (MouseDownHandler && MouseDownHandler(p.x(), p.y())) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void PullDownMenu::hidePopup()
{
    QComboBox::hidePopup();
    // A pick, if any, is set after this returns (QComboBox closes the list first).
    emit listClosed();
}

void PullDownMenu::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

ControlPullDown::ControlPullDown(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this, QStringLiteral("TextBox"));

    mPopupMenu = new PullDownMenu(mControlBox);
    mPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    mPopupMenu->setGeometry(8, 30, 149, 20);
    mPopupMenu->MouseDownHandler = [this](int x, int y) { return PopupMenu_MouseDown(x, y); };
    connect(mPopupMenu, &QComboBox::currentIndexChanged, this, [this](int) { PopupMenu_Change(); });
    connect(mPopupMenu, &PullDownMenu::listClosed, this, &ControlPullDown::PopupMenu_Closed);
}

void ControlPullDown::Event_Open()
{
    const GLControlPtr record = control();
    if (!owner() || !record)
        return;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    // The rows are the record's, shared with the control's other pull-downs.
    mRows = record->valueRows();
    mPopupMenu->setModel(mRows.get());
    UpdateDisplay();
}

void ControlPullDown::UpdateDisplay()
{
    if (userInput)
        return;
    // The row change this refresh may make is the unit's, not a late pick.
    mPickMayFollow = false;
    const GLControlPtr record = control();
    if (!record)
        return;
    const int v = record->controlValueCurrent;
    // A value that names no row shows no selection.
    mPopupMenu->setCurrentIndex(v >= 0 && v < mPopupMenu->count() ? v : -1);
    mControlBox->setEnabled(record->controlEnabled);
}

bool ControlPullDown::PopupMenu_MouseDown(int, int)
{
    userInput = true;
    return false;
}

void ControlPullDown::PopupMenu_Change()
{
    if (!userInput && !mPickMayFollow)
        return;
    const std::shared_ptr<Glintar> unit = owner();
    const int row = mPopupMenu->currentIndex();
    if (!unit || row < 0)
        return;
    const bool queued = unit->sendValue(controlNumber, quint8(row), 0);
    userInput = false;
    mPickMayFollow = false;
    // A refused pick never reaches the unit, and no answer would bring the row back.
    if (!queued)
        UpdateDisplay();
}

void ControlPullDown::PopupMenu_Closed()
{
    if (!userInput)
        return;
    userInput = false;
    UpdateDisplay();
    // Only now: the refresh above may have moved the row, and that change sends nothing.
    mPickMayFollow = true;
    QMetaObject::invokeMethod(
        this, [this] { mPickMayFollow = false; }, Qt::QueuedConnection);
}
