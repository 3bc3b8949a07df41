/*
 * Runs a terminal for one unit: packets come in through ReceiveData and are added to the output
 * area, and the command line and buttons send requests back out. Return in the command line is
 * caught by an event filter, which picks between a raw byte, a console command and the local
 * "clear". The unit is held weakly and looked up again for each request, so with the unit gone the
 * actions send nothing. The received text is kept twice, raw in mReceived and made displayable in
 * the widget, and "clear" empties both.
 */
#include "windows/ConsoleWindow.h"

#include "device/Glintar.h"
#include "platform/window/FrameHints.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 424;
// A console command carries at most this many characters; the rest is dropped.
constexpr int kMaxCommandChars = 49;

QFont courier(int pixelSize)
{
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixelSize);
    return f;
}

// The parent owns the button; caption and tip are read as UTF-8.
QPushButton *button(QWidget *parent, const char *caption, const char *tip, QRect bounds)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(bounds);
    return b;
}

// Payload bytes become characters one for one; a line end from the unit stays a line end,
// other control bytes show as the replacement character.
QString displayText(const QString &raw)
{
    // A carriage return, alone or followed by a line feed, becomes one line feed: "a\r\nb" shows
    // as "a\nb", and so does "a\rb". Because pairs shrink, the shown text can be shorter than the
    // raw one, so positions in the two do not match.
    QString shown;
    shown.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\r') {
            shown += u'\n';
            if (i + 1 < raw.size() && raw.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n' || c == u'\t' || c.unicode() >= 0x20) {
            shown += c;
        } else {
            shown += QChar(QChar::ReplacementCharacter);
        }
    }
    return shown;
}

} // namespace

ConsoleWindow::ConsoleWindow(std::function<bool()> isQuitting, QWidget *parent)
    : HidingWindow(std::move(isQuitting), parent)
{
    // The base class takes a window off the Window menu when it hides; this one is not listed
    // there, so that step is skipped.
    listedInWindowMenu = false;
    setWindowTitle(QStringLiteral("Console"));
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);

    ConsoleText = new QPlainTextEdit(this);
    ConsoleText->setReadOnly(true);
    ConsoleText->setFrameShape(QFrame::NoFrame);
    // The output area takes no focus, so clicking in it leaves the keyboard with the command line.
    ConsoleText->setFocusPolicy(Qt::NoFocus);
    ConsoleText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ConsoleText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ConsoleText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = ConsoleText->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    ConsoleText->setPalette(palette);
    ConsoleText->setFont(courier(14));

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    mSeparator = line;

    CommandText = new QLineEdit(this);
    CommandText->setFont(courier(13));
    // The filter sees key presses before the line edit does, which lets Return be handled here
    // without a subclass of QLineEdit.
    CommandText->installEventFilter(this);

    BootloaderButton = button(this, "Wrenlet to KBOOT", "Wrenlet Bootloader", {11, 3, 133, 24});
    BootloaderButton1 = button(this, "Wrenlet Reset", "Reset Wrenlet", {156, 3, 112, 24});
    ResetButton = button(this, "Reset", "Go Kernel", {288, 3, 98, 24});
    GoKernelButton = button(this, "To Kernel", "Go Kernel", {398, 3, 98, 24});
    for (QPushButton *b : {BootloaderButton, BootloaderButton1, ResetButton, GoKernelButton})
        b->setAutoDefault(false);
    connect(BootloaderButton, &QPushButton::clicked, this, &ConsoleWindow::BootloaderButton_Action);
    connect(BootloaderButton1, &QPushButton::clicked, this, &ConsoleWindow::BootloaderButton1_Action);
    connect(ResetButton, &QPushButton::clicked, this, &ConsoleWindow::ResetButton_Action);
    connect(GoKernelButton, &QPushButton::clicked, this, &ConsoleWindow::GoKernelButton_Action);

    auto *minimize = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this);
    connect(minimize, &QShortcut::activated, this, [this] {
        // The shortcut goes through the menu command so that both ways of minimising share one
        // path; the answer is not needed here.
        bool result = false;
        handleMenuCommand(QStringLiteral("MinimizeWindow"), Qt::NoModifier, result);
    });
    // No full-screen mode (and, at a fixed size, no maximise) in any window manager.
    FrameHints::withoutFullScreen(this);
}

// Positions are the design's values for a height of 424, shifted by the extra height. At 600 the
// shift is 176: the output area is 526 high, the separator sits at 561 and the command line at
// 569. Qt holds back the resize of a hidden window until it is shown, so the children exist by the
// time this runs.
void ConsoleWindow::resizeEvent(QResizeEvent *event)
{
    HidingWindow::resizeEvent(event);
    // The output area grows both ways; the separator and the command line follow the bottom.
    const int w = width();
    const int h = height();
    ConsoleText->setGeometry(0, 35, w, h - kHeight + 350);
    mSeparator->setGeometry(0, h - kHeight + 385, w, 1);
    CommandText->setGeometry(8, h - kHeight + 393, w - 16, 24);
}

