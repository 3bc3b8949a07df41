#include "firmware/ProgramStep.h"

#include <QStringList>

bool ProgramStep::stringToStep(const QString &line)
{
    if (line.isEmpty())
        return false;
    const QStringList fields = line.split(QLatin1Char(' '));
    if (fields.size() > 2)
        return false;
    command = fields.at(0);
    argument = fields.size() == 2 ? fields.at(1) : QString();
    return true;
}
