// The real hidapi hidraw backend, end to end, against an emulated unit behind a /dev/hidraw0
// that umockdev invents. Runs under umockdev-wrapper; without the preload it fails in CI and is
// skipped elsewhere.
#include "UmockdevHidraw.h" // before Qt: gio's "signals" member

#include "platform/hid/HidapiBackend.h"

#include <QElapsedTimer>
#include <QtTest>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace GlintarTest;

namespace {

QByteArray reportFor(const QByteArray &frame, int length)
{
    QByteArray report(1, '\0');
    report += frame;
    report += QByteArray(std::max<qsizetype>(0, length - report.size()), '\0');
    return report;
}

// Non-blocking reads until a report arrives: the PTY under the node delivers its doorbell bytes
// a little after the write returns, so the first read may find nothing yet.
std::optional<QByteArray> readReport(Hid::HidDevice &device, int timeoutMs = 2000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        std::optional<QByteArray> got = device.read(64);
        if (!got || !got->isEmpty() || clock.elapsed() > timeoutMs)
            return got;
        QTest::qWait(1);
    }
}

} // namespace

class HidapiUmockdevTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enumerationFields();
    void inputLengthFromDescriptor_data();
    void inputLengthFromDescriptor();
    void presenceThroughHidraw();
    void writeError();
    void unplugWhileOpen();
    void answersFromTheNodesFirstMoment();

private:
    std::unique_ptr<UmockdevHidraw> mBed;
};

void HidapiUmockdevTest::init()
{
    mBed = std::make_unique<UmockdevHidraw>();
    QVERIFY2(mBed->active(), "not under the umockdev preload");
}

void HidapiUmockdevTest::cleanup()
{
    mBed.reset();
}

void HidapiUmockdevTest::enumerationFields()
{
    UnitDescription d;
    d.productString = QStringLiteral("Glintar Enhanced");
    d.productId = 0x0810;
    d.serialNumber = QStringLiteral("SN-42");
    QCOMPARE(mBed->plug(d), std::string());
    Hid::HidapiBackend backend;
    const auto list = backend.enumerate();
    QCOMPARE(list.size(), std::size_t(1));
    QCOMPARE(list[0].path, QStringLiteral("/dev/hidraw0"));
    QCOMPARE(list[0].productString, QStringLiteral("Glintar Enhanced"));
    QCOMPARE(list[0].productId, 0x0810);
    QCOMPARE(list[0].vendorId, 0x15a2);
    QCOMPARE(list[0].manufacturer, QStringLiteral("Vorlo"));
    QCOMPARE(list[0].serialNumber, QStringLiteral("SN-42"));
}

void HidapiUmockdevTest::inputLengthFromDescriptor_data()
{
    QTest::addColumn<int>("declared");
    QTest::addColumn<bool>("withDescriptor");
    QTest::addColumn<int>("length");
    QTest::newRow("64-byte input report") << 65 << true << 65;
    QTest::newRow("32-byte input report") << 33 << true << 33;
    QTest::newRow("descriptor refused: fallback") << 33 << false << 65;
}

void HidapiUmockdevTest::inputLengthFromDescriptor()
{
    QFETCH(int, declared);
    QFETCH(bool, withDescriptor);
    QFETCH(int, length);
    UnitDescription d;
    d.inputReportLength = declared;
    QCOMPARE(mBed->plug(d, withDescriptor), std::string());
    Hid::HidapiBackend backend;
    auto device = backend.openPath(QStringLiteral("/dev/hidraw0"));
    QVERIFY(device);
    QCOMPARE(device->inputReportLength(), length);
    QVERIFY(mBed->ioctlCount(HIDIOCGRDESCSIZE) >= 1);
    QCOMPARE(mBed->ioctlCount(HIDIOCGRDESC) >= 1, withDescriptor);
}

void HidapiUmockdevTest::presenceThroughHidraw()
{
    QCOMPARE(mBed->plug(UnitDescription{}), std::string());
    Hid::HidapiBackend backend;
    auto device = backend.openPath(QStringLiteral("/dev/hidraw0"));
    QVERIFY(device);
    device->setNonBlocking(true);
    QCOMPARE(device->errorText(), QStringLiteral("Success"));
    QCOMPARE(device->read(64).value(), QByteArray()); // nothing waiting: returns at once

    const QByteArray report = reportFor(makeFrame(0x01), device->inputReportLength());
    QCOMPARE(device->write(report), 65);
    QCOMPARE(device->errorText(), QStringLiteral("Success"));
    const std::optional<QByteArray> reply = readReport(*device);
    QVERIFY(reply);
    QCOMPARE(reply->size(), 64);
    QCOMPARE(reply->left(3), makeFrame(0x02));
    QCOMPARE(mBed->unit().reportLog(), QList<QByteArray>{report});

    // An unasked report reaches the host too, and reports keep their boundaries.
    mBed->unit().sendModuleStartupNotice();
    mBed->unit().sendKernelHeader();
    mBed->pump();
    QCOMPARE(readReport(*device)->left(4), makeModuleFrame(0x02));
    QCOMPARE(readReport(*device)->at(1), '\x5B');
    QCOMPARE(device->read(64).value(), QByteArray());
}

