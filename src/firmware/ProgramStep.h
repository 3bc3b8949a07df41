#pragma once
// One step of a software file's update script: a command and its argument.

#include <QString>

class ProgramStep {
public:
    QString command;
    QString argument; // empty when the line has one field

    // Splits a script line at every single blank: one field is a command, two a command and its
    // argument. False for an empty line or three or more fields (two blanks in a row enclose an
    // empty field); the step is then left unchanged.
    [[nodiscard]] bool stringToStep(const QString &line);
};

// Two texts, which move as plain bytes: a long script grows in place rather than step by step.
Q_DECLARE_TYPEINFO(ProgramStep, Q_RELOCATABLE_TYPE);
