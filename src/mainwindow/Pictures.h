#pragma once
// The pictures shipped beside the program: each is a pair of files in the resources folder,
// "<name>.png" and the same image at double resolution "<name>@2x.png". A picture is loaded on
// its first use and kept. Missing or unreadable files give a null picture, never an error.
// GUI thread only.

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

class Pictures {
public:
    // The folder the files are read from; a later call forgets what was loaded.
    static void setFolder(const QString &folder);
    [[nodiscard]] static QString folder();

    // The normal-resolution image (null when its file is missing or unreadable).
    [[nodiscard]] static QPixmap normal(const QString &name);
    // The image for a device of that pixel ratio: the @2x file (marked as ratio 2) when the
    // ratio is above 1 and that file exists, else the normal one.
    [[nodiscard]] static QPixmap forRatio(const QString &name, qreal devicePixelRatio);
    // Both representations as one icon (empty when neither file exists).
    [[nodiscard]] static QIcon icon(const QString &name);

private:
    struct Entry {
        QPixmap normal;
        QPixmap doubleRes;
    };
    static const Entry &entry(const QString &name);
    static QHash<QString, Entry> &cache();
    static QString &folderPath();
};
