#pragma once
// The order of the device list: a natural sort of the units' names (or model numbers), with
// simulated units after the real ones. Pure text logic, so it is tested without a window.
//
// The comparison is one strict weak order, safe for std::sort: digit runs are compared as
// digit strings (leading zeros dropped, then by length, then by their digits), so a run of any
// length compares without overflow; texts are compared without regard to case.

#include <QString>

namespace GLListSort {

// Nine capital Z put before a simulated unit's key, so that it sorts after the real units.
inline const QString kSimulatedPrefix = QStringLiteral("ZZZZZZZZZ");

// The sort key of a unit: its model number when sortOrder is 1, else its name; a simulated
// unit's key is kSimulatedPrefix followed by that.
[[nodiscard]] QString SortKey(const QString &name, const QString &modelNumber, bool simulated,
                              qint64 sortOrder);

// The natural comparison of two keys: -1 key1 first, 1 key2 first, 0 when they are equal
// without regard to case or differ only in leading zeros of their numbers.
// Token by token (maximal runs of the digits 0-9, and runs of anything else): equal tokens go
// on; two numbers by value; a number before a text; two different texts decide by the rest of
// both keys from that token on, compared without regard to case. When every compared token is
// equal, the key with fewer tokens comes first.
[[nodiscard]] int CompareKeys(const QString &key1, const QString &key2);

// The total order of two live rows: CompareKeys, then the case-sensitive key, then the id.
// True when row 1 comes first.
[[nodiscard]] bool LiveRowLess(const QString &key1, const QString &id1, const QString &key2,
                               const QString &id2);

} // namespace GLListSort
