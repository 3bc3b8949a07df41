/*
 * Parses two textual dependency formats into lists of paths. The ninja reader works line by line
 * and attaches indented lines to the latest object header; the make reader works byte by byte,
 * because blanks may be escaped, and drops the target last.
 */
#include "DepsText.h"

namespace DepsText {

NinjaDeps readNinja(const QByteArray &text)
{
    static const QByteArray record = ": #deps";
    static const QByteArray notFound = ": deps not found";
    NinjaDeps deps;
    ObjectReads *current = nullptr;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (current)
                current->reads.append(QString::fromUtf8(line.trimmed()));
        } else if (const qsizetype at = line.indexOf(record); at > 0) {
            deps.objects.append({QString::fromUtf8(line.left(at)), {}});
            // Appending may move the list's elements, so the pointer is taken afresh after each
            // append.
            current = &deps.objects.last();
        } else if (line.endsWith(notFound)) {
            deps.unbuilt.append(QString::fromUtf8(line.chopped(notFound.size())));
            // Without this reset, indented lines that followed would be added to the previous
            // object.
            current = nullptr;
        }
    }
    return deps;
}

QStringList readMake(const QByteArray &text)
{
    QStringList words;
    QByteArray word;
    auto endWord = [&] {
        if (!word.isEmpty())
            words.append(QString::fromUtf8(word));
        word.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\\' && (next == '\n' || next == '\r')) {
            // Only the backslash is consumed here; the line end after it is read next as a blank,
            // and endWord ignores an empty word.
            endWord(); // a line splice
        } else if (c == '\\' && (next == ' ' || next == '#')) {
            word += next;
            ++i;
        } else if (c == '$' && next == '$') {
            word += '$';
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();
    // The target: the words up to the one that ends with its colon.
    for (qsizetype i = 0; i < words.size(); ++i) {
        // For "a.o: b.cpp c.h" the words are "a.o:", "b.cpp" and "c.h", and the last two are
        // returned. Text with no such word is returned whole.
        if (words[i].endsWith(QLatin1Char(':')))
            return words.mid(i + 1);
    }
    return words;
}

} // namespace DepsText
