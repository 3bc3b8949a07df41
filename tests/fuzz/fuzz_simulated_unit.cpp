// The older text form of the simulated-unit file on arbitrary bytes: the reader stops where the
// layout breaks, and what it read stays within what the file can hold.

#include "device/files/SimTextForm.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (!SimTextForm::isJsonForm(bytes))
        (void)SimTextForm::parse(bytes);
    return 0;
}
