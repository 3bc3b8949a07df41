#pragma once
// The program's private folder for temporary image files ("wrenlet-update.s19",
// "temp-file.s19"): made once per run, exclusively and readable by the owner only (0700), so no
// other user can plant or swap a file that the bootloader tool then writes into a device. It is
// removed with its contents when the program ends.

#include <QString>

namespace FirmwareTemp {

// The folder's path; the empty text (with a level-3 log line) when it cannot be made.
[[nodiscard]] QString folder();

} // namespace FirmwareTemp
