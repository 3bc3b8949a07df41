// The update feed reader on an arbitrary answer of the update server: text that does not parse
// finds nothing, and an offer is made only for a version newer than the running one. The length
// is the signed number the attribute starts with, so it is negative only after a minus sign.

#include "core/VersionCompare.h"
#include "update/AppcastFeed.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString running = QStringLiteral("3.2.2");
    const UpdaterEngine::AppcastResult result =
        UpdaterEngine::ReadAppcast(text, running, QStringLiteral("de"));
    if (!result.parsed && (result.FoundCurrentVersion || result.FoundOldVersion || result.FoundNewVersion))
        std::abort();
    if (result.FoundNewVersion && (!UpdaterEngine::IsOlderVersion(running, result.offer.version) ||
                                   (result.offer.installerLength < 0 && !text.contains('-'))))
        std::abort();
    return 0;
}
