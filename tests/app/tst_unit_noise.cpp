// A unit's noise under the application's tick, with real units on emulated units behind the real
// HID interface: a unit whose link is flooded with reports it was not asked for still gets what
// is sent to it within a second, and the other units keep their rate; the log keeps to its bound
// under every flood and beside a silent unit.
#include "support/AppFixture.h"
#include "support/IpcNoise.h"
#include "support/RecordingServices.h"

#include <QTest>

using namespace AppTest;
using GlintarTest::UnitEmulator;

namespace {
// What a flooding unit sends on its own, one report at a time; or a unit that answers nothing.
enum class Flood { UnaskedValues, BadChecksums, RandomBytes, Silence };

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
    case Flood::Silence:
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
    std::function<void()> mBeforeTick;   // the flood, topped up before every tick
    GlintarTest::ManualClock mUnitClock; // the units' clock: 2 ms a tick
    qint64 mTicks = 0;

    // Ticks until the condition holds, at most `limit` ticks; the number of ticks it took, or -1.
    template <class Cond> int tickUntil(Cond cond, int limit)
    {
        for (int tick = 0; tick < limit; ++tick) {
            if (cond())
                return tick;
            if (mBeforeTick)
                mBeforeTick();
            mUnitClock.now = ++mTicks * 2 * 60 / 1000;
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
        mTicks = 0;
        mUnitClock.now = 0;
        mFx->units.setClock(&mUnitClock);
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
        QVERIFY(flooding->sendValue(0, 42, 0));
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

    // 12 s of noise: of each kind the first line, then a count of the rest after 10 s.
    void theLogKeepsToItsBound_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("most"); // error lines in all
        QTest::newRow("unasked values") << int(Flood::UnaskedValues) << 8;
        QTest::newRow("bad checksums") << int(Flood::BadChecksums) << 8;
        // Now and then random bytes frame a message of another kind: each is a line of its own.
        QTest::newRow("random bytes") << int(Flood::RandomBytes) << 24;
        QTest::newRow("a silent unit's time-outs") << int(Flood::Silence) << 8;
    }
    void theLogKeepsToItsBound()
    {
        QFETCH(int, kind);
        QFETCH(int, most);
        const auto units = pollingUnits(1);
        QCOMPARE(units.size(), 1u);
        UnitEmulator &unit = *units.front();
        QRandomGenerator random(5702);
        if (static_cast<Flood>(kind) == Flood::Silence) {
            unit.injectFault(GlintarTest::Fault::NoAnswer, std::nullopt, GlintarTest::always);
        } else {
            mBeforeTick = [&] {
                while (unit.pendingReports() < 64)
                    unit.sendUnasked(floodReport(static_cast<Flood>(kind), unit, random));
            };
        }
        mFx->log.clear();
        ticks(6000);
        const QStringList errors = mFx->logLines(QStringLiteral("_ERR: "));
        QVERIFY2(errors.size() <= most, qPrintable(errors.mid(0, 20).join(QLatin1Char('\n'))));
        const QStringList counts = mFx->logLines(QStringLiteral(" more like \""));
        QVERIFY2(!counts.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        for (const QString &line : counts)
            QVERIFY2(line.contains(QStringLiteral("_ERR: Unit: ")) &&
                         line.endsWith(QStringLiteral(" in 10 s")),
                     qPrintable(line));
    }

    // A read-only text box with no value list, asked for its text at every build of the panel.
    void anInvalidValueIsLoggedOnceARun()
    {
        QCOMPARE(pollingUnits(1).size(), 1u);
        Glintar &unit = *mApp->connectedGlintars().front();
        QVERIFY(unit.GLControls()[3] && unit.GLControls()[3]->controlValueList.isEmpty());
        for (int build = 0; build < 100; ++build)
            QVERIFY(unit.GetControlString(3).isEmpty());
        const QStringList lines = mFx->logLines(QStringLiteral("Invalid Value"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.front().startsWith(QStringLiteral("_ERR: Invalid Value: ")),
                 qPrintable(lines.front()));
    }
};

QTEST_GUILESS_MAIN(TestUnitNoise)
#include "tst_unit_noise.moc"
