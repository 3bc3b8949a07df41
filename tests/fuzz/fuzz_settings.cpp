// The settings file reader on arbitrary bytes: the header, the saved identity and every control
// line, which is either taken (a control number in range) or skipped with a reason.

#include "device/files/SettingsFile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const SettingsFile::Contents file = SettingsFile::read(bytes);
    for (const QString &line : file.controlLines) {
        const SettingsFile::ControlLine entry = SettingsFile::parseControlLine(line);
        if (entry.kind != SettingsFile::ControlLine::Kind::Skip && (entry.number < 0 || entry.number > 255))
            std::abort();
    }
    return 0;
}
