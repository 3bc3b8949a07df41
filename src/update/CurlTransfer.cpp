/*
 * Wraps one libcurl easy handle for an HTTPS download. prepare() makes the handle on first use,
 * copies the options into it and registers the callbacks with this object as their context, so the
 * object must stay in place while the handle is in use. During the transfer the callbacks fill the
 * output, header and trace buffers, each within a size bound, and pass progress on. Afterwards
 * finishedResult() turns libcurl's code into the one to report.
 */
#include "update/CurlTransfer.h"

#include "update/CurlTrace.h"

#include <curl/curl.h>

#include <algorithm>

namespace {
// The trace holds header lines and libcurl's notes only; a megabyte is far more than a few
// redirects need, and bounds a server that sends endless headers.
constexpr qsizetype kMaxTraceBytes = 1024 * 1024;
// A header line that would exceed this is left out whole, and the transfer goes on.
constexpr qsizetype kMaxHeaderBytes = 256 * 1024;
// finishedResult() mixes this constant with libcurl's own codes, so the two must agree.
static_assert(CurlTransfer::kResultCut == CURLE_FILESIZE_EXCEEDED);
} // namespace

// Static functions, because libcurl takes plain function pointers; the transfer arrives through
// the self argument.
struct CurlTransfer::Callbacks {
    static size_t writeBody(char *data, size_t size, size_t count, void *self);
    static size_t writeHeader(char *data, size_t size, size_t count, void *self);
    static int debug(CURL *handle, curl_infotype type, char *data, size_t size, void *self);
    static int progress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                        curl_off_t ulNow);
};

CurlTransfer::CurlTransfer() = default;

CurlTransfer::~CurlTransfer()
{
    if (mEasy)
        curl_easy_cleanup(static_cast<CURL *>(mEasy));
}

// Gives 0 while there is no handle or no response has arrived.
long CurlTransfer::GetInfoResponseCode() const
{
    long code = 0;
    if (mEasy)
        curl_easy_getinfo(static_cast<CURL *>(mEasy), CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// A write error is renamed only when writeBody() caused it by passing the bound; other results go
// through unchanged.
int CurlTransfer::finishedResult(int curlResult) const
{
    return mPassedBound && curlResult == CURLE_WRITE_ERROR ? kResultCut : curlResult;
}

void *CurlTransfer::prepare()
{
    if (!mEasy)
        mEasy = curl_easy_init();
    auto *h = static_cast<CURL *>(mEasy);
    if (!h)
        return nullptr;
    // libcurl keeps the pointers it is given, so the bytes live in members.
    mUrl = OptionURL.toUtf8();
    mProxy = OptionProxy.toUtf8();
    mProxyUser = proxyUserName.toUtf8();
    mProxyPass = proxyPassword.toUtf8();
    mCa = caFile.toLocal8Bit();

    curl_easy_setopt(h, CURLOPT_URL, mUrl.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects have a protocol list of their own; this one makes a redirect to plain http fail.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy switches libcurl's own reading of the proxy variables off: the proxy comes
    // from the system-proxy provider alone.
    curl_easy_setopt(h, CURLOPT_PROXY, mProxy.constData());
    if (!mProxy.isEmpty() && !mProxyUser.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, mProxyUser.constData());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, mProxyPass.constData());
    }
    if (!mCa.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, mCa.constData());
    curl_easy_setopt(h, CURLOPT_VERBOSE, OptionVerbose ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, OptionFollowLocation ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, OptionFreshConnect ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, OptionMaxRedirs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, OptionConnectionTimeout);

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Callbacks::writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Callbacks::writeHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Callbacks::debug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    // libcurl calls the progress function only with this set to 0, and Cancel is noticed only
    // there.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Callbacks::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    return mEasy;
}

size_t CurlTransfer::Callbacks::writeBody(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    const auto bytes = static_cast<qint64>(size * count);
    // With a bound of 100 and 90 bytes received, a piece of 20 has room for 10: those are kept,
    // the count becomes 110 and the transfer ends. Bytes count towards the bound even when output
    // is not collected.
    const qint64 room = std::max<qint64>(0, t->maxOutputBytes - t->mReceivedBytes);
    t->mReceivedBytes += bytes;
    if (t->CollectOutputData)
        t->OutputData.append(data, static_cast<qsizetype>(std::min(room, bytes)));
    if (bytes <= room)
        return size * count;
    // Past the bound: a count short of what was handed over makes libcurl end the transfer
    // (CURLE_WRITE_ERROR) rather than receive the rest.
    t->mPassedBound = true;
    return 0;
}

size_t CurlTransfer::Callbacks::writeHeader(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    const auto bytes = static_cast<qsizetype>(size * count);
    if (t->CollectHeaderData && t->HeaderData.size() + bytes <= kMaxHeaderBytes)
        t->HeaderData.append(data, bytes);
    // Reports everything as consumed even when nothing was stored, since a smaller count would end
    // the transfer.
    return size * count;
}

int CurlTransfer::Callbacks::debug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    if (!t->CollectDebugData)
        return 0;
    CurlTrace::Kind kind;
    switch (type) {
    case CURLINFO_TEXT:
        kind = CurlTrace::Kind::Text;
        break;
    case CURLINFO_HEADER_IN:
        kind = CurlTrace::Kind::HeaderIn;
        break;
    case CURLINFO_HEADER_OUT:
        kind = CurlTrace::Kind::HeaderOut;
        break;
    default:
        return 0; // bodies and TLS bytes stay out of the trace
    }
    // The data has no terminating null, so its size must be passed along.
    CurlTrace::append(t->DebugData, kind, QByteArray(data, static_cast<qsizetype>(size)), kMaxTraceBytes);
    return 0;
}

int CurlTransfer::Callbacks::progress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                      curl_off_t ulNow)
{
    auto *t = static_cast<CurlTransfer *>(self);
    // A nonzero return makes libcurl abort the transfer, so a cancel takes effect at the next
    // progress call.
    if (t->Cancel)
        return 1;
    if (!t->Progress)
        return 0;
    // The total is 0 while the size is unknown, which gives 0 percent; 50 of 200 bytes gives 25.
    const double percent =
        dlTotal > 0 ? 100.0 * static_cast<double>(dlNow) / static_cast<double>(dlTotal) : 0.0;
    return t->Progress(*t, dlTotal, dlNow, ulTotal, ulNow, percent) ? 1 : 0;
}
