#pragma once
// Which kind of unit a Glintar object talks to and how: chosen by Startup from the HID product
// (or the simulated flag), the kernel header reply and the system-info reply. The unit holds one,
// hands it out whole (Glintar::variant) and changes it only in its own steps (Startup,
// KernelHeaderReceived, ProtocolVersionKnown, MarkSimulated).

#include <QtGlobal>

struct GlintarVariant {
    // Protocol variants (USBCommVersion) chosen by Startup from the HID product.
    enum CommVersion : int {
        kVariantDefault = 0,   // none of the rules matched
        kVariantPid802 = 1,    // product id 0x802
        kVariantGlintar20 = 2, // "Glintar 2.0" with product id 0x803
        kVariantSimulated = 3,
        kVariantPid800 = 4,    // product id 0x800 or 0x810
        kVariantEnhanced = 6,  // "Glintar Enhanced" (has the USB enhancement module)
        kVariantKBoot = 8,     // "Kinetis Bootloader"
        kVariantGlintar30 = 9, // "Glintar 3.0"
    };

    // A unit made from a file (the simulated-unit loader, the menu-cache reader) is simulated.
    bool simulated = false;
    bool kboot = false;      // the Kinetis bootloader device
    bool inKernel = false;   // the unit runs its kernel
    bool hasWrenlet = false; // has the USB enhancement module
    qint64 USBCommVersion = kVariantDefault;
    // From the system-info reply; 1 when the unit does not know the request.
    quint8 protocolVersion = 0;
};
