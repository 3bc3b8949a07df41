#include "bugreport/HttpsReportTransport.h"

#include "core/VorloCore.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <utility>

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
    mBody.clear();
    mCut = false;
    // Qt reads the socket no further ahead than this, so the bound holds between two reads too.
    reply->setReadBufferSize(kMaxReplyBytes);
    connect(reply, &QNetworkReply::encrypted, this, &ReportTransport::connected);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { readBody(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void HttpsReportTransport::readBody(QNetworkReply *reply)
{
    if (mRunning != reply || mCut)
        return;
    while (reply->bytesAvailable() > 0) {
        // One byte past the bound tells a body that is longer from one that is exactly as long.
        mBody += reply->read(kMaxReplyBytes + 1 - mBody.size());
        if (mBody.size() > kMaxReplyBytes) {
            mBody.truncate(kMaxReplyBytes);
            mCut = true;
            VorloCore::Log(VorloCore::kInfo,
                           QStringLiteral("Bug report: the service's reply is longer than %1 bytes; the rest "
                                          "is not read.")
                               .arg(kMaxReplyBytes));
            // Emits finished, which hands on what was kept.
            reply->abort();
            return;
        }
    }
}

void HttpsReportTransport::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (mRunning != reply)
        return;
    readBody(reply);
    mRunning = nullptr;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        QByteArray headers;
        for (const auto &pair : reply->rawHeaderPairs())
            headers += pair.first + QByteArrayLiteral(": ") + pair.second + QByteArrayLiteral("\r\n");
        emit pageReceived(reply->url().toString(), status.toInt(), headers, std::exchange(mBody, {}));
        return;
    }
    emit error(errorCode(static_cast<int>(reply->error())));
}
