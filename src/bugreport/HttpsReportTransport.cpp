#include "bugreport/HttpsReportTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

HttpsReportTransport::HttpsReportTransport(QList<QSslCertificate> extraCas, QObject *parent)
    : ReportTransport(parent), mExtraCaCertificates(std::move(extraCas))
{
}

HttpsReportTransport::~HttpsReportTransport()
{
    if (mRunning) {
        mRunning->disconnect(this);
        mRunning->abort();
    }
}

void HttpsReportTransport::post(const QUrl &url, const QByteArray &formBody)
{
    if (mRunning) {
        mRunning->disconnect(this);
        mRunning->abort();
        mRunning->deleteLater();
    }
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!mExtraCaCertificates.isEmpty())
        tls.addCaCertificates(mExtraCaCertificates);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = mManager.post(request, formBody);
    mRunning = reply;
    connect(reply, &QNetworkReply::encrypted, this, &ReportTransport::connected);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void HttpsReportTransport::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (mRunning == reply)
        mRunning = nullptr;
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
