#pragma once
// The one rule by which the programs split a file's text into lines: a line ends at LF, at CR LF
// or at a CR alone; the line end is not part of the line, and nothing else is trimmed. Over the
// bytes of a file, or over the UTF-16 units of its decoded text (the line ends are ASCII in both).

#include <QtGlobal>

namespace LineEnds {

// Where the line that starts at start ends: the position of its line end, or size.
template <typename Unit> [[nodiscard]] qsizetype lineEnd(const Unit *data, qsizetype size, qsizetype start)
{
    qsizetype end = start;
    while (end < size && data[end] != Unit('\n') && data[end] != Unit('\r'))
        ++end;
    return end;
}

// Where the next line starts after the line end at end (as lineEnd gives it): past the CR LF,
// LF or CR there, or size at the end of the text.
template <typename Unit> [[nodiscard]] qsizetype nextLine(const Unit *data, qsizetype size, qsizetype end)
{
    if (end >= size)
        return size;
    return data[end] == Unit('\r') && end + 1 < size && data[end + 1] == Unit('\n') ? end + 2 : end + 1;
}

} // namespace LineEnds
