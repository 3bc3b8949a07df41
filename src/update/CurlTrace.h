#pragma once
// The transfer trace that "Updater.log" holds: libcurl's informational text and the header lines
// sent and received, never a body or TLS bytes. Credentials and cookies in header lines are
// replaced before they reach the trace, so the log can be attached to a support mail.

#include <QByteArray>

namespace CurlTrace {

// What one debug callback delivered.
enum class Kind { Text, HeaderIn, HeaderOut };

// Appends data (one or more lines) to trace as "* text", "< header" or "> header" lines, each
// ending in "\n". The values of Authorization, Proxy-Authorization, Cookie and Set-Cookie headers
// become "[redacted]", in header lines and where libcurl's own text lines repeat them (HTTP/2 and
// HTTP/3 requests), and so do the user names libcurl's text lines give and the "user:password@"
// of any address (AddressRedaction). trace grows to at most maxBytes; what does not fit is dropped.
void append(QByteArray &trace, Kind kind, const QByteArray &data, qsizetype maxBytes);

// One header line with its secret value redacted; any other line unchanged.
[[nodiscard]] QByteArray redactHeaderLine(const QByteArray &line);

// One line of libcurl's own text with the user name it names redacted ("Proxy auth using Basic
// with user '[redacted]'"), and so the value of a secret header it names in any of its text forms
// ("h2h3 [authorization: [redacted]]", "[HTTP/2] [1] [cookie: [redacted]]"); any other line
// unchanged.
[[nodiscard]] QByteArray redactTextLine(const QByteArray &line);

} // namespace CurlTrace
