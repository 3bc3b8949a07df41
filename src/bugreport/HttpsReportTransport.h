#pragma once
// The real report transport: Qt Network over TLS 1.2 or later, with the peer's certificate and
// host name verified against the system's certificate authorities (plus any handed in, for a
// test service); a TLS error is never ignored, so an unverified service receives nothing.
// Redirects are not followed. Error codes are 100 + QNetworkReply::NetworkError, which gives
// 102 for a closed connection and 103 for an unknown host.
// The reply's body is read up to kMaxReplyBytes: the transfer ends the moment the body passes it,
// and the reply is handed on with its first kMaxReplyBytes bytes, which is all the window reads.

#include "bugreport/ReportTransport.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslCertificate>

class QNetworkReply;

class HttpsReportTransport final : public ReportTransport {
    Q_OBJECT

public:
    explicit HttpsReportTransport(QList<QSslCertificate> extraCaCertificates = {}, QObject *parent = nullptr);
    ~HttpsReportTransport() override;
    void post(const QUrl &url, const QByteArray &formBody) override;

    [[nodiscard]] static int errorCode(int networkError) { return 100 + networkError; }
    // The window reads two bytes of the reply; no service's confirmation is longer than this.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;

private:
    // Takes what the reply has of its body into mBody, and ends the transfer once the body
    // passes its bound.
    void readBody(QNetworkReply *reply);
    void finished(QNetworkReply *reply);
    QNetworkAccessManager mManager;
    QList<QSslCertificate> mExtraCaCertificates;
    QPointer<QNetworkReply> mRunning;
    // The running reply's body so far, at most kMaxReplyBytes of it.
    QByteArray mBody;
    bool mCut = false;
};
