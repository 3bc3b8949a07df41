/*
 * Turns JSON values into integers, Booleans and text, throwing where a value does not fit. The
 * read functions fetch by key through member and then convert. toInteger and toText also take bare
 * values, such as array elements.
 */
#include "device/model/JsonRead.h"

#include <cmath>
#include <stdexcept>

namespace GLJson {

const nlohmann::json &member(const nlohmann::json &form, const char *key)
{
    return form.at(key);
}

std::int64_t toInteger(const nlohmann::json &value)
{
    // Must come before the next test, which is also true for unsigned numbers.
    if (value.is_number_unsigned())
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // The upper bound is itself refused: 2^63 is one past the largest signed value, while
        // -2^63 still fits.
        const double d = value.get<double>();
        // Casting a double outside the 64-bit range is undefined; refuse it instead.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            throw std::out_of_range("number outside the 64-bit integer range");
        return static_cast<std::int64_t>(d);
    }
    // Booleans convert to 0 and 1; texts, null, arrays and objects throw type_error.
    return value.get<std::int64_t>();
}

std::int64_t readInteger(const nlohmann::json &form, const char *key)
{
    return toInteger(member(form, key));
}

bool readBoolean(const nlohmann::json &form, const char *key)
{
    // Stricter than toInteger: a number 0 or 1 throws here.
    return member(form, key).get<bool>();
}

QString readText(const nlohmann::json &form, const char *key)
{
    return QString::fromStdString(member(form, key).get<std::string>());
}

QString toText(const nlohmann::json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace GLJson
