/*
 * Lists the headers on disk and tells whether one of them has a conditional directive, judging by
 * the text alone.
 */
#include "SourceHeaders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

bool hasConditional(const QString &path)
{
    static const QRegularExpression directive(QStringLiteral("^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)\\b"),
                                              QRegularExpression::MultilineOption);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return directive.match(QString::fromUtf8(file.readAll())).hasMatch();
}

} // namespace

SourceHeaders SourceHeaders::read(const QString &srcDir)
{
    SourceHeaders tree;
    const QDir src(srcDir);
    QDirIterator it(srcDir, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.headers.append(src.relativeFilePath(path));
        // Once one conditional is found, the remaining headers are listed without being opened.
        tree.anyConditional = tree.anyConditional || hasConditional(path);
    }
    // The iterator promises no order.
    tree.headers.sort();
    return tree;
}
