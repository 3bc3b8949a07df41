/*
 * Compares a control's two limits and, when they are inverted, hands the unit's link a function
 * that words the warning.
 */
#include "widgets/value/ValueRange.h"

#include "core/VorloCore.h"
#include "device/Glintar.h"

namespace ValueWidgets {

void NoteRange(Glintar &unit, const GLControl &record)
{
    // Equal limits are a valid range: 4 to 4 returns here, while 10 to 5 goes on and reports that
    // values above 5 go out as 5 and others as 10.
    if (record.controlValueMin <= record.controlValueMax)
        return;
    // The function holds references, so it can run only while unit and record exist.
    unit.link().logNoise(UnitNoise::InvertedRange, VorloCore::kWarning, [&unit, &record] {
        const QString min = QString::number(record.controlValueMin);
        const QString max = QString::number(record.controlValueMax);
        return unit.identity().name + QStringLiteral(" gives control ") +
               QString::number(record.controlNumber) + QStringLiteral(" (") + record.controlName +
               QStringLiteral(") a minimum of ") + min + QStringLiteral(" above its maximum of ") + max +
               QStringLiteral(": the unit's range is wrong, and a value above ") + max +
               QStringLiteral(" is sent as ") + max + QStringLiteral(", any other as ") + min +
               QLatin1Char('.');
    });
}

} // namespace ValueWidgets
