#pragma once
// The real report transport: one HTTP/1.1 POST over TLS 1.2 or later, with the peer's
// certificate and host name verified against the system's certificate authorities (plus any
// handed in, for a test service); a TLS error is never ignored, so an unverified service
// receives nothing. Redirects are not followed. Error codes are 100 + QNetworkReply's code for
// the failure, which gives 102 for a closed connection, 103 for an unknown host, 104 for an
// exchange past its time and 499 for a reply that is no HTTP reply or whose headers pass their
// bound.
// What the service sends is read within bounds: the reply's headers up to
// HttpReplyReader::kMaxHeadBytes, its body up to kMaxReplyBytes (the transfer ends the moment
// the body passes it, and the reply is handed on with its first kMaxReplyBytes bytes, which is
// all the window reads), and the whole exchange, from the connection to the last byte, within
// its time limit.

#include "bugreport/HttpReplyReader.h"
#include "bugreport/ReportTransport.h"

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <chrono>
#include <optional>

class QSslSocket;

class HttpsReportTransport final : public ReportTransport {
    Q_OBJECT

public:
    // A service that has not answered in full by then never will, as far as the user can wait.
    static constexpr std::chrono::milliseconds kExchangeLimit{60000};

    explicit HttpsReportTransport(QList<QSslCertificate> extraCaCertificates = {},
                                  std::chrono::milliseconds exchangeLimit = kExchangeLimit,
                                  QObject *parent = nullptr);
    ~HttpsReportTransport() override;
    void post(const QUrl &url, const QByteArray &formBody) override;

    [[nodiscard]] static int errorCode(int networkError) { return 100 + networkError; }
    // The window reads two bytes of the reply; no service's confirmation is longer than this.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;

private:
    void stop();
    [[nodiscard]] QByteArray request(const QUrl &url, const QByteArray &formBody) const;
    // Feeds what the socket has to the reader; hands the reply on once it is whole.
    void readReply();
    void closedByPeer();
    // Ends the exchange with the reply, or with the error; the socket goes.
    void finishWithReply();
    void fail(int networkError);

    QList<QSslCertificate> mExtraCaCertificates;
    std::chrono::milliseconds mExchangeLimit;
    QPointer<QSslSocket> mSocket;
    QUrl mUrl;
    std::optional<HttpReplyReader> mReply;
    QTimer mDeadline;
};
