#pragma once
// The settings file (".glc", ".glm") as text, apart from any unit: the header line, the
// composition of a whole file, and the reading of its lines.
//
//   line 1   "Saved by Glintar Control, Version: 3.2.2 (v873)"
//   line 2   the unit's name
//   line 3   its model number
//   line 4   its software version
//   then     one line per control 0..200 that exists: "n,value" or "n,str:text"
//
// Lines end in CR LF. The file is Windows-1252 where the texts allow it (DeviceFileText).

#include "device/files/DeviceFileText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace SettingsFile {

// What the first line must begin with (compared without regard to case).
inline constexpr const char *kHeaderStart = "Saved by Glintar";
// Highest control number a settings file holds.
inline constexpr int kLastSavedControl = 200;

// "Saved by Glintar Control, Version: " + shortVersion + " (v" + build + ")".
QString headerLine(const QString &shortVersion, int build);

// A device text made safe for one line of the file: CR, LF and NUL become a blank, so a text
// from the unit can never start a line of its own.
QString oneLine(const QString &text);

// The value form "n,value" and the text form "n,str:text" (text through oneLine()).
QString valueLine(int number, qint16 value);
QString textLine(int number, const QString &text);

// The whole file: every line followed by CR LF, encoded as DeviceFileText::encodeForSettings.
QByteArray compose(const QStringList &lines);

// One control line, read as the loader applies it.
struct ControlLine {
    enum class Kind { Value, Text, Skip };
    // Why a Skip line cannot be applied.
    enum class Fault { None, EmptyLine, NoComma, NumberOutOfRange };
    Kind kind = Kind::Skip;
    Fault fault = Fault::None;
    int number = 0;     // 0..255 unless kind is Skip
    qint16 value = 0;   // Value lines: the number after the first ",", cut to 16 bits
    QString text;       // Text lines: everything after the first ",str:"
    QString skipReason; // Skip lines: the fault in words ("empty line", "no \",\" in line", ...)
};

// Reads "n,value" / "n,str:text". Skipped, with a reason: an empty line, a line without ",",
// a control number outside 0..255. Numbers are truncated toward zero.
ControlLine parseControlLine(QStringView line);

// A decoded file: its lines and the identity lines. A file shorter than four lines reads the
// missing identity lines as empty texts.
struct Contents {
    bool headerValid = false; // line 1 begins with kHeaderStart, without regard to case
    QString savedName;
    QString savedModelNumber;
    QString savedSwVersion;
    DeviceFileText::Lines controlLines; // line 5 and on, one at a time
};
Contents read(const QByteArray &bytes);

} // namespace SettingsFile
