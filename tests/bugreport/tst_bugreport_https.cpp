// Sending a report to a loopback HTTPS service with a throwaway certificate authority: the form
// arrives decoded exactly as composed, an "OK" reply closes the window, and a service whose
// certificate the client cannot verify (another authority, another host name) receives nothing.
// A reply that never ends is read to its bound and no further, its body or its headers; an
// exchange that never ends ends at its time limit.
#include "bugreport/BugReporter.h"
#include "bugreport/HttpsReportTransport.h"
#include "support/BugReporterFakes.h"
#include "support/TlsTestServer.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>

using namespace BugReportTest;
using GlintarTest::TestCertificates;
using GlintarTest::TlsTestServer;

class TestBugReportHttps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(mCerts.make(QStringLiteral("good"), QStringLiteral("IP:127.0.0.1")),
                 qPrintable(mCerts.error));
        QVERIFY2(mCerts.make(QStringLiteral("other"), QStringLiteral("IP:127.0.0.1")),
                 qPrintable(mCerts.error));
        QVERIFY2(mCerts.make(QStringLiteral("misnamed"), QStringLiteral("DNS:other.test")),
                 qPrintable(mCerts.error));
    }

    void postArrivesDecodedAndOkClosesTheWindow()
    {
        TlsTestServer server(mCerts.server(QStringLiteral("good")), mCerts.serverKey(QStringLiteral("good")),
                             "OK");
        QVERIFY(server.listening);
        Fixture fx;
        BugReporter window(sendingTo(server, fx));
        window.ReasonText = QStringLiteral("std::runtime_error");
        window.iDescription->setPlainText(QStringLiteral("a&b=c+d%20e;f?g#h\nÄrger € 日本"));
        window.CheckSending();
        QVERIFY(window.HaveInternet);
        window.show();
        window.SendButton_Action();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(server.requests, 1);
        QVERIFY(server.requestHead.startsWith("POST /report/glintar-control.php HTTP/1.1"));
        QVERIFY(server.requestHead.toLower().contains("content-type: application/x-www-form-urlencoded"));
        const auto fields = decodeForm(server.requestBody);
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.value(QStringLiteral("reason")), QStringLiteral("std::runtime_error"));
        QCOMPARE(fields.value(QStringLiteral("text")), window.MakeReport().join(QStringLiteral("\r\n")));
        QVERIFY(fields.value(QStringLiteral("text")).contains(QStringLiteral("\r\nÄrger € 日本\r\n")));
        QCOMPARE(window.Status->text(), QStringLiteral("Page Received: 200"));
    }

    void replyOtherThanOkKeepsTheWindow()
    {
        TlsTestServer server(mCerts.server(QStringLiteral("good")), mCerts.serverKey(QStringLiteral("good")),
                             "Rejected");
        QVERIFY(server.listening);
        Fixture fx;
        BugReporter window(sendingTo(server, fx));
        window.CheckSending();
        window.show();
        window.DoSend();
        QTRY_COMPARE_WITH_TIMEOUT(window.Status->text(), QStringLiteral("Page Received: 200"), 10000);
        QVERIFY(window.isVisible());
    }

    void unverifiedServiceReceivesNothing_data()
    {
        QTest::addColumn<QString>("serverCerts");
        QTest::newRow("signed by another authority") << "other";
        QTest::newRow("certificate for another host name") << "misnamed";
    }
    void unverifiedServiceReceivesNothing()
    {
        QFETCH(QString, serverCerts);
        TlsTestServer server(mCerts.server(serverCerts), mCerts.serverKey(serverCerts), "OK");
        QVERIFY(server.listening);
        HttpsReportTransport transport({mCerts.ca(QStringLiteral("good"))});
        QSignalSpy errors(&transport, &ReportTransport::error);
        QSignalSpy pages(&transport, &ReportTransport::pageReceived);
        transport.post(
            QUrl(QStringLiteral("https://127.0.0.1:%1/report/glintar-control.php").arg(server.port())),
            "text=secret&reason=x");
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.first().first().toInt(),
                 HttpsReportTransport::errorCode(QNetworkReply::SslHandshakeFailedError));
        QCOMPARE(pages.size(), 0);
        QCOMPARE(server.requests, 0);
        QVERIFY(server.requestBody.isEmpty());
    }

    // The service confirms in its first two bytes and then sends without end: the transport
    // hands on the reply's first bytes and closes the connection, and the window takes the
    // confirmation.
    void endlessReplyIsReadToItsBound()
    {
        TlsTestServer server(mCerts.server(QStringLiteral("good")), mCerts.serverKey(QStringLiteral("good")),
                             "OK", TlsTestServer::Reply::Endless);
        QVERIFY(server.listening);
        Fixture fx;
        BugReporter window(sendingTo(server, fx));
        auto *transport = window.findChild<ReportTransport *>();
        QVERIFY(transport);
        QSignalSpy pages(transport, &ReportTransport::pageReceived);
        window.CheckSending();
        window.show();
        window.DoSend();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(pages.size(), 1);
        const QByteArray body = pages.first().at(3).toByteArray();
        QCOMPARE(body.size(), HttpsReportTransport::kMaxReplyBytes);
        QVERIFY(body.startsWith("OKxxx"));
        QTRY_VERIFY_WITH_TIMEOUT(server.clientClosed, 10000);
    }

    // Headers without end: the transport stops reading at their bound, closes the connection and
    // reports a failure the window shows; what it read stays far below what the service sent.
    void endlessHeadersAreReadToTheirBound()
    {
        TlsTestServer server(mCerts.server(QStringLiteral("good")), mCerts.serverKey(QStringLiteral("good")),
                             "", TlsTestServer::Reply::EndlessHeaders);
        QVERIFY(server.listening);
        HttpsReportTransport transport({mCerts.ca(QStringLiteral("good"))});
        QSignalSpy errors(&transport, &ReportTransport::error);
        QSignalSpy pages(&transport, &ReportTransport::pageReceived);
        transport.post(
            QUrl(QStringLiteral("https://127.0.0.1:%1/report/glintar-control.php").arg(server.port())),
            "text=t&reason=r");
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.first().first().toInt(),
                 HttpsReportTransport::errorCode(QNetworkReply::ProtocolFailure));
        QCOMPARE(pages.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.clientClosed, 10000);
        // The bound and what the two sockets keep queued between them.
        QVERIFY2(server.bodyBytesSent < 4 * 1024 * 1024, qPrintable(QString::number(server.bodyBytesSent)));
    }

    // A service that takes the request and never answers: the exchange ends at its time limit
    // with the time-out's code, and the connection is closed.
    void silentServiceEndsAtTheTimeLimit()
    {
        TlsTestServer server(mCerts.server(QStringLiteral("good")), mCerts.serverKey(QStringLiteral("good")),
                             "", TlsTestServer::Reply::Silent);
        QVERIFY(server.listening);
        HttpsReportTransport transport({mCerts.ca(QStringLiteral("good"))}, std::chrono::milliseconds(300));
        QSignalSpy errors(&transport, &ReportTransport::error);
        QSignalSpy connected(&transport, &ReportTransport::connected);
        transport.post(
            QUrl(QStringLiteral("https://127.0.0.1:%1/report/glintar-control.php").arg(server.port())),
            "text=t&reason=r");
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.first().first().toInt(),
                 HttpsReportTransport::errorCode(QNetworkReply::TimeoutError));
        QCOMPARE(connected.size(), 1);
        QCOMPARE(server.requests, 1);
        QTRY_VERIFY_WITH_TIMEOUT(server.clientClosed, 10000);
    }

    void networkErrorsMapToTheWindowsCodes()
    {
        QCOMPARE(HttpsReportTransport::errorCode(QNetworkReply::RemoteHostClosedError), 102);
        QCOMPARE(HttpsReportTransport::errorCode(QNetworkReply::HostNotFoundError), 103);
    }

private:
    // The report window's services of fx, sending over HTTPS to server and trusting the "good"
    // authority only.
    BugReporterEnvironment sendingTo(const TlsTestServer &server, Fixture &fx) const
    {
        BugReporterEnvironment services = fx.services();
        const QSslCertificate ca = mCerts.ca(QStringLiteral("good"));
        services.makeTransport = [ca] {
            return std::make_unique<HttpsReportTransport>(QList<QSslCertificate>{ca});
        };
        services.reportHost = QStringLiteral("127.0.0.1:") + QString::number(server.port());
        return services;
    }

    TestCertificates mCerts;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool ci = qEnvironmentVariable("CI") == QStringLiteral("true");
    if (!TestCertificates::opensslAvailable() || !QSslSocket::supportsSsl()) {
        std::fprintf(stderr, "openssl tool or TLS support missing\n");
        return ci ? 1 : 77; // openssl is in scripts/install-deps --test: CI must have it
    }
    TestBugReportHttps test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_bugreport_https.moc"
