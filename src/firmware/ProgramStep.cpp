/*
 * Turns a script line into command and argument by the split rule ScriptReader also uses on bytes.
 */
#include "firmware/ProgramStep.h"

bool ProgramStep::stringToStep(const QString &line)
{
    const std::optional<qsizetype> blank = splitAt(QStringView(line), u' ');
    if (!blank)
        return false;
    command = *blank < 0 ? line : line.first(*blank);
    // A trailing blank also gives an empty argument: "ab " splits at 2, leaving nothing after it.
    argument = *blank < 0 ? QString() : line.sliced(*blank + 1);
    return true;
}
