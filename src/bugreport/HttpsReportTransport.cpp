/*
 * Sends one form POST over a TLS socket and ends each exchange at most once, as a page or an
 * error. post() sets up the socket, the reply reader and the deadline and returns; from then on
 * the socket's signals and the timer drive everything. Bytes go through readReply() into mReply,
 * and finishWithReply() or fail() closes the exchange. Both clear mSocket and mReply through
 * stop() before they emit, and the checks on those two members make later calls do nothing.
 */
#include "bugreport/HttpsReportTransport.h"

#include "core/VorloCore.h"

#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <utility>

namespace {
// The socket layer's failure as QNetworkReply names it, whose codes the window knows.
int networkErrorOf(QAbstractSocket::SocketError error)
{
    // Errors without a case of their own become UnknownNetworkError, 99, which errorCode() turns
    // into 199; an unknown host is 3 and so 103.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}
} // namespace

HttpsReportTransport::HttpsReportTransport(QList<QSslCertificate> extraCas,
                                           std::chrono::milliseconds exchangeLimit, QObject *parent)
    : ReportTransport(parent), mExtraCaCertificates(std::move(extraCas)), mExchangeLimit(exchangeLimit)
{
    mDeadline.setSingleShot(true);
    connect(&mDeadline, &QTimer::timeout, this, [this] {
        VorloCore::Log(VorloCore::kInfo,
                       QStringLiteral("Bug report: the service did not answer in full within %1 s.")
                           .arg(mExchangeLimit.count() / 1000.0));
        fail(QNetworkReply::TimeoutError);
    });
}

HttpsReportTransport::~HttpsReportTransport()
{
    // The socket is a child object and would otherwise live until the QObject base is destroyed,
    // after mReply and mDeadline are gone.
    stop();
}

void HttpsReportTransport::stop()
{
    mDeadline.stop();
    mReply.reset();
    // The order matters: abort() can emit disconnected, which would lead back into closedByPeer(),
    // so the signals are cut first. deleteLater() is needed because stop() often runs inside a
    // slot called by this very socket.
    if (QSslSocket *socket = mSocket) {
        mSocket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void HttpsReportTransport::post(const QUrl &url, const QByteArray &formBody)
{
    // A request still running is dropped silently: stop() emits neither error nor pageReceived for
    // it.
    stop();
    mUrl = url;
    auto *socket = new QSslSocket(this);
    mSocket = socket;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!mExtraCaCertificates.isEmpty())
        tls.addCaCertificates(mExtraCaCertificates);
    socket->setSslConfiguration(tls);
    // The socket reads no further ahead than the reply may hold.
    socket->setReadBufferSize(HttpReplyReader::kMaxHeadBytes + kMaxReplyBytes);
    mReply.emplace(kMaxReplyBytes);
    const QByteArray message = request(url, formBody);
    // The request is written only after the handshake has succeeded, so no byte of the report
    // leaves before the peer is verified. The message is captured by value because post() has
    // returned by then.
    connect(socket, &QSslSocket::encrypted, this, [this, socket, message] {
        emit connected();
        socket->write(message);
    });
    connect(socket, &QSslSocket::readyRead, this, &HttpsReportTransport::readReply);
    connect(socket, &QSslSocket::disconnected, this, &HttpsReportTransport::closedByPeer);
    // A close by the peer can be announced both here and by disconnected; whichever comes first
    // ends the exchange, and stop() cuts the other.
    connect(socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            closedByPeer();
        else
            fail(networkErrorOf(error));
    });
    // Started before connecting, so the limit also covers the name lookup and the handshake.
    mDeadline.start(mExchangeLimit);
    socket->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
}

QByteArray HttpsReportTransport::request(const QUrl &url, const QByteArray &formBody) const
{
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets, but the Host header needs them: ::1 becomes
    // [::1].
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != 443)
        host += ':' + QByteArray::number(url.port());
    // Connection: close makes the server end the connection after its reply, so a body without a
    // length still has an end.
    return "POST " + path + " HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           QByteArray::number(formBody.size()) + "\r\nConnection: close\r\n\r\n" + formBody;
}

void HttpsReportTransport::readReply()
{
    QSslSocket *socket = mSocket;
    if (!socket || !mReply)
        return;
    // Stops as soon as the reader is done, leaving any excess unread; if the socket runs dry
    // first, the next readyRead continues here.
    while (mReply->state() != HttpReplyReader::State::Whole &&
           mReply->state() != HttpReplyReader::State::Refused && socket->bytesAvailable() > 0)
        mReply->take(socket->read(16 * 1024));
    if (mReply->state() == HttpReplyReader::State::Whole ||
        mReply->state() == HttpReplyReader::State::Refused)
        finishWithReply();
}

void HttpsReportTransport::closedByPeer()
{
    if (!mReply)
        return;
    // Bytes may still be buffered when the connection closes. Reading them can complete the
    // exchange and reset mReply, hence the second check.
    readReply();
    if (!mReply)
        return;
    // Nothing of a reply: the connection was lost, as the window knows it.
    if (mReply->state() == HttpReplyReader::State::Head && mReply->headers().isEmpty()) {
        fail(QNetworkReply::RemoteHostClosedError);
        return;
    }
    mReply->closed();
    finishWithReply();
}

void HttpsReportTransport::finishWithReply()
{
    // Moved into a local because stop() resets mReply, while the signal below still needs the
    // headers and body.
    const HttpReplyReader reply = std::move(*mReply);
    if (reply.state() == HttpReplyReader::State::Refused) {
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("Bug report: the service's reply is refused: ") +
                                             reply.refusal() + QLatin1Char('.'));
        fail(QNetworkReply::ProtocolFailure);
        return;
    }
    if (reply.cut())
        VorloCore::Log(VorloCore::kInfo,
                       QStringLiteral("Bug report: the service's reply is longer than %1 bytes; the rest "
                                      "is not read.")
                           .arg(kMaxReplyBytes));
    // The exchange is torn down before the signal, so a receiver may call post() from its slot
    // without the new request being stopped here.
    stop();
    emit pageReceived(mUrl.toString(), reply.status(), reply.headers(), reply.body());
}

void HttpsReportTransport::fail(int networkError)
{
    // No socket means the exchange has already ended, so a late failure is not reported.
    if (!mSocket)
        return;
    stop();
    emit error(errorCode(networkError));
}
