#pragma once
// The text field every value widget types its numbers into, with the one focus and commit
// policy they all share:
// - a focus loss raises LostFocus (the widget commits the text), except a loss to a popup
//   (the field's own context menu) or to another window: those keep the half-typed text
//   uncommitted, and it is still there when the user comes back; so does the loss of a field
//   that is being disabled (the unit switched the control off while the user typed);
// - DropWindowFocus takes the keyboard focus from the whole window after a commit (Return,
//   Enter, a slider change) without a second commit from the field that loses it, so one
//   edit never sends two identical set-value messages.

#include <QLineEdit>
#include <functional>

class ValueTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit ValueTextField(QWidget *parent = nullptr);

    // A key pressed while the field has the focus, as a one-character text: "\r" (13) for
    // Return, "\x03" for Enter on the keypad, 28-31 for the arrows, else the typed text.
    // Returning true consumes the key (it does not reach the field).
    std::function<bool(const QString &key)> KeyDownHandler;
    // A mouse press on the field (field coordinates). Returning true consumes it.
    std::function<bool(int x, int y)> MouseDownHandler;

    // Shows the value text of a raw value (ValueText::FormatRaw) and remembers it: while the
    // text stays as shown, readRaw gives back exactly that raw value, also where the shown
    // decimal is only an approximation (raw 1 with d = 3 shows 0.03333333).
    void showRaw(qint64 raw, int decimalPlaces);
    // The raw value the text stands for, before clamping (ValueText::RawFromText), or the raw
    // value last shown when the text is still that one.
    [[nodiscard]] qint64 readRaw(int decimalPlaces) const;

    // The most characters the user may put in, by whatever way (typing, any paste, a drop, an
    // input method); 0 for no limit. An edit that would grow the text past it is undone whole.
    // Characters are Unicode code points (characterCount), not UTF-16 units: an emoji is one, and
    // so is each combining mark. Unlike the line edit's own maximum length it never cuts a text
    // the program sets (a unit's text may be longer), and shortening such a text stays possible.
    int typingLimit = 0;

    // The number of Unicode code points in text: a surrogate pair counts once.
    [[nodiscard]] static qsizetype characterCount(QStringView text);

    // The guard of a widget's destructor: cuts the field off from widget, the control widget that
    // handles it (every connection from the field to widget, and both handlers). A field that holds
    // the focus while the panel goes away must not commit into a half-gone widget.
    void detach(const QObject *widget);

    // Removes the keyboard focus from the window that holds w, so that none of its controls
    // has it, without raising LostFocus in the field that had it.
    static void DropWindowFocus(QWidget *w);

    // Whether a focus loss for this reason commits the field.
    [[nodiscard]] static bool focusLossCommits(Qt::FocusReason reason);

signals:
    void LostFocus();
    void GotFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Undoes a user edit that grew the text past typingLimit.
    void enforceLimit();

    QString mTextBefore;
    int mCursorBefore = 0;
    QString mShownText;
    qint64 mShownRaw = 0;
    int mShownDecimals = -1;
};
