// The release-notes page read for its shape and as plain text, and its long lines broken: the
// elements that count towards the depth and those that do not, references, white space, the
// contents left out, and breaks at blanks, at line separators and where there is neither.

#include "support/CannotRun.h"
#include "update/ReleaseNotesText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Table-driven checks of the pure text functions in ReleaseNotesText: page text goes in, and a
// count, a split or a rewritten text comes out, with no window or event loop used by the checks
// themselves. A `_data` slot fills rows of input and expected output, and Qt Test runs the slot of
// the same name once per row, fetching columns by name. Names and types in addColumn and QFETCH
// must therefore agree. Slots share no state, so their order does not matter. Small limits (10, 8,
// 16) keep the rows short enough to count by hand.
class TestReleaseNotesText : public QObject {
    Q_OBJECT
private slots:
    void measure_data();
    void measure();
    void gridCells_data();
    void gridCells();
    void splitAtTopLevel_data();
    void splitAtTopLevel();
    void toText_data();
    void toText();
    void breakLongLines_data();
    void breakLongLines();
    void withMarksBounded();
    void lastWordEnd_data();
    void lastWordEnd();
    void withoutLayoutStyle_data();
    void withoutLayoutStyle();
};

// The five figures of a row are all int and are matched by position, so two that change places
// still compile: depth, cells, tableDepth, images, elements.
void TestReleaseNotesText::measure_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("tableDepth");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("elements"); // start tags and runs of text
    QTest::newRow("no HTML") << u"just text < 3 > 2"_s << 0 << 0 << 0 << 0 << 3;
    // Elements are three start tags and two runs of text, 5; end tags add nothing. Depth is 2
    // because b is closed before i opens inside the div.
    QTest::newRow("closed elements") << u"<div><b>a</b><i>b</i></div>"_s << 2 << 0 << 0 << 0 << 5;
    QTest::newRow("left open count to the end") << u"<b><i><u>x"_s << 3 << 0 << 0 << 0 << 4;
    QTest::newRow("end tags in capitals") << u"<DIV><div></DIV></div><div>"_s << 2 << 0 << 0 << 0 << 3;
    // The p, li and td tags are never closed, yet add no depth, so a long page of unclosed
    // paragraphs does not read as deeply nested. Seven start tags and three runs of text give 10
    // elements; the td is the one cell.
    QTest::newRow("void and self-ending elements do not count")
        << u"<p>a<p>b<li>c<br><img src=x><hr/><td>"_s << 0 << 1 << 0 << 1 << 10;
    QTest::newRow("self-closed") << u"<div/><div/><span />"_s << 0 << 0 << 0 << 0 << 3;
    QTest::newRow("a '>' inside a quoted value")
        << u"<a title=\"x>y\"><b>z</b></a>"_s << 2 << 0 << 0 << 0 << 3;
    // Script and style count as elements themselves, and with the x that makes 3. The divs inside
    // the comment and the script would have raised the depth past 1.
    QTest::newRow("what comments and script hold counts nothing")
        << u"<!-- <div><div> --><script><div><div></script><style>b{}</style>x"_s << 1 << 0 << 0 << 0 << 3;
    QTest::newRow("an unclosed comment ends the page") << u"<div><!-- <div><div>"_s << 1 << 0 << 0 << 0 << 1;
    // The cells figure takes in the table and tr tags as well as td and th: one table, two rows
    // and three cells make 6. With the three runs of text, elements come to 9.
    QTest::newRow("cells and rows") << u"<table><tr><td>a<td>b<tr><th>c</table>"_s << 1 << 6 << 1 << 0 << 9;
    QTest::newRow("images") << u"<IMG src=a><img/><p><img align=left>"_s << 0 << 0 << 0 << 3 << 4;
    // The fourth table opens after the others are closed, so the table depth stays 3 while cells
    // rise to 8: four tables, two rows, two cells.
    QTest::newRow("tables within tables")
        << u"<table><tr><td><table><tr><td><table></table></table></table><table>"_s << 3 << 8 << 3 << 0 << 8;
    QTest::newRow("white space alone between tags is no run of text")
        << u"<ul>\n  <li>\n    a b\n  </li>\n</ul>\n"_s << 1 << 0 << 0 << 0 << 3;
    // Inside pre the two line breaks are runs of their own: pre, break, b, x, break make 5. The
    // blank after the end tag is outside pre and is not counted.
    QTest::newRow("but in pre") << u"<pre>\n<b>x</b>\n</pre> "_s << 2 << 0 << 0 << 0 << 5;
}

