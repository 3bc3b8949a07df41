#pragma once
// Readers for members of the description JSON with the failure behaviour the description
// reader relies on: a missing member or a member of the wrong kind throws at that member.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace GLJson {

// The member `key` of `form`; throws nlohmann::json::out_of_range when it is missing and
// nlohmann::json::type_error when `form` is no object.
const nlohmann::json &member(const nlohmann::json &form, const char *key);

// An integer as a signed 64-bit number. Integers are taken as they are (unsigned numbers
// above the signed range wrap, as a 64-bit cast does); a fractional number is cut towards zero
// and must lie inside the 64-bit range; Booleans convert to 0 and 1 as the JSON library
// converts them. Anything else throws nlohmann::json::type_error.
std::int64_t toInteger(const nlohmann::json &value);
std::int64_t readInteger(const nlohmann::json &form, const char *key);

bool readBoolean(const nlohmann::json &form, const char *key);
QString readText(const nlohmann::json &form, const char *key);

// A value turned into text: a JSON text as it is, anything else in its JSON notation.
QString toText(const nlohmann::json &value);

// A text as a JSON string holds it (UTF-8).
inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace GLJson
