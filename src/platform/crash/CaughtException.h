#pragma once
// What a report says about an exception no handler caught: its type (the demangled class name),
// its message, its error number and the stack it recorded when made (only our RuntimeException
// records one). A plain value, so it can be handed from a worker thread to the GUI thread.

#include <QString>
#include <QStringList>
#include <exception>

struct CaughtException {
    QString type;
    QString message;
    int errorNumber = 0;
    QStringList stack;

    // Describes e by its dynamic type; a RuntimeException adds its error number and stack.
    [[nodiscard]] static CaughtException describe(const std::exception &e);
    // Describes the exception being handled (inside a catch block or a terminate handler);
    // "unknown exception" for one that is no std::exception, an empty type when there is none.
    [[nodiscard]] static CaughtException fromCurrentException();
    // The readable form of a mangled type name ("std::runtime_error"); the name itself when it
    // cannot be demangled.
    [[nodiscard]] static QString demangle(const char *mangledName);
};
