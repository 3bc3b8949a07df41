/*
 * Turns a live exception into plain text and numbers. fromCurrentException rethrows the current
 * exception to recover its type, passes a std::exception to describe and names anything else
 * through the C++ ABI. Both paths get readable type names from demangle.
 */
#include "platform/crash/CaughtException.h"

#include "platform/crash/RuntimeException.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

QString CaughtException::demangle(const char *mangledName)
{
    if (!mangledName)
        return {};
    int status = 0;
    char *readable = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    if (status != 0 || !readable) {
        std::free(readable);
        return QString::fromLatin1(mangledName);
    }
    QString name = QString::fromLatin1(readable);
    std::free(readable);
    return name;
}

CaughtException CaughtException::describe(const std::exception &e)
{
    CaughtException caught;
    caught.type = demangle(typeid(e).name());
    caught.message = QString::fromUtf8(e.what());
    // The stored QString then replaces the what() text.
    if (const auto *runtime = dynamic_cast<const RuntimeException *>(&e)) {
        caught.message = runtime->message();
        caught.errorNumber = runtime->errorNumber();
        caught.stack = runtime->stack();
    }
    return caught;
}

CaughtException CaughtException::fromCurrentException()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    // An exception_ptr cannot be inspected directly; throwing it again lets the catch clauses sort
    // it.
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &e) {
        return describe(e);
    } catch (...) {
        CaughtException caught;
        caught.type = QStringLiteral("unknown exception");
        // Covers throws of other types: after throw 5 the type reads "int".
        if (const std::type_info *type = abi::__cxa_current_exception_type())
            caught.type = demangle(type->name());
        return caught;
    }
}
