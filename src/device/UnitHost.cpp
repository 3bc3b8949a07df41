/*
 * Gives a pure virtual method a body, reached by qualified call.
 */
#include "device/UnitHost.h"

#include "core/VorloCore.h"

void UnitHost::ShowSelectionPreferences()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("No preferences window to show the Selection page."));
}