void HidapiUmockdevTest::writeError()
{
    QCOMPARE(mBed->plug(UnitDescription{}), std::string());
    Hid::HidapiBackend backend;
    auto device = backend.openPath(QStringLiteral("/dev/hidraw0"));
    QVERIFY(device);
    device->setNonBlocking(true);
    mBed->unit().failWrites(0);
    QCOMPARE(device->write(reportFor(makeFrame(0x01), 65)), -1);
    QVERIFY(device->errorText() != QLatin1String("Success"));
    QVERIFY(!device->errorText().isEmpty());
}

void HidapiUmockdevTest::unplugWhileOpen()
{
    QCOMPARE(mBed->plug(UnitDescription{}), std::string());
    Hid::HidapiBackend backend;
    auto device = backend.openPath(QStringLiteral("/dev/hidraw0"));
    QVERIFY(device);
    device->setNonBlocking(true);
    mBed->unplug();
    QVERIFY(!device->read(64)); // the hung-up node: a read error, not "nothing waiting"
    QVERIFY(device->errorText() != QLatin1String("Success"));
    QCOMPARE(device->write(reportFor(makeFrame(0x01), 65)), -1);
    QVERIFY(backend.enumerate().empty());
    QVERIFY(!backend.openPath(QStringLiteral("/dev/hidraw0")));
    device->close();
    QVERIFY(!device->read(64)); // closed: no dangling handle used
}

// A host that opens the node the moment it appears (discovery on a loaded machine) finds a hidraw
// node, never a bare PTY that refuses the descriptor ioctls. The early moment is short: a few
// plugs, each on a testbed of its own, make it sure to be met.
void HidapiUmockdevTest::answersFromTheNodesFirstMoment()
{
    const int descriptorSize =
        static_cast<int>(unitReportDescriptor(UnitDescription{}.inputReportLength).size());
    for (int round = 0; round < 5; ++round) {
        mBed.reset(); // the old testbed goes first: its end clears the testbed's environment
        mBed = std::make_unique<UmockdevHidraw>();
        std::atomic<bool> looking{false};
        std::atomic<int> answer{0};
        std::thread host([&] {
            looking = true;
            QElapsedTimer clock;
            clock.start();
            // Looks with access(), not open(): a spin of failed opens overflows the preload's
            // table of descriptors ("fd_map_add(): overflow", an abort).
            while (::access("/dev/hidraw0", F_OK) != 0 && clock.elapsed() < 10000) {
            }
            const int fd = ::open("/dev/hidraw0", O_RDWR | O_NONBLOCK | O_CLOEXEC);
            int size = 0;
            answer = fd < 0 ? -1000 : ::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 ? size : -errno;
            if (fd >= 0)
                ::close(fd);
        });
        while (!looking)
            std::this_thread::yield();
        const std::string plugged = mBed->plug(UnitDescription{});
        host.join();
        QCOMPARE(plugged, std::string());
        QCOMPARE(answer.load(), descriptorSize); // a negative errno: -25 is ENOTTY
    }
}

int main(int argc, char **argv)
{
    {
        // Without the preload nothing here can run: in CI that is a failure (the packages are part
        // of the test setup), elsewhere a skip (exit 77).
        UmockdevHidraw probe;
        if (!probe.active()) {
            const char *ci = std::getenv("CI");
            const bool inCi = ci && std::strcmp(ci, "true") == 0;
            std::fprintf(stderr,
                         "tst_hidapi_umockdev: not running under umockdev's preload "
                         "(LD_PRELOAD=libumockdev-preload.so.0, see umockdev-wrapper)%s\n",
                         inCi ? "; failing because CI=true" : "; skipped");
            return inCi ? 1 : 77;
        }
    }
    QCoreApplication app(argc, argv);
    HidapiUmockdevTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidapi_umockdev.moc"