void TestReleaseNotesText::measure()
{
    QFETCH(QString, html);
    QFETCH(int, depth);
    QFETCH(int, cells);
    QFETCH(int, tableDepth);
    QFETCH(int, images);
    QFETCH(int, elements);
    const ReleaseNotesText::Shape shape = ReleaseNotesText::measure(html);
    QCOMPARE(shape.depth, depth);
    QCOMPARE(shape.cells, cells);
    QCOMPARE(shape.tableDepth, tableDepth);
    QCOMPARE(shape.images, images);
    QCOMPARE(shape.elements, elements);
}

void TestReleaseNotesText::gridCells_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("gridCells");
    QTest::newRow("no table") << u"<td colspan=5>x"_s << 0;
    QTest::newRow("rows and cells") << u"<table><tr><td>a<td>b<tr><td>c<td>d</table>"_s << 4;
    // The grid is the rows times the widest row, so the short second row counts in full: 2 times
    // 3.
    QTest::newRow("a short row") << u"<table><tr><td>a<td>b<td>c<tr><td>d</table>"_s << 6;
    QTest::newRow("cells before any row") << u"<table><td>a<td>b</table>"_s << 2;
    QTest::newRow("a cell spanning columns") << u"<table><tr><th colspan=3>a<tr><td>b</table>"_s << 6;
    // The first cell still holds column one in the second row, so c and d land in columns two and
    // three: 2 rows of 3 columns.
    QTest::newRow("a cell spanning rows moves those below right")
        << u"<table><tr><td rowspan=2>a<td>b<tr><td>c<td>d</table>"_s << 6;
    // In the third row the first column is free again, so d and e fit in two columns: 3 rows of 2.
    // Were the span still held, the width would be 3 and the grid 9.
    QTest::newRow("a span that ends gives its column back")
        << u"<table><tr><td rowspan=2>a<td>b<tr><td>c<tr><td>d<td>e</table>"_s << 6;
    QTest::newRow("a span past the last row adds rows") << u"<table><tr><td rowspan=5>a</table>"_s << 5;
    QTest::newRow("tables within tables add up")
        << u"<table><tr><td><table><tr><td colspan=4>x</table></table>"_s << 5;
    // Each span is held to 1000, which also keeps the product well within an int. No end tag
    // comes, so the table has to be counted at the end of the page.
    QTest::newRow("spans bounded, a table left open counted")
        << u"<table><tr><td colspan=99999 rowspan=99999>x"_s << 1000 * 1000;
}

// The grid the viewer makes for a page's tables, cells that span several counted in full.
void TestReleaseNotesText::gridCells()
{
    QFETCH(QString, html);
    QFETCH(int, gridCells);
    QCOMPARE(ReleaseNotesText::measure(html).gridCells, gridCells);
}

