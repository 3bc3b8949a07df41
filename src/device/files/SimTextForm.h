#pragma once
// The older line-by-line form of a simulated-unit file, read apart from any unit. One value per
// line, strictly in sequence; the counts in the file alone say where each section ends:
//
//   header   8 lines: (any), model number, model name, name, software version, (any), (any),
//            menu count M (8 bits)
//   menu     name, entry count N, then N control blocks
//   block    number, disabled flag ("1" or " 1"), (any), name, unit text, min, max, default,
//            presentation code, decimal places, value-list count L, L items, (any),
//            current value, current text
//
// Number lines take the integer part of a leading decimal number (0 when there is none) at the
// width of their field. Lines past the end of the file read as empty texts.
//
// The form has no signature of its own, so a file is taken for it only when its layout is there:
// text without control characters, all eight header lines, and a number on every count line
// present (menu count, entry counts, control numbers, value-list counts). An empty, binary or
// one-word file is then a bad file, not a nameless unit.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace SimTextForm {

struct Control {
    int number = 0;
    bool enabled = true;
    QString name;
    QString unitName;
    qint16 valueMin = 0;
    qint16 valueMax = 0;
    qint16 valueDefault = 0;
    quint8 pui = 0;
    quint8 decimalPlaces = 0;
    quint8 valueListCount = 0;
    QStringList valueList;
    qint16 valueCurrent = 0;
    QString string;
};

struct Menu {
    QString name;
    // One per block, in file order, up to the most a unit lists in one menu (GLMenu::kMaxEntries);
    // the blocks past it are read all the same, for where the next menu starts.
    QList<int> controlNumbers;
};

struct Unit {
    QString modelNumber;
    QString modelName;
    QString name;
    QString swVersion;
    quint8 menuCount = 0;
    std::vector<Menu> menus; // menuCount entries unless the read stopped at an error
    // By control number, the last block that names it: a later block replaces an earlier one,
    // so a file of many blocks keeps no more than 256.
    std::array<std::optional<Control>, 256> controls;
    // The file ended while control blocks of a menu were still due; the read stopped there
    // (the rest of the menus exist, empty).
    bool truncated = false;
    // Blocks left out of their menu's list, past the most a unit lists in one menu.
    std::int64_t entriesLeftOut = 0;
    // Set when the read stopped at a control number outside 0..255; what was read before it
    // is kept (the menu being read lists the blocks before the bad one).
    QString error;
    // Set when the bytes do not have the text form's layout (see above); the read stopped there
    // and nothing of the unit may be used.
    QString notTextForm;
};

// True when the file is in the JSON form: the first character of its first line is "{".
bool isJsonForm(const QByteArray &bytes);

// Reads the text form. Never throws; see Unit::notTextForm, Unit::error and Unit::truncated.
// The bytes are let go once decoded: a caller that moves them in does not hold the file twice.
Unit parse(QByteArray bytes);

} // namespace SimTextForm
