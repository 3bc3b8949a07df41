// A unit's noise under the application's tick, with real units on emulated units behind the real
// HID interface: a unit whose link is flooded with reports it was not asked for still gets what
// is sent to it within a second, and the other units keep their rate.
#include "support/AppFixture.h"
#include "support/IpcNoise.h"

#include <QTest>

using namespace AppTest;
using GlintarTest::UnitEmulator;

namespace {
// What a flooding unit sends on its own, one report at a time.
enum class Flood { UnaskedValues, BadChecksums, RandomBytes };

QByteArray floodReport(Flood kind, const UnitEmulator &unit, QRandomGenerator &random)
{
    const GlintarTest::EmulatedControl &control = *unit.description().control(0);
    switch (kind) {
    case Flood::UnaskedValues:
        return unit.valueFrame(control);
    case Flood::BadChecksums: {
        QByteArray frame = unit.valueFrame(control);
        frame.back() = static_cast<char>(frame.back() ^ 0x01);
        return frame;
    }
    case Flood::RandomBytes:
        break;
    }
    return IpcNoise::randomBytes(random, 64);
}

bool polling(const Glintar &unit)
{
    const CommState state = unit.stateMachine().commControlState();
    return state == CommState::Refresh || state == CommState::AwaitRefresh;
}

// The requests of this key the unit has received.
qsizetype received(const UnitEmulator &unit, int key)
{
    return unit.requestLog().count(key);
}
} // namespace

class TestUnitNoise : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> mFx;
    std::unique_ptr<App> mApp;
    std::function<void()> mBeforeTick; // the flood, topped up before every tick

    // Ticks until the condition holds, at most `limit` ticks; the number of ticks it took, or -1.
    template <class Cond> int tickUntil(Cond cond, int limit)
    {
        for (int tick = 0; tick < limit; ++tick) {
            if (cond())
                return tick;
            if (mBeforeTick)
                mBeforeTick();
            mApp->USBCommManager();
        }
        return cond() ? limit : -1;
    }
    void ticks(int count)
    {
        (void)tickUntil([] { return false; }, count);
    }

    // Plugs `count` sample units, discovers them and ticks until each polls its menu.
    std::vector<std::shared_ptr<UnitEmulator>> pollingUnits(int count)
    {
        std::vector<std::shared_ptr<UnitEmulator>> emulated;
        for (int i = 0; i < count; ++i)
            emulated.push_back(mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar"))));
        mApp->FindUnconnectedGlintars();
        const auto allPolling = [this] {
            for (const auto &unit : mApp->connectedGlintars())
                if (!polling(*unit))
                    return false;
            return true;
        };
        if (mApp->connectedGlintars().size() != static_cast<std::size_t>(count) ||
            tickUntil(allPolling, 30000) < 0)
            return {};
        return emulated;
    }

private slots:
    void init()
    {
        mFx = std::make_unique<Fixture>();
        mApp = std::make_unique<App>(mFx->environment());
        QVERIFY(mApp->Event_Open());
    }
    void cleanup()
    {
        mBeforeTick = {};
        mApp.reset();
        mFx.reset();
    }

    // The node of the flooding unit is kept full (64 reports, what hidraw holds) before every
    // tick: the most the node can carry.
    void aChangeReachesAFloodingUnitAndTheOthersKeepTheirRate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("unasked values") << int(Flood::UnaskedValues);
        QTest::newRow("bad checksums") << int(Flood::BadChecksums);
        QTest::newRow("random bytes") << int(Flood::RandomBytes);
    }
    void aChangeReachesAFloodingUnitAndTheOthersKeepTheirRate()
    {
        QFETCH(int, kind);
        const auto units = pollingUnits(2);
        QCOMPARE(units.size(), 2u);
        const std::shared_ptr<UnitEmulator> &flooder = units.front();
        const std::shared_ptr<UnitEmulator> &other = units.back();
        const std::shared_ptr<Glintar> flooding = mApp->connectedGlintars().front();
        QCOMPARE(flooding->link().myHID()->hidInfo->path, flooder->path());

        // The other unit's rate while all is quiet, the reference.
        const int window = 1000; // 2 s at the 2 ms period
        int before = other->writeCount();
        ticks(window);
        const int quietRate = other->writeCount() - before;
        QVERIFY(quietRate > 0);

        QRandomGenerator random(5701);
        mBeforeTick = [&] {
            while (flooder->pendingReports() < 64)
                flooder->sendUnasked(floodReport(static_cast<Flood>(kind), *flooder, random));
        };
        ticks(200);
        const qsizetype setsBefore = received(*flooder, 0x1A);
        flooding->sendValue(0, 42, 0);
        const int took = tickUntil([&] { return received(*flooder, 0x1A) > setsBefore; }, 2 * window);
        QVERIFY2(took >= 0, "the change never reached the flooding unit");
        QVERIFY2(took <= 500, qPrintable(QStringLiteral("the change took %1 ticks").arg(took)));

        before = other->writeCount();
        ticks(window);
        const int floodRate = other->writeCount() - before;
        QVERIFY2(floodRate * 10 >= quietRate * 9,
                 qPrintable(
                     QStringLiteral("%1 writes beside the flood, %2 without").arg(floodRate).arg(quietRate)));
    }
};

QTEST_GUILESS_MAIN(TestUnitNoise)
#include "tst_unit_noise.moc"
