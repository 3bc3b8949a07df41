// The device description reader (the JSON of simulated-unit and menu-cache files) on arbitrary
// bytes: a description that is no JSON, or fails its checks, is refused; no exception may
// leave it.

#include "device/Glintar.h"
#include "support/UnitSetup.h"

#include <nlohmann/json.hpp>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const UnitContext services; // every service the default
    const nlohmann::json description =
        nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (description.is_discarded())
        return 0;
    for (const bool simulated : {false, true}) {
        const auto unit = Glintar::create(services, nullptr);
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = simulated; });
        if (unit->files().setJSON(description))
            (void)unit->files().JSON();
    }
    return 0;
}