void TestReleaseNotesText::splitAtTopLevel_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("rest");
    // The second p starts at character 11, the first block start at or after 10.
    QTest::newRow("at the first block after the start")
        << u"<p>aaaa</p><p>bbbbbb</p><p>cccccc</p>"_s << u"<p>aaaa</p>"_s << u"<p>bbbbbb</p><p>cccccc</p>"_s;
    // The p inside the div is past 10 characters but not at top level, and the ul is at top level
    // but is a list. The h1 is the first place that is neither.
    QTest::newRow("never within an element, nor at a list")
        << u"<p>a<div>aaaa<p>bbbbbb</div><ul><li>cc<li>dddddd</ul><h1>eeeeeeeeee</h1>"_s
        << u"<p>a<div>aaaa<p>bbbbbb</div><ul><li>cc<li>dddddd</ul>"_s << u"<h1>eeeeeeeeee</h1>"_s;
    // The head alone is longer than 10 characters, yet the split waits until a paragraph is in the
    // first part. The head and the body tag are repeated in the rest so that it keeps the same
    // colours when read by itself.
    QTest::newRow("the head and body go with the rest")
        << u"<html><head><style>p{color:red}</style></head><body bgcolor=red><p>aaaaaaa<p>bbbbbbbbbb"_s
        << u"<html><head><style>p{color:red}</style></head><body bgcolor=red><p>aaaaaaa"_s
        << u"<html><head><style>p{color:red}</style></head><body bgcolor=red><p>bbbbbbbbbb"_s;
    QTest::newRow("style sheets without a body go with the rest")
        << u"<style>b{}</style><p>aaaa<p>bbbbbbbbbb"_s << u"<style>b{}</style><p>aaaa"_s
        << u"<style>b{}</style><p>bbbbbbbbbb"_s;
    // A split at the second p would leave just 8 characters, so the whole page stays in the first
    // part and the rest is empty.
    QTest::newRow("not where too little follows")
        << u"<p>aaaa</p><p>b</p>"_s << u"<p>aaaa</p><p>b</p>"_s << QString();
    QTest::newRow("no block") << u"aaaaaaaaaaa<b>bbbbbbbbbbbb</b>"_s << u"aaaaaaaaaaa<b>bbbbbbbbbbbb</b>"_s
                              << QString();
}

// A page read in two parts from 10 characters on.
void TestReleaseNotesText::splitAtTopLevel()
{
    QFETCH(QString, html);
    QFETCH(QString, first);
    QFETCH(QString, rest);
    const ReleaseNotesText::Parts parts = ReleaseNotesText::splitAtTopLevel(html, 10);
    QCOMPARE(parts.first, first);
    QCOMPARE(parts.rest, rest);
}

void TestReleaseNotesText::toText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain text") << u"What is new"_s << u"What is new"_s;
    QTest::newRow("white space run together") << u"  a \n\t b  "_s << u"a b"_s;
    QTest::newRow("white space kept in pre") << u"<pre>a  b\n c</pre>d"_s << u"a  b\n c\nd"_s;
    // Block edges that meet give one line break, not several: between "three" and "x" both ul and
    // li open. The closing ul leaves a break at the end of the text.
    QTest::newRow("a line per block")
        << u"<h1>Title</h1><p>one<p>two<br>three<ul><li>x<li>y</ul>"_s << u"Title\none\ntwo\nthree\nx\ny\n"_s;
    QTest::newRow("inline elements keep the line")
        << u"a <b>bold</b> and <a href=\"u\">link</a>."_s << u"a bold and link."_s;
    QTest::newRow("cells apart by tabs") << u"<table><tr><td>a<td>b<tr><td>c</table>"_s << u"a\tb\nc\n"_s;
    // The no-break space stays U+00A0 and is not run together with ordinary white space.
    QTest::newRow("references") << u"&lt;b&gt; &amp; &quot;&#65;&#x42;&nbsp;&hellip;"_s
                                << u"<b> & \"AB\u00a0\u2026"_s;
    // What names no character stays as written: an unknown name, a lone surrogate, zero, and a
    // bare ampersand.
    QTest::newRow("no reference") << u"a & b &unknown; &#xD800; &#0; &"_s
                                  << u"a & b &unknown; &#xD800; &#0; &"_s;
    QTest::newRow("head, script, style and comments left out")
        << u"<html><head><title>T</title><style>p{}</style></head><body><script>x()</script>"
           u"<!-- c -->notes</body></html>"_s
        << u"notes"_s;
    QTest::newRow("a '<' that opens no tag") << u"1 < 2 <3"_s << u"1 < 2 <3"_s;
    QTest::newRow("a tag left open drops the rest") << u"a<b title=\"x"_s << u"a"_s;
}

