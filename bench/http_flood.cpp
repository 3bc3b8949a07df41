// Framewick's control page against hostile local clients, in real time: the real server on the
// system's clock in this thread, the clients on another. Each shape runs for a few seconds while
// a normal client connects every 100 ms and sends its request (at once, or 50 ms after it
// connects); prints how many of its tries were answered within 1 s, the median and the worst,
// and how often the system's listen queues overflowed meanwhile (TcpExtListenOverflows, counted
// for the whole machine). Asserts nothing.
//
//   build/bin/bench_http_flood [seconds per shape=4]
#include "StillPage.h"
#include "framewick/http/HTTP.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace fw;
using Clock = std::chrono::steady_clock;

namespace {

struct Shape {
    const char *name;
    bool flood = false; // one connection every 2 ms
    bool floodSendsByte = false;
    int churners = 0;       // clients holding one connection with one byte, reconnecting at once
    int requestAfterMs = 0; // the normal client's request, after its connection
};

long long listenOverflows()
{
    QFile f(QStringLiteral("/proc/net/netstat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        for (qsizetype k = 0; k < names.size() && k < values.size(); ++k) {
            if (names[k] == "ListenOverflows")
                return values[k].toLongLong();
        }
    }
    return -1;
}

int openTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the peer closed the connection (or it failed); reads and drops what came.
bool gone(int fd)
{
    char buf[4096];
    const ssize_t got = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != ENOTCONN);
}

struct Result {
    int tries = 0;
    int withinASecond = 0;
    int closed = 0; // tries closed by the server unanswered
    long long opened = 0;
    std::vector<double> ms;
    long long overflows = 0;
};

Result run(quint16 port, const Shape &shape, int seconds)
{
    Result result;
    const QByteArray request = "GET /oculet HTTP/1.1\r\nHost: localhost\r\n\r\n";
    std::deque<int> flood;
    std::vector<int> unsent; // flood connections whose byte has not gone yet
    std::vector<int> churners(std::size_t(shape.churners), -1);
    const auto sendByte = [](int fd) { return ::send(fd, "G", 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1; };
    struct Try {
        int fd = -1;
        Clock::time_point start;
        bool sent = false;
        QByteArray got;
    } t;
    const long long overflowsBefore = listenOverflows();
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    auto nextFlood = Clock::now();
    auto nextTry = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < end) {
        const auto now = Clock::now();
        if (shape.flood && now >= nextFlood) {
            // One every 2 ms, never a burst to catch up after this thread was held up.
            nextFlood = std::max(nextFlood + std::chrono::milliseconds(2), now);
            ++result.opened;
            if (flood.size() >= 300) {
                std::erase(unsent, flood.front());
                ::close(flood.front());
                flood.pop_front();
            }
            const int fd = openTo(port);
            if (fd >= 0) {
                flood.push_back(fd);
                if (shape.floodSendsByte && !sendByte(fd))
                    unsent.push_back(fd);
            }
        }
        std::erase_if(unsent, sendByte);
        for (auto it = flood.begin(); it != flood.end();) {
            if (gone(*it)) {
                std::erase(unsent, *it);
                ::close(*it);
                it = flood.erase(it);
            } else {
                ++it;
            }
        }
        for (int &fd : churners) {
            if (fd >= 0 && gone(fd)) {
                ::close(fd);
                fd = -1;
            }
            if (fd < 0) {
                fd = openTo(port);
                if (fd >= 0) {
                    pollfd p{fd, POLLOUT, 0};
                    (void)::poll(&p, 1, 50);
                    (void)sendByte(fd);
                }
            }
        }
        if (t.fd < 0 && now >= nextTry) {
            nextTry = now + std::chrono::milliseconds(100);
            t = Try{openTo(port), now, false, {}};
        }
        if (t.fd >= 0) {
            if (!t.sent && now - t.start >= std::chrono::milliseconds(shape.requestAfterMs))
                t.sent = ::send(t.fd, request.constData(), std::size_t(request.size()),
                                MSG_NOSIGNAL | MSG_DONTWAIT) == request.size();
            char buf[4096];
            const ssize_t got = ::recv(t.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (got > 0)
                t.got.append(buf, got);
            const qsizetype head = t.got.indexOf("\r\n\r\n");
            const bool whole = head > 0 && t.got.endsWith("</html>");
            const double ms = std::chrono::duration<double, std::milli>(now - t.start).count();
            if (whole || got == 0 || ms > 3000) {
                ++result.tries;
                result.closed += !whole && got == 0 ? 1 : 0;
                if (whole) {
                    result.ms.push_back(ms);
                    result.withinASecond += ms < 1000 ? 1 : 0;
                }
                ::close(t.fd);
                t.fd = -1;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    result.overflows = listenOverflows() - overflowsBefore;
    for (const int fd : flood)
        ::close(fd);
    for (const int fd : churners)
        if (fd >= 0)
            ::close(fd);
    if (t.fd >= 0)
        ::close(t.fd);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 4;
    bench::StillPage host;
    HTTP http(host, 0);
    http.Init();
    const quint16 port = http.server.listeningPort();
    const std::vector<Shape> shapes = {
        {"silent, one per 2 ms", true, false, 0, 0},
        {"one byte, one per 2 ms", true, true, 0, 0},
        {"silent, one per 2 ms, beside 10 reconnecting", true, false, 10, 0},
        {"one byte, one per 2 ms, beside 10 reconnecting", true, true, 10, 0},
        {"50 reconnecting", false, false, 50, 0},
        {"silent, one per 2 ms; request 50 ms after connecting", true, false, 0, 50},
        {"one byte, one per 2 ms; request 50 ms after connecting", true, true, 0, 50},
    };
    std::thread clients([&] {
        for (const Shape &shape : shapes) {
            Result r = run(port, shape, seconds);
            std::sort(r.ms.begin(), r.ms.end());
            const double median = r.ms.empty() ? -1 : r.ms[r.ms.size() / 2];
            const double worst = r.ms.empty() ? -1 : r.ms.back();
            std::printf("%-56s answered within 1 s: %d of %d (%d closed unanswered); median %.1f ms, worst "
                        "%.1f ms; flood %.0f/s; listen overflows %lld\n",
                        shape.name, r.withinASecond, r.tries, r.closed, median, worst,
                        double(r.opened) / seconds, r.overflows);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int rc = app.exec();
    clients.join();
    return rc;
}
