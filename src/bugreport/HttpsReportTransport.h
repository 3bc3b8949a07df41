#pragma once
// The real report transport: Qt Network over TLS 1.2 or later, with the peer's certificate and
// host name verified against the system's certificate authorities (plus any handed in, for a
// test service); a TLS error is never ignored, so an unverified service receives nothing.
// Redirects are not followed. Error codes are 100 + QNetworkReply::NetworkError, which gives
// 102 for a closed connection and 103 for an unknown host.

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

private:
    void finished(QNetworkReply *reply);
    QNetworkAccessManager mManager;
    QList<QSslCertificate> mExtraCaCertificates;
    QPointer<QNetworkReply> mRunning;
};
