#include "firmware/FirmwareTemp.h"

#include "core/VorloCore.h"

#include <QDir>
#include <QTemporaryDir>

QString FirmwareTemp::folder()
{
    // QTemporaryDir creates with mkdtemp: a new name, mode 0700, never an existing folder.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/glintar-firmware-XXXXXX"));
    if (!dir.isValid()) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Cannot make the private temporary folder: ") + dir.errorString());
        return {};
    }
    return dir.path();
}
