// A real Glintar on the real hidapi backend, through a /dev/hidraw0 that umockdev invents with
// the unit emulator behind it: plug-in to the run state, and an unplug in the run state.
#include "UmockdevHidraw.h" // before Qt: gio's "signals" member

#include "platform/hid/HidapiBackend.h"
#include "support/StateFixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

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
        unit.stateMachine().GLCommControl();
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
    std::unique_ptr<UmockdevHidraw> mBed;
};

void GlintarUmockdevTest::init()
{
    mBed = std::make_unique<UmockdevHidraw>();
    QVERIFY2(mBed->active(), "not under the umockdev preload");
}

void GlintarUmockdevTest::cleanup()
{
    mBed.reset();
}

void GlintarUmockdevTest::walkToRunStateAndUnplug()
{
    StateTest::StateFixture f;
    QTemporaryDir cache;
    f.host.cache = cache.path();
    UnitDescription d = sampleUnit();
    d.productString = QStringLiteral("Glintar 3.0");
    QCOMPARE(mBed->plug(d), std::string());

    auto backend = std::make_shared<Hid::HidapiBackend>();
    const auto found = backend->enumerate();
    QCOMPARE(found.size(), std::size_t(1));
    auto unit = Glintar::create(f.services(), std::make_shared<GLHID>(found[0], backend));
    f.host.registry.append(unit);
    unit->Startup();
    QVERIFY(f.logged(QStringLiteral("INFO: GL Start: Glintar 3.0 pid: 2048")));

    QVERIFY2(stepUntil(*mBed, *unit,
                       [&] { return unit->stateMachine().commControlState() == CommState::Refresh; }),
             qPrintable(f.log.join(QLatin1Char('\n'))));
    QVERIFY(f.loggedStart(QStringLiteral("INFO: Unit 1 - All Control Defs received. Wait Timeouts: 0in: ")));
    QCOMPARE(f.panel.builds, 1);
    // The download as the unit saw it on the wire, through hidraw.
    const QStringList expected = {
        u"8040"_s, u"60"_s,   u"05"_s,     u"4005010101f8"_s, u"07"_s,
        u"10"_s,   u"1200"_s, u"1201"_s,   u"1400"_s,         u"1800"_s,   // slider
        u"1401"_s, u"1801"_s, u"160100"_s, u"160101"_s,       u"160102"_s, // pull-down and its three items
        u"1402"_s, u"1b02"_s, u"1802"_s,                                   // text editor: text, then value
        u"1403"_s, u"1803"_s,                                              // read-only text box
        u"1404"_s, u"1b04"_s, u"1804"_s,                                   // text indicator
        u"1405"_s, u"1805"_s, u"160500"_s, u"160501"_s,                    // check box and its two items
    };
    QCOMPARE(StateTest::wire(mBed->unit()).mid(0, expected.size()), expected);

    mBed->unplug();
    QVERIFY(stepUntil(
        *mBed, *unit, [&] { return !f.host.listed(*unit); }, 5000));
    QVERIFY(f.loggedStart(QStringLiteral("_ERR: HIDManager(): USB Read Error: ")));
    QCOMPARE(unit->stateMachine().commControlState(), CommState::Closed);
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
