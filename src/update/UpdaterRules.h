#pragma once
// The update engine's pure rules: the registry key and host taken from the feed address, the
// application name from the executable's, the system proxy text, the transfer log's text, the
// message of a failed installer download.
// No state, no I/O; tested alone.

#include <QByteArray>
#include <QString>
#include <optional>

struct HTTPSocket;

namespace UpdaterEngine {

// Every "/" becomes "-", then every ":" is removed.
[[nodiscard]] QString RegistryKeyName(const QString &url);

// The text between the first "//" and the next "/" (or the end); a written port stays part of
// it. Empty when the address has no "//".
[[nodiscard]] QString HostOfURL(const QString &url);

// The name to look up for a FeedHost: without any "user@" and without a ":port" (a bracketed
// IPv6 address loses its brackets).
[[nodiscard]] QString LookupName(const QString &feedHost);

// The executable's file name with the first ".exe", then the first ".app", then the first
// ".debug" removed, each found without regard to case wherever it stands.
[[nodiscard]] QString AppNameFromExecutable(const QString &fileName);

// One proxy entry "host[:port]": a non-empty host replaces the socket's address, a port of 1
// or more its port (the number at the start of the text after the first ":", up to the next).
void ApplyProxyEntry(HTTPSocket &socket, const QString &entry);

// The system proxy text: a single field is one entry; otherwise the blank-separated parts whose
// scheme (before "=") is "http" are applied in order, the last winning. Nothing when not
// usingProxy or the text is empty.
void ReadWindowsProxy(HTTPSocket &socket, bool usingProxy, const QString &proxyText);

// The transfer trace as the log holds it: UTF-8 when it is valid UTF-8, else ISO Latin-1, with
// every line ending (CR LF, CR or LF) made this platform's ("\n"); returned as UTF-8.
[[nodiscard]] QByteArray TransferLogText(const QByteArray &debugData);

// The number at the start of text (leading blanks and a sign allowed, a fraction dropped,
// saturating at the 64-bit range); 0 when there is none.
[[nodiscard]] qint64 LeadingNumber(const QString &text);

// Replaces the first occurrence of placeholder (exact, as the texts write it) only.
[[nodiscard]] QString ReplaceFirst(QString text, const QString &placeholder, const QString &value);

// The lead of a failed download's message (localizable; the default is the program's text).
[[nodiscard]] QString kNetworkError();

// The message the update window shows for a download that failed with result r and HTTP status
// s; none for an abort from our side (42: the window closed, Cancel).
[[nodiscard]] std::optional<QString> NetworkFailureText(int r, long s);

} // namespace UpdaterEngine
