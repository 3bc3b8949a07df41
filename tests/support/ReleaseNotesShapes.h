#pragma once
// Release-notes pages of every shape that costs the viewer: long lines, many paragraphs, deep
// nesting, lists, tables (long, wide, within tables), images, style that sets sizes and spacing,
// long words and scripts with many combining marks, each up to the notes' transfer's bound. The
// text of each page begins with "BEGIN" and ends with "END". Shared by the window's test and its
// benchmark.

#include <QByteArray>
#include <QList>
#include <QString>

namespace GlintarTest {

// What of a page's formatting the view shows.
enum class Formatting {
    Kept,    // shown as rich text
    Dropped, // shown as plain text, for its shape
    ByCost,  // as rich text, or as plain text where laying it out costs this machine more than a
             // chunk may take
};

struct NotesShape {
    const char *name;
    QByteArray page;
    Formatting formatting;
};

// A page of up to bytes: head, then unit as often as it fits, then tail.
inline QByteArray notesPage(qsizetype bytes, const QByteArray &head, const QByteArray &unit,
                            const QByteArray &tail)
{
    QByteArray out = head;
    out.reserve(bytes);
    while (out.size() + unit.size() + tail.size() <= bytes)
        out += unit;
    return out + tail;
}

// What the notes' transfer keeps.
inline constexpr qsizetype kNotesBound = 4 * 1024 * 1024;

// A page of 4 KiB of ordinary notes, the reference the other shapes are measured against.
inline QByteArray ordinaryNotes()
{
    return notesPage(4096, "<h1>BEGIN</h1>",
                     "<p>Faster start-up and a <b>safer</b> update.</p><ul><li>one</li><li>two</li></ul>",
                     "<p>END</p>");
}

// The shapes at up to bound bytes each (the 124 nested tables and the table of cells keep their
// own few kilobytes).
inline QList<NotesShape> notesShapes(qsizetype bound = kNotesBound)
{
    QByteArray chain;
    for (int i = 0; i < 8; ++i)
        chain += "<table border=1><tr><td>cell<td>";
    chain += "deep";
    for (int i = 0; i < 8; ++i)
        chain += "</td></tr></table>";
    // A letter with many combining marks (acute, grave, tilde, ... above and below).
    QString marks = QStringLiteral("a");
    for (char16_t mark = 0x0300; mark < 0x0320; ++mark)
        marks += QChar(mark);
    const QByteArray marked = marks.toUtf8() + ' ';
    // A letter carrying a thousand of them.
    QString thousandMarks = QStringLiteral("a");
    for (int i = 0; i < 1000; ++i)
        thousandMarks += QChar(char16_t(0x0300 + i % 0x70));
    thousandMarks += u' ';
    QString cluster;
    for (int i = 0; i < 2000; ++i)
        cluster += QChar(char16_t(0x0300 + i % 0x70));
    return {
        {"one line, no blanks", notesPage(bound, "BEGIN", "x", "END"), Formatting::Kept},
        {"one line of words", notesPage(bound, "BEGIN ", "word ", " END"), Formatting::Kept},
        {"lines broken by <br>", notesPage(bound, "BEGIN<br>", "a line<br>", "END"), Formatting::Dropped},
        {"many short paragraphs",
         notesPage(bound, "<p>BEGIN</p>", "<p>A short paragraph of the notes.</p>\n", "<p>END</p>"),
         Formatting::Dropped},
        {"one paragraph in <pre>", notesPage(bound, "<pre>BEGIN ", "y", " END</pre>"), Formatting::Kept},
        {"deep nesting",
         notesPage(bound / 2, "BEGIN", "<div>", "deep") + notesPage(bound / 2, "", "</div>", "END"),
         Formatting::Dropped},
        {"nested lists", notesPage(bound, "BEGIN", "<ul><li>item", "END"), Formatting::Dropped},
        {"tables within tables", notesPage(bound, "BEGIN", "<table><tr><td>cell", "END"),
         Formatting::Dropped},
        {"124 tables nested 8 deep", notesPage(33 * 1024, "BEGIN", chain, "END"), Formatting::Dropped},
        {"a long table",
         notesPage(bound, "<table><tr><td>BEGIN</td></tr>", "<tr><td>a</td><td>b</td></tr>",
                   "<tr><td>END</td></tr></table>"),
         Formatting::Dropped},
        {"a table of 1,300 cells",
         notesPage(20'000, "<table><tr><td>BEGIN</td></tr>", "<tr><td>a</td><td>b</td></tr>",
                   "<tr><td>END</td></tr></table>"),
         Formatting::ByCost},
        {"a wide table",
         notesPage(60'000, "<table><tr><td>BEGIN</td>", "<td>w</td>", "<td>END</td></tr></table>"),
         Formatting::Dropped},
        {"unclosed bold", notesPage(bound, "BEGIN", "<b>x", "END"), Formatting::Dropped},
        {"floating images", notesPage(bound, "BEGIN", "<img align=left width=9 height=9>x", "END"),
         Formatting::Dropped},
        {"huge images", notesPage(bound, "BEGIN", "<img width=100000 height=100000>", "END"),
         Formatting::Dropped},
        {"letter spacing", notesPage(bound, "<p style='letter-spacing:100000px'>BEGIN", "x", "END</p>"),
         Formatting::Kept},
        {"sizes and spacing in a style sheet",
         notesPage(bound,
                   "<style>p { word-spacing: 50000px; font-size: 2000px; margin-left: 30000px; "
                   "-qt-block-indent: 9000 }</style><p>BEGIN",
                   " w", " END</p>"),
         Formatting::Kept},
        {"sizes in every element",
         notesPage(bound, "BEGIN",
                   "<span style='font-size:900pt; letter-spacing:-50px'>x</span><font size=+100>y</font>"
                   "<p style='text-indent:99999px; line-height:5000%; padding:800px'>z</p>",
                   "END"),
         Formatting::Dropped},
        {"long words", notesPage(bound, "BEGIN ", QByteArray(3000, 'w') + ' ', " END"), Formatting::Kept},
        {"many combining marks", notesPage(bound, "BEGIN ", marked, " END"), Formatting::Kept},
        {"one cluster of combining marks", notesPage(bound, "BEGIN a", cluster.toUtf8(), " END"),
         Formatting::ByCost},
        {"letters of 1,000 combining marks in a cell",
         notesPage(bound, "<table><tr><td>BEGIN ", thousandMarks.toUtf8(), " END</td></tr></table>"),
         Formatting::Dropped},
    };
}

} // namespace GlintarTest
