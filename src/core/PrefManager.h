#pragma once
// A program's user preferences: text keys with one text value each, held in memory and
// mirrored in one small text file in the user's configuration folder
// (UserBaseFolders::configHome(): $XDG_CONFIG_HOME when absolute, else ~/.config). The file is read once, on
// the first request of the run, and written whole (temporary file, then rename) once for a burst
// of changes: at the end of the application's event loop's turn (once the events that waited
// when the first change came are handled), and when the application quits or its object goes. WritePending()
// writes at once what waits: before the program ends otherwise (a crash report, a termination signal).
// Without an application object every change is written at once.
//
// File: line 1 is the program's long-version text (QCoreApplication::applicationVersion(),
// never interpreted when read); then a key line and a value line per entry; UTF-8, "\n" line
// ends ("\r\n" is read too). Failures never reach the user: they are logged as errors
// (VorloCore::Log, level 3, so release builds log them too) and the program carries on with
// what it has in memory.

#include "core/ScreenInfo.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class WindowPlacement;

namespace PrefManager {

// Names the file inside the configuration folder (no extension added). Comes first, before any
// other call; reads nothing. Writes what an earlier run of the store left waiting, then forgets
// what it held, so the next request reads the file afresh.
void InitPrefs(const QString &fileName);

// The stored value, or "null" when the key is absent.
QString GetPref(const QString &key);

// Stores the value; the whole file is rewritten with the next write (see above). The value the
// key holds already is no change. A failed write
// logs "Failed to write pref file." and keeps the new value in memory for the rest of the run. A
// key or value holding a line break is refused (not stored, debug-log line): it would shift
// every later pair.
void SetPref(const QString &key, const QString &value);

// Writes the changes that wait (a first start's file too), now; nothing when none wait.
void WritePending();

// Holds every write until ReleaseWrites() (a program whose first moments must not wait on the
// disk); WritePending() writes all the same. InitPrefs releases them.
void HoldWrites();
void ReleaseWrites();

// "true" / "false" (any letter case) as a Boolean; defaultValue when absent or anything else.
bool GetPrefBoolean(const QString &key, bool defaultValue);
void SetPrefBoolean(const QString &key, bool value);

// A decimal integer text as its value; defaultValue when absent or not an integer.
qint64 GetPrefInteger(const QString &key, qint64 defaultValue);
void SetPrefInteger(const QString &key, qint64 value);

// Full path of the preferences file (empty before InitPrefs or when there is no folder).
QString PrefFilePath();

// Window positions: five keys per window, name + "-win-top", "-win-left", "-win-width",
// "-win-height", "-win-screen", decimal integers. An empty name stands for the window's title.
// The real-window forms taking a QWidget are in core/gui/PrefManagerWindows.h.

// Stores top, left, (with saveSize) width and height, then the screen index of the window.
void SetWindowPosition(WindowPlacement &window, bool saveSize, const QString &name,
                       const QList<ScreenInfo> &screens);

// Moves the window to its saved place (and size with restoreSize, when one was saved), then
// pulls it inside the screen it lands on: inside the full width, inside the available height.
// False, with the window untouched, when no place was saved or the saved screen is gone.
bool GetWindowPosition(WindowPlacement &window, bool restoreSize, const QString &name,
                       const QList<ScreenInfo> &screens);

} // namespace PrefManager
