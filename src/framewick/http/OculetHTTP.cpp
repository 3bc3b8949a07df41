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
    context.Print("<html><head><title>Oculet Control</title></head><body>");
    bool changed = false;
    const auto take = [&](const char *name, auto apply) {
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
    take("top", [&](qint64 n) { mHost.setEdge(Edge::Top, n); });
    take("bottom", [&](qint64 n) { mHost.setEdge(Edge::Bottom, n); });
    take("left", [&](qint64 n) { mHost.setEdge(Edge::Left, fromScreenLeft(screenLeft(), n)); });
    take("right", [&](qint64 n) { mHost.setEdge(Edge::Right, fromScreenLeft(screenLeft(), n)); });

    const qint64 top = mHost.edge(Edge::Top);
    const qint64 bottom = mHost.edge(Edge::Bottom);
    const qint64 left = mHost.edge(Edge::Left);
    const qint64 right = mHost.edge(Edge::Right);
    context.Print("<ul>");
    context.Print("<li>Top: " + QByteArray::number(top) + "</li>");
    context.Print("<li>Bottom: " + QByteArray::number(bottom) + "</li>");
    context.Print("<li>Left: " + QByteArray::number(left) + "</li>");
    context.Print("<li>Right: " + QByteArray::number(right) + "</li>");
    context.Print("</ul>");
    context.Print("</body></html>");
    context.StatusCode = 200;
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
