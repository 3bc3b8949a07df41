#pragma once
// A release-notes page read for its shape and, when its shape would cost the viewer too much,
// as plain text. The page comes from the network (up to the transfer's bound, 4 MiB): the rich
// text importer takes time that grows with the square of the nesting depth and lays a table out
// at once, and a paragraph is laid out whole, so a page is measured first and its very long
// runs are broken for display. Pure; every function takes time linear in its input.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace ReleaseNotesText {

// What of a page's structure costs the viewer.
struct Shape {
    // The deepest nesting of elements that must be closed (elements without content, such as
    // <br>, and those that close themselves at their next sibling, such as <p> and <li>, do not
    // count); an element left open counts to the end.
    int depth = 0;
    // Tables, their rows and their cells.
    qsizetype cells = 0;
    // The cells of the tables' grids, which the viewer makes every one of: each table's rows
    // times its widest row, a cell that spans columns or rows counted in every row and column it
    // covers.
    qsizetype gridCells = 0;
    // Images (the viewer's layout of images that float takes time that grows with the square of
    // their number).
    qsizetype images = 0;
    // The deepest nesting of tables (the viewer's layout of nested tables doubles in time with
    // every level).
    int tableDepth = 0;
    // The characters of the page inside tables, each weighted by the times the viewer lays it
    // out (four to the power of the tables around it less one), up to kMostTableWork: a table
    // is laid out in one piece, so this is what one piece of the page costs at most.
    qsizetype tableWork = 0;
    // Start tags and runs of text: the rich text importer holds a node of several hundred bytes
    // for each while it reads the page. White space alone between two tags is no run (the
    // importer drops it), but inside <pre>.
    qsizetype elements = 0;
};

inline constexpr qsizetype kMostTableWork = qsizetype(1) << 50;

// The shape of an HTML page; a page of any form, even no HTML at all, has one.
[[nodiscard]] Shape measure(QStringView html);

// The page with what it sets of sizes and spacing left out: the attributes of sizes and
// spacing (width, height, size, cell spacing and padding), and in its style attributes and style
// sheets every property but colours, font faces and weights, decoration, alignment and list
// markers. What makes a table's grid stays, bounded: a cell's spans (at most 1,000 columns or
// rows) and a table's border (at most 4 pixels wide). The rest of the page is as written.
[[nodiscard]] QString withoutLayoutStyle(QStringView html);

// A page read in two parts, its start first: the first part up to a paragraph, heading, <pre> or
// <hr> of the page's top level (within nothing but <html> and <body>) that starts `from` or more
// after the page's body starts and another of them, the rest from there with what the page sets before it
// (its head and body tag, or else its style sheets). All of it in first and none in rest where no such block
// leaves at least `from` after it.
struct Parts {
    QString first;
    QString rest;
};
[[nodiscard]] Parts splitAtTopLevel(QStringView html, qsizetype from);

// The text of an HTML page: tags dropped, the contents of <script>, <style>, <head> and
// comments left out, character references read, white space run together as a browser does
// (kept inside <pre>), a line break for every element that starts a line, a tab between cells.
[[nodiscard]] QString toText(QStringView html);

// Where a run of text longer than limit is best broken before limit: at the last line separator
// (U+2028, a line's end) in its second half, else at its last blank or tab there (a word's end),
// else at limit. The character at the index returned is a separator or blank that the break
// replaces, or the first of the next piece. limit must be at least 2.
[[nodiscard]] qsizetype breakPoint(QStringView run, qsizetype limit);

// One break of a long line: where it falls, and whether the separator or blank there gives way
// to it (else the break falls before the character at).
struct Break {
    qsizetype at = 0;
    bool replaces = false;
};

// How much of a page cut short by its transfer to show: up to the end of its last whole word or
// tag (before a tag left open, else after the last white space or '>') within lookBack bytes of
// its end, else all of it.
[[nodiscard]] qsizetype lastWordEnd(QByteArrayView page, qsizetype lookBack);

// The breaks, in order and as offsets into line, that cut a line longer than limit by breakPoint
// into pieces of at most limit; none for a line of at most limit.
[[nodiscard]] QList<Break> breaksOf(QStringView line, qsizetype limit);

// The text with at most most combining marks after each character; those past it are left out.
[[nodiscard]] QString withMarksBounded(QStringView text, qsizetype most);

// The text with every line longer than limit broken by breakPoint into lines of at most limit.
[[nodiscard]] QString breakLongLines(QStringView text, qsizetype limit);

} // namespace ReleaseNotesText
