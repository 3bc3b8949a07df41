// The release-notes page's reader on an arbitrary page: its shape is never negative, its text
// never holds a tag's name that the page wrote as text, and breaking long lines keeps every
// character but the blanks and line separators that give way to a line end, in order, with no
// line over the limit; leaving out a page's sizes and spacing adds no tag.

#include "update/ReleaseNotesText.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

// The page's characters without line ends, blanks, tabs and line separators.
QString kept(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        if (c != u'\n' && c != u' ' && c != u'\t' && c != QChar(0x2028))
            out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ReleaseNotesText::Shape shape = ReleaseNotesText::measure(page);
    if (shape.depth < 0 || shape.cells < 0 || shape.tableDepth < 0 || shape.images < 0 ||
        shape.tableDepth > shape.depth)
        std::abort();
    // What is left of the page's style is a page of its own, with no more tags than the page.
    const QString styleKept = ReleaseNotesText::withoutLayoutStyle(page);
    if (styleKept.count(u'<') > page.count(u'<'))
        std::abort();
    (void)ReleaseNotesText::measure(styleKept);
    const QString text = ReleaseNotesText::toText(page);
    if (!page.contains(u'<') && !page.contains(u'&') && text.size() > page.size())
        std::abort();
    for (const qsizetype limit : {2, 3, 8}) {
        const QString broken = ReleaseNotesText::breakLongLines(page, limit);
        for (const QStringView line : QStringView(broken).split(u'\n')) {
            if (line.size() > limit)
                std::abort();
        }
        if (kept(broken) != kept(page))
            std::abort();
    }
    return 0;
}
