#pragma once
// Cuts complete requests out of the bytes one connection has received, within fixed limits, and
// reads each request line. Knows nothing of sockets, so a test or a fuzz target drives it alone.
//
// A request is a header block (request line and header lines), the empty line, and as many body
// bytes as its Content-Length says (none without one). Bytes beyond it begin the next request.

#include "framewick/http/HTTPRequestContext.h"

#include <QByteArray>
#include <memory>

namespace fw {

class HTTPRequestParser {
public:
    struct Limits {
        // 431 beyond; also the bound on bytes held that begin with the empty line.
        qsizetype maxHeaderBlock = 16 * 1024;
        qsizetype maxBody = 64 * 1024; // 413 beyond
    };

    enum class Kind {
        NeedMore, // no complete request yet (or bytes that begin with the empty line): wait for more
        Request,  // one request taken from the buffer
        Reject,   // the request cannot be served: answer rejectStatus and close
    };

    struct Result {
        Kind kind = Kind::NeedMore;
        // With Request: the context with headers, cookies, variables and the body loaded.
        std::unique_ptr<HTTPRequestContext> context;
        // With Request: whether the request line was read, and what it says. An unmatched
        // request line is answered with 400 and the connection stays usable.
        bool matched = false;
        QByteArray method;
        QByteArray path;
        QByteArray query;
        int rejectStatus = 0;
    };

    HTTPRequestParser() = default;
    explicit HTTPRequestParser(Limits limits) : mLimits(limits) {}

    void append(const QByteArray &bytes) { mBuffer += bytes; }
    // Takes the next complete request, if any.
    [[nodiscard]] Result next();
    // Bytes received and not yet taken.
    [[nodiscard]] qsizetype pending() const { return mBuffer.size(); }

    // Reads a request line out of a header block: method, path (as written) and query.
    // False when no line of the block has the request-line form.
    static bool matchRequestLine(const QByteArray &headerBlock, QByteArray &method, QByteArray &path,
                                 QByteArray &query);

private:
    Limits mLimits;
    QByteArray mBuffer;
    // Where the search for the empty line goes on, so a request arriving in many pieces is not
    // searched again from its first byte at each piece.
    qsizetype mScanFrom = 0;
};

} // namespace fw