bool ConsoleWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, since only a key event may be read as a QKeyEvent.
    // Returning true keeps the key from the line edit.
    if (watched == CommandText && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
        return CommandText_KeyDown();
    return HidingWindow::eventFilter(watched, event);
}

bool ConsoleWindow::CommandText_KeyDown()
{
    if (CommandText->text().startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        SendRawCommand();
    else
        SendConsoleCommand();
    return true;
}

void ConsoleWindow::SendConsoleCommand()
{
    const QString text = CommandText->text();
    // Only the whole text counts, in any case: "Clear" empties the output, while "clear " with a
    // trailing space is sent to the unit. This works without a unit as well.
    if (text.compare(QStringLiteral("clear"), Qt::CaseInsensitive) == 0) {
        CommandText->clear();
        ConsoleText->clear();
        mReceived.clear();
        return;
    }
    // A line of 60 characters goes out as its first 49. The command line is emptied afterwards
    // whether or not a unit was there to receive it.
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->sendConsoleLine(text.left(kMaxCommandChars));
    CommandText->clear();
}

void ConsoleWindow::SendRawCommand()
{
    // The hexadecimal digits after "0x" up to the first other character (none: 0); a number
    // wider than a byte sends its low byte.
    quint64 value = 0;
    // "0x4g7" stops at the g and gives 4; "0x1A2" gives 418, whose low byte 0xA2 is sent. With
    // very many digits the unsigned value wraps, which leaves the low byte correct because it
    // depends on the last two digits alone. Unlike a console command, the text stays in the
    // command line, ready to be sent again.
    for (const QChar c : CommandText->text().mid(2)) {
        const char16_t u = c.toLower().unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            break;
        value = value * 16 + static_cast<quint64>(digit);
    }
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->sendTypeOnly(static_cast<quint8>(value & 0xFF));
}

void ConsoleWindow::BootloaderButton_Action()
{
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->sendModuleToBootloader();
}

void ConsoleWindow::BootloaderButton1_Action()
{
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->sendModuleReset();
}

void ConsoleWindow::ResetButton_Action()
{
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->sendReset();
}

void ConsoleWindow::GoKernelButton_Action()
{
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->sendConsoleGoKernel();
}

void ConsoleWindow::ReceiveData(const QByteArray &packet)
{
    // The cast to an unsigned byte matters for lengths of 128 and more, which a signed char would
    // turn negative. An empty packet counts as length 0 and fails the check below.
    const int length = packet.isEmpty() ? 0 : static_cast<quint8>(packet.at(0));
    if (length >= 3 && length <= packet.size()) {
        // Length counts itself, the type byte and the checksum, so the payload is length - 3 bytes
        // from offset 2: a length of 5 holds two characters. Latin-1 maps each byte to one
        // character, so nothing is lost or merged.
        const QString text = QString::fromLatin1(packet.mid(2, length - 3));
        mReceived += text;
        // Works on a copy of the widget's cursor that is not set back, so the user's own cursor is
        // not replaced. Text is inserted rather than appended as a paragraph, because a line from
        // the unit may be spread over several packets.
        QTextCursor cursor = ConsoleText->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(displayText(text));
    }
    scrollToEnd();
}

void ConsoleWindow::scrollToEnd()
{
    QScrollBar *bar = ConsoleText->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ConsoleWindow::Event_Activate()
{
    // The title is rebuilt at each activation, so a changed name shows up then; without a unit the
    // last title stays.
    if (const std::shared_ptr<Glintar> unit = Owner())
        setWindowTitle(unit->identity().name + QStringLiteral(" (") + unit->identity().serialNumber +
                       QStringLiteral(") - ") + unit->identity().modelNumber + QStringLiteral(" - Console"));
}

bool ConsoleWindow::handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers, bool &result)
{
    if (itemName == QStringLiteral("CloseWindow")) {
        // Ends in closeEvent of the base class, which decides between hiding and closing. The
        // return value says the command was handled; result is the separate answer for the menu.
        close();
        result = false;
        return true;
    }
    if (itemName == QStringLiteral("MinimizeWindow")) {
        if (!isMinimized())
            showMinimized();
        result = false;
        return true;
    }
    return false;
}

void ConsoleWindow::mousePressEvent(QMouseEvent *event)
{
    // A click beside the controls takes the keyboard focus away from all of them.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    HidingWindow::mousePressEvent(event);
}
