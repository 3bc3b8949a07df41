/*
 * The one push button hands its press to the sender that ControlDoIt shares, so no message is put
 * together here. The constructor sets the places that hold while there is no unit; opening then
 * fits frame and button to the full height, sets the caption and refreshes. A refresh only
 * switches the frame on or off.
 */
#include "widgets/action/ControlMedDoIt.h"
#include "widgets/blocks/ControlBox.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "widgets/action/ControlDoIt.h"

#include <QGroupBox>
#include <QPushButton>

ControlMedDoIt::ControlMedDoIt(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this, QString(), QSize(164, 57));
    mControlBox->move(0, 13);

    mPush = new QPushButton(mControlBox);
    mPush->setObjectName(QStringLiteral("DoItPush"));
    mPush->setGeometry(20, 31, 124, 20);
    QFont pushFont = mPush->font();
    DesignFont::setSize(pushFont, 13);
    mPush->setFont(pushFont);
    mPush->setAutoDefault(false);
    mPush->setDefault(false);

    connect(mPush, &QPushButton::clicked, this, &ControlMedDoIt::DoItPush_Action);
}

void ControlMedDoIt::Event_Open()
{
    if (!owner())
        return;
    mControlBox->move(0, 0);
    mControlBox->resize(kOwnWidth, 70);
    // Two pixels up from 31, in a frame now 70 high instead of 57.
    mPush->move(mPush->x(), 29);
    userInput = false;
    const GLControlPtr record = control();
    if (!record)
        return;
    mPush->setText(PlainText::caption(record->controlName));
    UpdateDisplay();
}

void ControlMedDoIt::UpdateDisplay()
{
    // Qt disables the button along with its parent, so switching the frame is enough.
    if (const GLControlPtr record = control())
        mControlBox->setEnabled(record->controlEnabled);
}

void ControlMedDoIt::DoItPush_Action()
{
    ControlDoIt::DoItAction(*this);
}
