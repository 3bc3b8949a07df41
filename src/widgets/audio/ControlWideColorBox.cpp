/*
 * Builds a captioned box with a unit label and a round lamp, and colours the lamp from the
 * control's raw value. Opening goes through the shared captioning helper, which calls back into
 * UpdateDisplay; later refreshes touch just the enabled state and the lamp. indColor carries the
 * last known colour from one refresh to the next.
 */
#include "widgets/audio/ControlWideColorBox.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/LampColors.h"
#include "widgets/blocks/OvalShape.h"

#include <QGroupBox>
#include <QLabel>

ControlWideColorBox::ControlWideColorBox(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this, QStringLiteral("TextBox"), QSize(kOwnWidth, kOwnHeight));

    mUnitLabel = new QLabel(mControlBox);
    mUnitLabel->setObjectName(QStringLiteral("UnitLabel"));
    mUnitLabel->setGeometry(9, 30, 77, 20);
    mUnitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont labelFont = mUnitLabel->font();
    DesignFont::setSize(labelFont, 12);
    mUnitLabel->setFont(labelFont);
    QPalette pal = mUnitLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    mUnitLabel->setPalette(pal);
    PlainText::setLabel(mUnitLabel, QStringLiteral("Untitled"));

    mIndicator = new OvalShape(mControlBox);
    mIndicator->setObjectName(QStringLiteral("Indicator"));
    mIndicator->setGeometry(93, 31, 16, 16);
    mIndicator->BorderColor = QColor(0x3F, 0x3F, 0x3F);
    mIndicator->BorderWidth = 1;
    // The design fill, seen only until the first display replaces it.
    mIndicator->setFillColor(QColor(0xCC, 0xCC, 0xCC));
}

void ControlWideColorBox::Event_Open()
{
    // Without a record the helper does nothing, so the placeholder texts and the design fill stay.
    ValueWidgets::OpenCaptioned(*this, mControlBox, mUnitLabel);
}

void ControlWideColorBox::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
    // The raw value picks the colour, whatever the control's decimal places.
    if (const auto colour = LampColors::forCode(record->controlValueCurrent))
        indColor = *colour;
    // Runs even when the code has no colour: indColor then still holds the previous one, so a
    // change from 3 to 11 leaves the lamp as 3 painted it.
    mIndicator->setFillColor(indColor);
}
