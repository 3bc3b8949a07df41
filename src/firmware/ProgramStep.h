#pragma once
// One step of a software file's update script: a command and its argument.

#include <QString>
#include <optional>

class ProgramStep {
public:
    QString command;
    QString argument; // empty when the line has one field

    // Splits a script line at every single blank: one field is a command, two a command and its
    // argument. False for an empty line or three or more fields (two blanks in a row enclose an
    // empty field); the step is then left unchanged.
    [[nodiscard]] bool stringToStep(const QString &line);

    // Where a script line splits, by the rule of stringToStep, for a line as text or as bytes:
    // the index of its one blank, -1 for a line of one field, nothing for a line that is no step.
    template <typename View, typename Char>
    [[nodiscard]] static std::optional<qsizetype> splitAt(View line, Char blank)
    {
        if (line.isEmpty())
            return std::nullopt;
        const qsizetype at = line.indexOf(blank);
        if (at >= 0 && line.sliced(at + 1).contains(blank))
            return std::nullopt;
        return at;
    }
};

// Two texts, which move as plain bytes: a long script grows in place rather than step by step.
Q_DECLARE_TYPEINFO(ProgramStep, Q_RELOCATABLE_TYPE);
