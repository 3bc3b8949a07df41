#include "bugreport/HttpsReportTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

HttpsReportTransport::HttpsReportTransport(QList<QSslCertificate> extraCas, QObject *parent)
    : ReportTransport(parent), extraCaCertificates(std::move(extraCas))
{
}

HttpsReportTransport::~HttpsReportTransport()
{
    if (running) {
        running->disconnect(this);
        running->abort();
    }
}

void HttpsReportTransport::post(const QUrl &url, const QByteArray &formBody)
{
    if (running) {
        running->disconnect(this);
        running->abort();
        running->deleteLater();
    }
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCaCertificates.isEmpty())
        tls.addCaCertificates(extraCaCertificates);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.post(request, formBody);
    running = reply;
    connect(reply, &QNetworkReply::encrypted, this, &ReportTransport::connected);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void HttpsReportTransport::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (running == reply)
        running = nullptr;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        QByteArray headers;
        for (const auto &pair : reply->rawHeaderPairs())
            headers += pair.first + QByteArrayLiteral(": ") + pair.second + QByteArrayLiteral("\r\n");
        emit pageReceived(reply->url().toString(), status.toInt(), headers, reply->readAll());
        return;
    }
    emit error(errorCode(static_cast<int>(reply->error())));
}
