// A real Glintar on the real hidapi backend, through a /dev/hidraw0 that umockdev invents with
// the unit emulator behind it: plug-in to the run state, and an unplug in the run state.
#include "UmockdevHidraw.h" // before Qt: gio's "signals" member

#include "platform/hid/HidapiBackend.h"
#include "support/StateFixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstdlib>
#include <cstring>

using namespace GlintarTest;

namespace {

// Steps the unit like the polling timer does, until done() holds or the deadline passes. The
// node shows a reply to poll() a little after the write returned (the PTY's flip buffer), while
// the state machine counts its time-out in steps: so before each step the reply the unit has
// queued is given time to become visible, as the 2 ms timer would give it. Returns false on the
// deadline.
bool stepUntil(UmockdevHidraw &bed, Glintar &unit, const std::function<bool()> &done, int deadlineMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs)
            return false;
        (void)bed.waitReadable();
        unit.GLCommControl();
    }
    return true;
}

} // namespace

class GlintarUmockdevTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void walkToRunStateAndUnplug();

private:
    std::unique_ptr<UmockdevHidraw> bed;
};

void GlintarUmockdevTest::init()
{
    bed = std::make_unique<UmockdevHidraw>();
    QVERIFY2(bed->active(), "not under the umockdev preload");
}

void GlintarUmockdevTest::cleanup()
{
    bed.reset();
}

void GlintarUmockdevTest::walkToRunStateAndUnplug()
{
    StateTest::StateFixture f;
    QTemporaryDir cache;
    f.host.cache = cache.path();
    UnitDescription d = sampleUnit();
    d.productString = QStringLiteral("Glintar 3.0");
    QCOMPARE(bed->plug(d), std::string());

    auto backend = std::make_shared<Hid::HidapiBackend>();
    const auto found = backend->enumerate();
    QCOMPARE(found.size(), std::size_t(1));
    auto unit = Glintar::create(f.services(), std::make_shared<GLHID>(found[0], backend));
    f.host.registry.append(unit);
    unit->Startup();
    QVERIFY(f.logged(QStringLiteral("INFO: GL Start: Glintar 3.0 pid: 2048")));

    QVERIFY2(stepUntil(*bed, *unit, [&] { return unit->commControlState() == CommState::Refresh; }),
             qPrintable(f.log.join('\n')));
    QVERIFY(f.loggedStart(QStringLiteral("INFO: Unit 1 - All Control Defs received. Wait Timeouts: 0in: ")));
    QCOMPARE(f.panel.builds, 1);
    // The download as the unit saw it on the wire, through hidraw.
    const QStringList expected = {
        "8040", "60",   "05",     "4005010101f8", "07",     "10", "1200", "1201", "1400", "1800", // slider
        "1401", "1801", "160100", "160101",       "160102", // pull-down and its three items
        "1402", "1b02", "1802",                             // text editor: text, then value
        "1403", "1803",                                     // read-only text box
        "1404", "1b04", "1804",                             // text indicator
        "1405", "1805", "160500", "160501",                 // check box and its two items
    };
    QCOMPARE(StateTest::wire(bed->unit()).mid(0, expected.size()), expected);

    bed->unplug();
    QVERIFY(stepUntil(
        *bed, *unit, [&] { return !f.host.listed(*unit); }, 5000));
    QVERIFY(f.loggedStart(QStringLiteral("_ERR: HIDManager(): USB Read Error: ")));
    QCOMPARE(unit->commControlState(), CommState::Closed);
}

int main(int argc, char **argv)
{
    {
        // Without the preload nothing here can run: in CI that is a failure, elsewhere a skip.
        UmockdevHidraw probe;
        if (!probe.active()) {
            const char *ci = std::getenv("CI");
            const bool inCi = ci && std::strcmp(ci, "true") == 0;
            std::fprintf(stderr, "tst_glintar_umockdev: not running under umockdev's preload%s\n",
                         inCi ? "; failing because CI=true" : "; skipped");
            return inCi ? 1 : 77;
        }
    }
    QCoreApplication app(argc, argv);
    GlintarUmockdevTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_glintar_umockdev.moc"
