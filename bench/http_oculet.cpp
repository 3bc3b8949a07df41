// Framewick's control page under load: wrk (Debian package "wrk") against "/oculet" without
// variables and against a minimal keep-alive QTcpServer that answers every request with the same
// bytes, side by side with the same threads, ten connections and duration. Prints both request
// rates, latencies, the processor time each server's thread spent per request (a figure that
// depends far less than the rates on what else the machine runs) and the ratios; asserts nothing.
//
//   build/bin/bench_http_oculet [seconds=5] [threads=2]
#include "StillPage.h"
#include "framewick/http/HTTP.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace fw;

namespace {

// Answers each complete request head on a connection with answer; keeps every connection.
class ReferenceServer : public QObject {
public:
    explicit ReferenceServer(QByteArray answer) : m_answer(std::move(answer))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    QByteArray &pending = m_pending[s];
                    pending += s->readAll();
                    qsizetype end;
                    while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
                        pending.remove(0, end + 4);
                        s->write(m_answer);
                    }
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QByteArray m_answer;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Processor time of the calling thread, in microseconds: the servers run on it, wrk does not.
double threadCpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
    double rate = 0;
    double cpuPerRequestUs = 0;
    QString latency;
    QString errors;
};

// Runs wrk against the URL while this thread's event loop keeps serving.
Figures runWrk(const QString &wrk, const QString &url, int seconds, int threads)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(wrk, {QStringLiteral("-t%1").arg(threads), QStringLiteral("-c10"),
                  QStringLiteral("-d%1s").arg(seconds), QStringLiteral("--latency"), url});
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    const double cpuBefore = threadCpuMicroseconds();
    loop.exec();
    const double cpuUs = threadCpuMicroseconds() - cpuBefore;
    const QString out = QString::fromLocal8Bit(p.readAll());
    Figures f;
    const auto total = QRegularExpression(QStringLiteral("([0-9]+) requests in")).match(out);
    const double requests = total.hasMatch() ? total.captured(1).toDouble() : 0;
    f.cpuPerRequestUs = requests > 0 ? cpuUs / requests : 0;
    const auto rate = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(out);
    f.rate = rate.hasMatch() ? rate.captured(1).toDouble() : 0;
    const auto lat = QRegularExpression(QStringLiteral("Latency\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)")).match(out);
    f.latency =
        lat.hasMatch()
            ? QStringLiteral("avg %1 stdev %2 max %3").arg(lat.captured(1), lat.captured(2), lat.captured(3))
            : QStringLiteral("(no figures: %1)").arg(out.trimmed());
    const auto p99 = QRegularExpression(QStringLiteral("99%\\s+(\\S+)")).match(out);
    if (p99.hasMatch())
        f.latency += QStringLiteral(" p99 ") + p99.captured(1);
    const auto errors = QRegularExpression(QStringLiteral("(Socket errors:.*|Non-2xx.*)")).match(out);
    f.errors = errors.hasMatch() ? errors.captured(1) : QString();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int threads = argc > 2 ? std::max(1, atoi(argv[2])) : 2;
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (wrk.isEmpty()) {
        std::printf("wrk is not installed (apt-get install wrk); nothing measured\n");
        return 0;
    }

    bench::StillPage host;
    HTTP http(host, 0);
    http.Init();
    const quint16 pagePort = http.server.listeningPort();
    // The page's own answer, fetched through the event loop that serves it; the reference sends
    // exactly these bytes.
    QByteArray answer;
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, pagePort);
        QEventLoop loop;
        QObject::connect(&probe, &QTcpSocket::connected, &loop,
                         [&] { probe.write("GET /oculet HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); });
        QObject::connect(&probe, &QTcpSocket::readyRead, &loop, [&] {
            answer += probe.readAll();
            if (answer.endsWith("</html>"))
                loop.quit();
        });
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ReferenceServer reference(answer);
    if (pagePort == 0 || answer.isEmpty() || !reference.listen()) {
        std::printf("could not listen on loopback\n");
        return 0;
    }
    std::printf("answer of %lld bytes, wrk -t%d -c10 -d%ds\n", static_cast<long long>(answer.size()), threads,
                seconds);
    const Figures page =
        runWrk(wrk, QStringLiteral("http://127.0.0.1:%1/oculet").arg(pagePort), seconds, threads);
    const Figures ref =
        runWrk(wrk, QStringLiteral("http://127.0.0.1:%1/oculet").arg(reference.port()), seconds, threads);
    std::printf("%-22s %12.0f req/s  %6.2f us cpu/req  latency %s %s\n", "control page /oculet", page.rate,
                page.cpuPerRequestUs, qPrintable(page.latency), qPrintable(page.errors));
    std::printf("%-22s %12.0f req/s  %6.2f us cpu/req  latency %s %s\n", "reference QTcpServer", ref.rate,
                ref.cpuPerRequestUs, qPrintable(ref.latency), qPrintable(ref.errors));
    std::printf("ratio page/reference  %.2f\n", ref.rate > 0 ? page.rate / ref.rate : 0.0);
    std::printf("cpu/req reference/page  %.2f\n",
                page.cpuPerRequestUs > 0 ? ref.cpuPerRequestUs / page.cpuPerRequestUs : 0.0);
    return 0;
}
