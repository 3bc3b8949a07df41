#pragma once
// The one redaction of the user information in addresses ("https://user:password@host/...")
// for everything the programs log: the debug log and its recent-log ring (VorloCore) and the
// updater's transfer trace. An address in a feed, a release-notes link or a proxy setting may
// carry a user and password; the logs reach bug reports and support mails.

#include <QByteArray>
#include <QString>

namespace AddressRedaction {

// text with the user information of every address in it replaced: "https://me:pw@host/x" becomes
// "https://[redacted]@host/x". An address is anything after "://"; its authority runs to the
// first "/", "?" or "#" or to where the text around it goes on (a blank, a line break, a double
// quote, an angle bracket), and everything up to the authority's last "@" is its user
// information, apostrophes, parentheses, commas and semicolons included (a password may hold
// them). An "@" past the authority (in a path or a query) is left alone. Addresses joined without
// a blank ("https://h1,https://me:pw@h2") are each redacted. Any other text is unchanged. One
// pass over the text: the time grows with its length alone.
[[nodiscard]] QString redactUserInfo(const QString &text);

// The same for bytes in any ASCII-compatible encoding (a libcurl trace line); bytes outside ASCII
// pass through unchanged.
[[nodiscard]] QByteArray redactUserInfo(const QByteArray &text);

} // namespace AddressRedaction
