// The menu-cache reader on an arbitrary file: a file that cannot be loaded is refused and, once
// rejected, leaves the unit with no menus and no controls.

#include "device/Glintar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const UnitContext services; // every service the default
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unit.cached.json"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const auto unit = Glintar::create(services, nullptr);
    if (!unit->files().MenuCacheRead(path, false)) {
        unit->files().MenuCacheReject(path);
        if (!unit->GLMenus().isEmpty())
            std::abort();
        for (const auto &control : unit->GLControls())
            if (control)
                std::abort();
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".bad"));
    return 0;
}