void TestReleaseNotesText::toText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(ReleaseNotesText::toText(html), text);
}

void TestReleaseNotesText::breakLongLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("broken");
    QTest::newRow("short lines stay") << u"abcd\nefgh\n"_s << u"abcd\nefgh\n"_s;
    QTest::newRow("at the last blank, which goes") << u"ab cd efgh"_s << u"ab cd\nefgh"_s;
    // The blank is the ninth character, just past the limit; since it is dropped, the line before
    // it is exactly 8 long.
    QTest::newRow("a blank right at the limit") << u"abcdefgh ij"_s << u"abcdefgh\nij"_s;
    QTest::newRow("at a line separator, which goes") << u"abcde\u2028fghij"_s << u"abcde\nfghij"_s;
    // The blank at index 8 would do for a break, as in the row above, but the separator at index 5
    // ends a line and goes first. What follows, "fg hijkl", is 8 long and stays whole.
    QTest::newRow("at a line's end before a later blank") << u"abcde\u2028fg hijkl"_s << u"abcde\nfg hijkl"_s;
    QTest::newRow("at a tab") << u"abcdef\tghij"_s << u"abcdef\nghij"_s;
    // The one blank, at index 1, would leave a line of a single letter, so the text is cut at 8
    // instead, and no character is dropped.
    QTest::newRow("no blank in the second half: at the limit")
        << u"a bcdefghijklmnopq"_s << u"a bcdefg\nhijklmno\npq"_s;
    QTest::newRow("only long lines") << u"ab\nabcdefghijklmnopqrs\nc"_s
                                     << u"ab\nabcdefgh\nijklmnop\nqrs\nc"_s;
    QTest::newRow("empty") << QString() << QString();
}

// Lines of at most 8 characters.
void TestReleaseNotesText::breakLongLines()
{
    QFETCH(QString, text);
    QFETCH(QString, broken);
    const QString got = ReleaseNotesText::breakLongLines(text, 8);
    QCOMPARE(got, broken);
    // The bound is checked apart from the expected text, so a row whose expectation is itself too
    // long fails too.
    for (const QString &line : got.split(u'\n'))
        QVERIFY(line.size() <= 8);
}

// Letters keep up to the bound of combining marks, in either plane, each letter its own.
void TestReleaseNotesText::withMarksBounded()
{
    const QString acute = QStringLiteral("\u0301");
    // This mark takes two UTF-16 units, so four of them are 8 QChars. The bound counts marks, not
    // units: 2 of them keep 4 QChars.
    const QString tag = QString::fromUcs4(U"\U000E0101"); // a mark beyond the first plane
    QCOMPARE(ReleaseNotesText::withMarksBounded(u"a"_s + acute.repeated(5) + u"b"_s + acute.repeated(2), 3),
             u"a"_s + acute.repeated(3) + u"b"_s + acute.repeated(2));
    QCOMPARE(ReleaseNotesText::withMarksBounded(u"x"_s + tag.repeated(4) + u" y"_s, 2),
             u"x"_s + tag.repeated(2) + u" y"_s);
    QCOMPARE(ReleaseNotesText::withMarksBounded(u"plain text", 0), QStringLiteral("plain text"));
}

void TestReleaseNotesText::lastWordEnd_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("a word cut") << QByteArray("Line 106997 of a very") << QByteArray("Line 106997 of a ");
    // The blank inside the unfinished tag is no place to end; the cut goes back to before its '<',
    // 11 bytes from the end.
    QTest::newRow("a tag cut") << QByteArray("<p>one</p><p class=\"x") << QByteArray("<p>one</p>");
    // The last byte begins a two-byte UTF-8 character whose second byte is gone; it goes together
    // with the word it belongs to.
    QTest::newRow("a character cut") << QByteArray("na\xc3\xafve caf\xc3") << QByteArray("na\xc3\xafve ");
    QTest::newRow("ends at a word") << QByteArray("a b\n") << QByteArray("a b\n");
    // The only blank lies more than 16 bytes from the end, out of reach, so the page is kept whole
    // rather than searched further.
    QTest::newRow("no word's end near the end: all")
        << QByteArray("a " + QByteArray(20, 'x')) << QByteArray("a " + QByteArray(20, 'x'));
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

