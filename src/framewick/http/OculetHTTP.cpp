#include "framewick/http/OculetHTTP.h"

#include "core/VorloCore.h"
#include "framewick/http/HTTPRequestContext.h"
#include "framewick/http/OculetPageHost.h"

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

} // namespace

qint64 OculetHTTP::Val(const QByteArray &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
        ++i;
    // The leading number only: sign, digits, fraction, exponent; no "nan", "inf" or hex.
    qsizetype j = i;
    if (j < text.size() && (text.at(j) == '+' || text.at(j) == '-'))
        ++j;
    const qsizetype digitsStart = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text.at(j))))
        ++j;
    qsizetype mantissaDigits = j - digitsStart;
    if (j < text.size() && text.at(j) == '.') {
        const qsizetype fractionStart = ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text.at(j))))
            ++j;
        mantissaDigits += j - fractionStart;
    }
    if (mantissaDigits == 0)
        return 0;
    if (j < text.size() && (text.at(j) == 'e' || text.at(j) == 'E')) {
        qsizetype k = j + 1;
        if (k < text.size() && (text.at(k) == '+' || text.at(k) == '-'))
            ++k;
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text.at(k)))) {
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text.at(k))))
                ++k;
            j = k;
        }
    }
    const QByteArray number = text.mid(i, j - i);
    const double value = std::strtod(number.constData(), nullptr);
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
