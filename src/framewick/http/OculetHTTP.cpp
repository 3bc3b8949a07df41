#include "framewick/http/OculetHTTP.h"

#include "core/VorloCore.h"
#include "framewick/http/HTTPRequestContext.h"
#include "framewick/http/OculetPageHost.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace fw {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// | |left| - |number| | without overflow: both are held to ±INT64_MAX first.
qint64 fromScreenLeft(qint64 left, qint64 number)
{
    const auto magnitude = [](qint64 v) {
        return v == std::numeric_limits<qint64>::min() ? kMax : std::llabs(v);
    };
    const qint64 a = magnitude(left);
    const qint64 b = magnitude(number);
    return a > b ? a - b : b - a;
}

bool isSign(char c)
{
    return c == '+' || c == '-';
}

// Where the run of digits from at ends.
qsizetype afterDigits(const QByteArray &text, qsizetype at)
{
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text.at(at))))
        ++at;
    return at;
}

// Where an exponent that begins at at ends ("e" or "E", a sign, one digit or more), or at when
// none begins there: a bare "e" is not part of the number.
qsizetype exponentEnd(const QByteArray &text, qsizetype at)
{
    if (at >= text.size() || (text.at(at) != 'e' && text.at(at) != 'E'))
        return at;
    qsizetype digits = at + 1;
    if (digits < text.size() && isSign(text.at(digits)))
        ++digits;
    const qsizetype end = afterDigits(text, digits);
    return end > digits ? end : at;
}

// Where the number that begins at start ends (sign, digits, fraction, exponent; no "nan", "inf"
// or hex), or start when none begins there: a mantissa needs a digit before or after its point.
qsizetype numberEnd(const QByteArray &text, qsizetype start)
{
    qsizetype at = start;
    if (at < text.size() && isSign(text.at(at)))
        ++at;
    const qsizetype wholeEnd = afterDigits(text, at);
    qsizetype digits = wholeEnd - at;
    at = wholeEnd;
    if (at < text.size() && text.at(at) == '.') {
        const qsizetype fractionEnd = afterDigits(text, at + 1);
        digits += fractionEnd - (at + 1);
        at = fractionEnd;
    }
    if (digits == 0)
        return start;
    return exponentEnd(text, at);
}

// The value truncated toward zero and held to ±INT64_MAX.
qint64 heldWhole(double value)
{
    if (!std::isfinite(value))
        return value > 0 ? kMax : -kMax;
    const double truncated = std::trunc(value);
    // 2^63 is the first double past the range.
    if (truncated >= 9223372036854775808.0)
        return kMax;
    if (truncated <= -9223372036854775808.0)
        return -kMax;
    return static_cast<qint64>(truncated);
}

} // namespace

qint64 OculetHTTP::Val(const QByteArray &text)
{
    qsizetype start = 0;
    while (start < text.size() && (text.at(start) == ' ' || text.at(start) == '\t'))
        ++start;
    const qsizetype end = numberEnd(text, start);
    if (end == start)
        return 0;
    return heldWhole(std::strtod(text.mid(start, end - start).constData(), nullptr));
}

void OculetHTTP::HandleRequest(HTTPRequestContext &context)
{
    using Edge = OculetPageHost::Edge;
    context.StatusCode = 200;
    bool changed = false;
    const auto take = [&](const QByteArray &name, auto apply) {
        const QByteArray value = context.Variable(name);
        if (value.isEmpty())
            return;
        changed = true;
        apply(Val(value));
    };
    const auto screenLeft = [this]() -> qint64 {
        const std::optional<qint64> left = mHost.outputScreenLeft();
        if (!left)
            throw std::runtime_error("the output screen is gone");
        return *left;
    };
    // The names as literals: looking them up allocates nothing.
    take(QByteArrayLiteral("top"), [&](qint64 n) { mHost.setEdge(Edge::Top, n); });
    take(QByteArrayLiteral("bottom"), [&](qint64 n) { mHost.setEdge(Edge::Bottom, n); });
    take(QByteArrayLiteral("left"),
         [&](qint64 n) { mHost.setEdge(Edge::Left, fromScreenLeft(screenLeft(), n)); });
    take(QByteArrayLiteral("right"),
         [&](qint64 n) { mHost.setEdge(Edge::Right, fromScreenLeft(screenLeft(), n)); });

    const std::array<qint64, 4> edges = {mHost.edge(Edge::Top), mHost.edge(Edge::Bottom),
                                         mHost.edge(Edge::Left), mHost.edge(Edge::Right)};
    const auto [top, bottom, left, right] = edges;
    // The page changes only with the edges: made again only when they have changed.
    if (mPage.isEmpty() || edges != mPageEdges) {
        mPageEdges = edges;
        mPage =
            "<html><head><title>Oculet Control</title></head><body><ul><li>Top: " + QByteArray::number(top) +
            "</li><li>Bottom: " + QByteArray::number(bottom) + "</li><li>Left: " + QByteArray::number(left) +
            "</li><li>Right: " + QByteArray::number(right) + "</li></ul></body></html>";
    }
    context.Print(mPage);
    if (!changed)
        return;
    mHost.SendSelection();
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Web Selection - Top: %1 Bot: %2 Left: %3 Right: %4")
                                         .arg(top)
                                         .arg(bottom)
                                         .arg(left)
                                         .arg(right));
}

} // namespace fw
