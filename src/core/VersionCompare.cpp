/*
 * Turns each version text into a list of numbers with runs() and compares the two lists position
 * by position in IsOlderVersion, so it makes no difference which characters separate the numbers.
 */
#include "core/VersionCompare.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace UpdaterEngine {
namespace {

std::vector<qint64> runs(const QString &text)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    std::vector<qint64> list;
    bool open = false;
    qint64 value = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= u'0' && code <= u'9') {
            const int digit = code - u'0';
            // The test comes before the multiplication because signed overflow is undefined. Once
            // value is kMax, each further digit keeps it there.
            value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
            open = true;
        } else if (open) {
            list.push_back(value);
            value = 0;
            open = false;
        }
    }
    // A run that reaches the end of the text has no separator to close it.
    if (open)
        list.push_back(value);
    return list;
}

} // namespace

bool IsOlderVersion(const QString &a, const QString &b)
{
    const std::vector<qint64> ra = runs(a);
    const std::vector<qint64> rb = runs(b);
    const size_t n = std::max(ra.size(), rb.size());
    for (size_t i = 0; i < n; ++i) {
        const qint64 x = i < ra.size() ? ra[i] : 0;
        const qint64 y = i < rb.size() ? rb[i] : 0;
        if (x != y)
            return x < y;
    }
    return ra.size() < rb.size();
}

} // namespace UpdaterEngine
