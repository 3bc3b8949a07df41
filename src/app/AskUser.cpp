/*
 * Stands in for a caution box: logs the message as an error, ignores the other texts and answers
 * Cancel.
 */
#include "app/AskUser.h"

#include "core/VorloCore.h"

AskUser::CautionAnswer AskUser::askCaution(const QString &message, const QString &, const QString &,
                                           const QString &)
{
    VorloCore::Log(VorloCore::kError, QStringLiteral("No caution box to show, taken as Cancel: ") + message);
    return CautionAnswer::Cancel;
}