// What of a page cut short is shown, looking back at most 16 bytes.
void TestReleaseNotesText::lastWordEnd()
{
    // The function returns a length, which must lie between 0 and the page's size for first() to
    // be valid; an empty page gives 0.
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, shown);
    QCOMPARE(page.first(ReleaseNotesText::lastWordEnd(page, 16)), shown);
}

void TestReleaseNotesText::withoutLayoutStyle_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    QTest::newRow("spacing out, colour kept")
        << u"<p style='letter-spacing:100000px; color: red'>x</p>"_s << u"<p style='color: red'>x</p>"_s;
    QTest::newRow("sizes, margins, indents and the font shorthand out")
        << u"<span style=\"font-size:900pt;margin:9px;text-indent:9px;-qt-block-indent:99;font:9px a;"
           u"font-weight:bold\">x</span>"_s
        << u"<span style=\"font-weight:bold\">x</span>"_s;
    // The doubled backslash is C++ quoting; the page holds \69, the CSS escape for the letter i,
    // which spells letter-spacing. The emptied style attribute stays.
    QTest::newRow("a property written with an escape is out")
        << u"<p style=\"letter-spac\\69ng:9px\">x"_s << u"<p style=\"\">x"_s;
    QTest::newRow("attributes of sizes and spacing out, others kept")
        << u"<td WIDTH=900 colspan=99 align=left><font size=+100 color=red><img src=a height=\"9\"/>"_s
        << u"<td colspan=99 align=left><font color=red><img src=a/>"_s;
    // Span values are written anew as bare numbers, so their quotes go, while the attribute's name
    // keeps its capitals.
    QTest::newRow("a table's grid kept")
        << u"<table border=1 cellpadding=9 cellspacing=3><tr><td ROWSPAN=\"2\" colspan='3'>x</table>"_s
        << u"<table border=1><tr><td ROWSPAN=2 colspan=3>x</table>"_s;
    // Values are clamped: a border to 4, spans to between 1 and 1000, so -4 becomes 1. A span that
    // is no number becomes 1, and so does a border without a value.
    QTest::newRow("a table's grid bounded")
        << u"<table border=100000><tr><td colspan=99999 rowspan=-4><td colspan=x><table border>"_s
        << u"<table border=4><tr><td colspan=1000 rowspan=1><td colspan=1><table border=1>"_s;
    // The comment goes but the blanks on both sides of it stay, hence two before h1, whose rule is
    // kept though emptied.
    QTest::newRow("a style sheet keeps only the kept properties")
        << u"<style>p { font-size: 900px; color: blue } /* c */ h1{margin:9px}</style>x"_s
        << u"<style>p {color: blue}  h1{}</style>x"_s;
    QTest::newRow("a '>' in a quoted value")
        << u"<a title=\"x>y\" width=3>z</a>"_s << u"<a title=\"x>y\">z</a>"_s;
    QTest::newRow("text, end tags, comments and scripts as written")
        << u"a <b>c</b><!-- <p width=9> --><script>w(\"<p width=9>\")</script> d > e"_s
        << u"a <b>c</b><!-- <p width=9> --><script>w(\"<p width=9>\")</script> d > e"_s;
}

// What a page sets of sizes and spacing is left out, the rest stays as written.
void TestReleaseNotesText::withoutLayoutStyle()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QCOMPARE(ReleaseNotesText::withoutLayoutStyle(html), kept);
}

GLINTAR_TEST_GUILESS_MAIN(TestReleaseNotesText)
#include "tst_release_notes_text.moc"
