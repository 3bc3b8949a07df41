#include "widgets/audio/ControlTextIndicator.h"

#include "core/DesignFont.h"
#include "core/PlainText.h"

#include <QGroupBox>
#include <QLineEdit>

ControlTextIndicator::ControlTextIndicator(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = new QGroupBox(QStringLiteral("TextIndicator"), this);
    mControlBox->setObjectName(QStringLiteral("ControlBox"));
    mControlBox->setGeometry(0, 0, kOwnWidth, kOwnHeight);
    QFont boxFont = mControlBox->font();
    DesignFont::setSize(boxFont, 10);
    mControlBox->setFont(boxFont);

    // Read-only and without a length limit: the unit's text is shown whole, however long.
    mField = new QLineEdit(mControlBox);
    mField->setObjectName(QStringLiteral("ControlStringField"));
    mField->setGeometry(8, 30, 149, 22);
    mField->setReadOnly(true);
    QPalette pal = mField->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    mField->setPalette(pal);
}

void ControlTextIndicator::Event_Open()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    showText(record->controlString);
    UpdateDisplay();
}

void ControlTextIndicator::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
    showText(record->controlString);
    switch (record->controlDisplay) {
    case 0:
        mControlBox->setEnabled(true);
        setVisible(true);
        break;
    case 1:
        mControlBox->setEnabled(false);
        setVisible(true);
        break;
    case 2:
        mControlBox->setEnabled(false);
        setVisible(false);
        break;
    default:
        break;
    }
}

void ControlTextIndicator::showText(const QString &text)
{
    mField->setText(text);
    // A text wider than the field shows from its start.
    mField->setCursorPosition(0);
}
