#include "widgets/blocks/ValueTextField.h"

#include "widgets/blocks/ValueText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Set while DropWindowFocus takes the focus away: that loss is not the user's and commits nothing.
int gDroppingFocus = 0;

QString keyText(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    default:
        return event->text();
    }
}
} // namespace

ValueTextField::ValueTextField(QWidget *parent) : QLineEdit(parent)
{
    // The limit is held on the text, not on the ways text comes in: every user edit (keys,
    // Ctrl+V, a middle-click paste of the X selection, a drop, the context menu, an input
    // method, undo) ends in textEdited, and a text the program sets never does. The text and
    // cursor before an edit are what the last change left.
    connect(this, &QLineEdit::textChanged, this, [this] { mTextBefore = text(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int now) { mCursorBefore = now; });
    connect(this, &QLineEdit::textEdited, this, &ValueTextField::enforceLimit);
}

void ValueTextField::showRaw(qint64 raw, int decimalPlaces)
{
    mShownText = ValueText::FormatRaw(raw, decimalPlaces);
    mShownRaw = raw;
    mShownDecimals = decimalPlaces;
    setText(mShownText);
}

qint64 ValueTextField::readRaw(int decimalPlaces) const
{
    if (decimalPlaces == mShownDecimals && text() == mShownText)
        return mShownRaw;
    return ValueText::RawFromText(text(), decimalPlaces);
}

qsizetype ValueTextField::characterCount(QStringView text)
{
    // A character outside the Basic Multilingual Plane (an emoji) is two UTF-16 units, a
    // surrogate pair; a lone surrogate counts as one character of its own.
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

bool ValueTextField::focusLossCommits(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

void ValueTextField::detach(const QObject *widget)
{
    disconnect(widget);
    KeyDownHandler = nullptr;
    MouseDownHandler = nullptr;
}

void ValueTextField::DropWindowFocus(QWidget *w)
{
    if (!w)
        return;
    QWidget *focused = w->window()->focusWidget();
    if (!focused)
        return;
    ++gDroppingFocus;
    focused->clearFocus();
    --gDroppingFocus;
}

void ValueTextField::keyPressEvent(QKeyEvent *event)
{
    if (KeyDownHandler && KeyDownHandler(keyText(event))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ValueTextField::enforceLimit()
{
    if (typingLimit <= 0)
        return;
    const qsizetype now = characterCount(text());
    if (now <= typingLimit || now <= characterCount(mTextBefore))
        return;
    // Runs inside the line edit's own change; setting the text again is safe there (it is the
    // last step of that change) and raises textChanged with the restored text.
    const QString before = mTextBefore;
    const int cursor = mCursorBefore;
    setText(before);
    setCursorPosition(cursor);
}

void ValueTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit GotFocus();
}

void ValueTextField::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (MouseDownHandler && MouseDownHandler(pos.x(), pos.y())) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void ValueTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A field disabled while it holds the focus (the unit disabled the control) loses it too;
    // what the user had typed then is not sent to a control the unit has just switched off.
    if (gDroppingFocus == 0 && isEnabled() && focusLossCommits(event->reason()))
        emit LostFocus();
}
