#pragma once
// One libcurl transfer (an easy handle) with the options, collected data and events the update
// engine and the installer download use. The options are plain fields, applied when the
// transfer is handed to a CurlMulti; the events arrive from CurlMulti::Perform on the GUI thread.
//
// Every transfer speaks https only, on the first request and on every redirect, with the peer's
// certificate and host name always verified; an address of another scheme fails with libcurl's
// "unsupported protocol" result (1) through the ordinary Finished event.

#include <QByteArray>
#include <QString>
#include <functional>

class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    // Options (before the transfer is added to a CurlMulti).
    QString OptionURL;
    // "host" or "host:port" of an http proxy; empty: no proxy at all (the environment's proxy
    // variables are not read by libcurl behind our back).
    QString OptionProxy;
    // Proxy credentials, handed to libcurl apart from the address; never traced.
    QString proxyUserName;
    QString proxyPassword;
    bool OptionVerbose = false;
    bool OptionFollowLocation = false;
    bool OptionFreshConnect = false;
    long OptionMaxRedirs = -1;
    long OptionConnectionTimeout = 0; // seconds; 0 = libcurl's default
    // The certificate authorities to trust in place of the system store (a PEM file); empty:
    // the system store.
    QString caFile;
    bool CollectOutputData = false;
    bool CollectDebugData = false;
    bool CollectHeaderData = false;
    // Bound of the body: the transfer ends the moment the body passes it, keeping (when
    // collected) its first maxOutputBytes bytes in OutputData, and finishes with kResultCut. A
    // body of exactly maxOutputBytes bytes is whole and finishes as any other.
    qint64 maxOutputBytes = 16 * 1024 * 1024;
    // The result of a transfer ended at maxOutputBytes: libcurl's own code for a body larger
    // than allowed (CURLE_FILESIZE_EXCEEDED), so that no caller can take OutputData for the
    // whole body.
    static constexpr int kResultCut = 63;

    // Set to end the transfer: the next progress step aborts it with result 42.
    bool Cancel = false;

    // Finished(transfer, result): result is libcurl's code, 0 for success, kResultCut for a body
    // cut at its bound.
    std::function<void(CurlTransfer &, int)> Finished;
    // Progress(transfer, download total, downloaded, upload total, uploaded, percent 0..100);
    // returning true aborts the transfer (result 42).
    std::function<bool(CurlTransfer &, qint64, qint64, qint64, qint64, double)> Progress;

    // Results.
    QByteArray OutputData; // the body, at most maxOutputBytes of it
    QByteArray DebugData;  // the trace: text and header lines only
    QByteArray HeaderData; // the received header lines
    // The HTTP status of the last response, 0 when there was none.
    [[nodiscard]] long GetInfoResponseCode() const;
    // The number of body bytes received, including those of the last piece past maxOutputBytes.
    [[nodiscard]] qint64 bodyBytes() const { return mReceivedBytes; }
    // The result the Finished event reports for libcurl's result: kResultCut in place of the
    // write error of a transfer ended at its bound, libcurl's result otherwise.
    [[nodiscard]] int finishedResult(int curlResult) const;

    // For CurlMulti: the easy handle with every option applied; nullptr when libcurl could not
    // make one (out of memory).
    [[nodiscard]] void *prepare();
    [[nodiscard]] void *handle() const { return mEasy; }

private:
    // libcurl's callbacks, with libcurl's exact signatures (in the .cpp).
    struct Callbacks;
    friend struct Callbacks;

    void *mEasy = nullptr;
    qint64 mReceivedBytes = 0;
    bool mPassedBound = false;
    QByteArray mUrl;
    QByteArray mProxy;
    QByteArray mProxyUser;
    QByteArray mProxyPass;
    QByteArray mCa;
};
