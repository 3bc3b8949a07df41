#pragma once
// What the description, simulator and settings files need of the user: modal save and open
// dialogs and two kinds of message box. The device library only draws nothing, so the window
// layer implements this interface with Qt dialogs and hands its instance to the units in their
// UnitContext at start-up; tests hand in an instance that answers in advance.

#include <QString>

class DeviceFileDialogs {
public:
    virtual ~DeviceFileDialogs() = default;

    // A modal save dialog. `filterTypeName` is the file type to filter by ("Glintar Settings
    // File"), or empty for no filter. Returns the chosen absolute path, or the empty text when
    // the user cancelled.
    [[nodiscard]] virtual QString saveFile(const QString &title, const QString &prompt,
                                           const QString &suggestedName, const QString &filterTypeName) = 0;

    // A modal open dialog filtered to the file type named `filterTypeName`. Returns the chosen
    // absolute path, or the empty text when the user cancelled.
    [[nodiscard]] virtual QString openFile(const QString &title, const QString &filterTypeName) = 0;

    // Plays the alert sound, then shows `text` in a modal box with a warning icon and OK.
    virtual void warn(const QString &text) = 0;

    // Plays the alert sound, then shows `text` in a modal box with a question icon and the
    // buttons Yes and No, No being the default. True for Yes.
    [[nodiscard]] virtual bool askYesNo(const QString &text) = 0;

    // A unit name made fit to propose as a file name: "/", "\", NUL and other control
    // characters become "_", leading dots and blanks are trimmed, the length is capped.
    [[nodiscard]] static QString safeFileName(const QString &name);
};
