/*
 * Loads named pictures from one folder into a cache shared by the whole process. Lookups go
 * through entry(), which reads both files on the first request and stores the result even when
 * nothing loaded, so a missing picture is not tried again until setFolder() empties the cache.
 */
#include "mainwindow/Pictures.h"

#include <QDir>

QHash<QString, Pictures::Entry> &Pictures::cache()
{
    static QHash<QString, Entry> entries;
    return entries;
}

QString &Pictures::folderPath()
{
    static QString path;
    return path;
}

void Pictures::setFolder(const QString &folder)
{
    folderPath() = folder;
    cache().clear();
}

QString Pictures::folder()
{
    return folderPath();
}

const Pictures::Entry &Pictures::entry(const QString &name)
{
    auto found = cache().find(name);
    if (found == cache().end()) {
        Entry loaded;
        // A name from our own code only, but never let it climb out of the folder.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String(".."))) {
            const QDir dir(folderPath());
            loaded.normal.load(dir.filePath(name + QStringLiteral(".png")));
            loaded.doubleRes.load(dir.filePath(name + QStringLiteral("@2x.png")));
            // Ratio 2 makes a file 64 pixels wide draw 32 units wide, the same room as its normal
            // twin.
            if (!loaded.doubleRes.isNull())
                loaded.doubleRes.setDevicePixelRatio(2.0);
        }
        found = cache().insert(name, loaded);
    }
    // The reference points into the hash: a later insert or setFolder() can invalidate it, so copy
    // what is needed before the next lookup.
    return *found;
}

QPixmap Pictures::normal(const QString &name)
{
    return entry(name).normal;
}

QPixmap Pictures::forRatio(const QString &name, qreal devicePixelRatio)
{
    const Entry &e = entry(name);
    if (devicePixelRatio > 1.0 && !e.doubleRes.isNull())
        return e.doubleRes;
    // Even at ratio 1 the double image stands in when the normal one did not load.
    return e.normal.isNull() ? e.doubleRes : e.normal;
}

QIcon Pictures::icon(const QString &name)
{
    const Entry &e = entry(name);
    QIcon icon;
    if (!e.normal.isNull())
        icon.addPixmap(e.normal);
    if (!e.doubleRes.isNull())
        icon.addPixmap(e.doubleRes);
    return icon;
}
