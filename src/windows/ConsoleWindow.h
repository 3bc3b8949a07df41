#pragma once
// A unit's console: shows what the unit writes to its console, sends typed console commands
// (message 0x62) or one raw byte ("0x…"), and four mode-request buttons. A close while the
// program runs only hides it; its output lasts as long as the window.

#include "windows/HidingWindow.h"

#include <QByteArray>
#include <memory>

class Glintar;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ConsoleWindow : public HidingWindow {
    Q_OBJECT
public:
    explicit ConsoleWindow(std::function<bool()> isQuitting, QWidget *parent = nullptr);

    // The unit served (not owned: the unit owns its console). Set once, right after creation.
    void setOwner(const std::shared_ptr<Glintar> &unit) { mOwner = unit; }
    [[nodiscard]] std::shared_ptr<Glintar> Owner() const { return mOwner.lock(); }

    // A whole console message (byte 0 its length L, byte 1 0x62, the payload, the checksum):
    // appends the payload byte for byte and scrolls to the end. A length below 3 or beyond the
    // packet appends nothing (and still scrolls).
    void ReceiveData(const QByteArray &packet);

    // Return on the command line: a raw byte for "0x…", else a console command. True (handled).
    bool CommandText_KeyDown();
    void BootloaderButton_Action();
    void BootloaderButton1_Action();
    void ResetButton_Action();
    void GoKernelButton_Action();

    void Event_Activate() override;
    // "CloseWindow" hides, "MinimizeWindow" minimises; both answer False, as the menu expects.
    bool handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers, bool &result) override;

    // Everything received so far, one character per payload byte (what the output area shows).
    [[nodiscard]] const QString &receivedText() const { return mReceived; }

    QPlainTextEdit *ConsoleText = nullptr;
    QLineEdit *CommandText = nullptr;
    QPushButton *BootloaderButton = nullptr;
    QPushButton *BootloaderButton1 = nullptr;
    QPushButton *ResetButton = nullptr;
    QPushButton *GoKernelButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SendConsoleCommand();
    void SendRawCommand();
    void scrollToEnd();

    std::weak_ptr<Glintar> mOwner;
    QString mReceived;
    QWidget *mSeparator = nullptr;
};
