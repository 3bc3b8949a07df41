#pragma once
// The manual programmer window ("KBOOT Programmer") as KBootTool writes it: its console, its
// status line and its Done button. The window itself lives with the other windows, above the
// tool; KBootTool makes one through KBootToolEnvironment::makeWindow and owns it. Texts are shown
// as plain text. Everything on the GUI thread.

#include <QString>

class KBootConsole {
public:
    // Deleting the window closes it at once (the tool does so when it goes).
    virtual ~KBootConsole() = default;
    // Appends the text to the console as it is, then shows the console's end.
    virtual void Log2Console(const QString &text) = 0;
    virtual void setStatus(const QString &text) = 0;
    // Shows the Done button with the caption ("Done", "Failed!").
    virtual void showDone(const QString &caption) = 0;
    virtual void clearFocusAll() = 0;
    // Shown application-modal without holding the caller (no nested event loop).
    virtual void showModal() = 0;
    // The failure sound of a step that failed.
    virtual void beep() = 0;
    // Hides the window and deletes it once the event loop runs again (it may be inside one of its
    // own handlers); the caller gives up its ownership.
    virtual void retire() = 0;
};
