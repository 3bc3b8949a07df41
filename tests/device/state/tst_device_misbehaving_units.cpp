// Units that answer late, slowly or not at all, refuse what they are asked, or change their
// menus, walked from plug-in through the real link against the emulator: the panel and the menu
// cache hold only what the unit said in answer to each request, and the user is told when a
// unit stops answering.

#include "support/StateFixture.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace StateTest;
using GlintarTest::always;
using GlintarTest::Fault;
using GlintarTest::sampleUnit;
using GlintarTest::UnitDescription;
using GlintarTest::UnitEmulator;

namespace {

// What a unit holds of sampleUnit()'s menus once they are in (downloaded or from the cache),
// control by control.
void expectSampleMenus(const Glintar &unit)
{
    QCOMPARE(unit.GLMenus().size(), 2);
    QCOMPARE(unit.GLMenus().at(0)->menuName, u"Video"_s);
    QCOMPARE(unit.GLMenus().at(0)->controlNumbers, (QList<qint64>{0, 1, 201, 2, 3}));
    QCOMPARE(unit.GLMenus().at(1)->menuName, u"Audio"_s);
    QCOMPARE(unit.GLMenus().at(1)->controlNumbers, (QList<qint64>{4, 5}));
    const QStringList names{u"Brightness"_s, u"Input"_s, u"Title"_s, u"Resolution"_s, u"Status"_s, u"Mute"_s};
    for (int n = 0; n < names.size(); ++n) {
        QVERIFY2(unit.GLControls()[n], qPrintable(QString::number(n)));
        QCOMPARE(unit.GLControls()[n]->controlName, names.at(n));
    }
    QCOMPARE(unit.GLControls()[1]->controlValueList, (QStringList{u"HDMI"_s, u"SDI"_s, u"VGA"_s}));
    QCOMPARE(unit.GLControls()[5]->controlValueList, (QStringList{u"Off"_s, u"On"_s}));
}

// And what a download adds: the values and texts the unit had.
void expectSampleDownload(const Glintar &unit)
{
    expectSampleMenus(unit);
    QCOMPARE(unit.GLControls()[2]->controlString, u"Stage"_s);
    QCOMPARE(unit.GLControls()[4]->controlString, u"Locked"_s);
    QCOMPARE(unit.GLControls()[0]->controlValueCurrent, qint16(10));
    QCOMPARE(unit.GLControls()[1]->controlValueCurrent, qint16(1));
}

// The requests of sampleUnit()'s identification (module, system information, header, selection
// probe, version) and of its download.
constexpr int kIdentificationLength = 5;
constexpr int kSampleDownloadLength = 22;
constexpr int kMenuCheckLength = 3; // the count and two headers, asked again before caching

// Steps the unit until its panel is built and the refresh polls it (a reply and the next poll
// may come in one step, so the refresh state alone may never be seen between steps).
bool polling(Glintar &unit, int maxSteps = 200000)
{
    return StateFixture::stepUntil(
               unit,
               [&] {
                   const CommState state = unit.stateMachine().commControlState();
                   return unit.stateMachine().connection().interfaceStatus == 1 &&
                          (state == CommState::Refresh || state == CommState::AwaitRefresh);
               },
               maxSteps) > 0;
}

} // namespace

class TestDeviceMisbehavingUnits : public QObject {
    Q_OBJECT

private slots:
    // Every reply comes just after its wait gave up and the request went out again: each reply
    // still lands in the record of its own request, and the cache a second unit of the model
    // loads holds the unit's own panel. The rows put the late replies at different places in
    // the next wait (the link's pacing after a write differs between the variants).
    void lateRepliesLandInTheirOwnRecords_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("percent"); // the delay in reads, in percent of the time-out
        for (const int percent : {105, 110, 130, 150, 190})
            for (const auto &[product, id] : {std::pair{u"Glintar 3.0"_s, 0x800}, {u"Glintar"_s, 0x802}})
                QTest::addRow("%s, %d%%", qPrintable(product), percent) << product << id << percent;
    }
    void lateRepliesLandInTheirOwnRecords()
    {
        QFETCH(QString, product);
        QFETCH(int, productId);
        QFETCH(int, percent);
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        UnitDescription d = sampleUnit();
        d.productString = product;
        d.productId = productId;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(d, &emu);
        const qint64 timeOut = unit->stateMachine().connection().waitCycleTimeOut;
        emu->delayReply(int(timeOut * percent / 100), std::nullopt, always);
        QVERIFY(polling(*unit));
        expectSampleDownload(*unit);
        // The unit's "unsupported" answer to the module request, late, is not taken for the
        // answer to the system information request that follows it.
        QCOMPARE(unit->variant().protocolVersion, quint8(2));
        // The wait grew past the unit's delay after its first time-out: hardly a request goes
        // out twice.
        QVERIFY2(emu->frameLog().size() <=
                     kIdentificationLength + kSampleDownloadLength + kMenuCheckLength + 2,
                 qPrintable(wire(*emu).join(u' ')));

        std::shared_ptr<UnitEmulator> second;
        auto cached = f.plugIn(d, &second);
        QVERIFY(polling(*cached));
        QVERIFY(cached->stateMachine().download().cachedMenu);
        expectSampleMenus(*cached);
    }

    // A refusal is the unit's answer: the download goes on without what was refused, with one
    // line, and the refused request is not asked again.
    void refusalsAreAnswers_data()
    {
        QTest::addColumn<int>("refusedKey"); // the request refused once; 0: control 7 has no descriptor
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("line");
        QTest::newRow("definition of a control without one")
            << 0 << u"1407"_s << u"_ERR: Control 7 refused its definition; left out of the panel"_s;
        QTest::newRow("menu header") << 0x12 << u"1200"_s << u"_ERR: Menu 0 refused its header; left empty"_s;
        QTest::newRow("text") << 0x1B << u"1b02"_s << u"_ERR: Control 2 refused its text"_s;
        QTest::newRow("value") << 0x18 << u"1800"_s << u"_ERR: Control 0 refused its value"_s;
        QTest::newRow("value-list item")
            << 0x16 << u"160100"_s << u"_ERR: Control 1 refused its list item 0"_s;
    }
    void refusalsAreAnswers()
    {
        QFETCH(int, refusedKey);
        QFETCH(QString, refused);
        QFETCH(QString, line);
        StateFixture f;
        UnitDescription d = sampleUnit();
        d.menus[1].entries = {4, 7, 5};
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(d, &emu);
        if (refusedKey != 0)
            emu->injectFault(Fault::NotAcknowledged, refusedKey);
        QVERIFY(polling(*unit, 20000));
        QCOMPARE(f.panel.builds, 1);
        QCOMPARE(f.count(line), 1);
        QCOMPARE(wire(*emu).count(refused), 1);
        QVERIFY(!f.loggedStart(u"_ERR: Timed out"_s));
        QVERIFY(!unit->GLControls()[7]);
        QVERIFY(unit->GLControls()[5] && unit->GLControls()[5]->controlName == u"Mute"_s);
        QCOMPARE(unit->GLMenus().at(1)->controlNumbers, (QList<qint64>{4, 7, 5}));
    }

    // A download with a gap (here a control without a definition) is shown but never cached:
    // every start asks the unit again.
    void downloadWithAGapIsNotCached()
    {
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        UnitDescription d = sampleUnit();
        d.menus[1].entries = {4, 7, 5};
        auto unit = f.plugIn(d);
        QVERIFY(polling(*unit, 20000));
        QVERIFY(f.logged(
            u"WARN: Unit 1: the unit refused 1 of its download's requests; its menus are not cached"_s));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        std::shared_ptr<UnitEmulator> emu;
        auto next = f.plugIn(d, &emu);
        QVERIFY(polling(*next, 20000));
        QVERIFY(!next->stateMachine().download().cachedMenu);
        QCOMPARE(wire(*emu).count(u"1407"_s), 1);
    }

    // A unit that stops answering is asked again without end, and its row says that it does not
    // answer from a run of time-outs on until it answers again.
    void silentUnitIsToldAndStillAsked()
    {
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(polling(*unit));
        QVERIFY(unit->stateMachine().answering());
        emu->injectFault(Fault::NoAnswer, std::nullopt, always);
        f.host.calls.clear();
        QVERIFY(StateFixture::stepUntil(
                    *unit, [&] { return !unit->stateMachine().answering(); }, 20000) > 0);
        QCOMPARE(f.host.calls.count(u"UpdateGLListItem"_s), 1);
        emu->clearLogs();
        QVERIFY(StateFixture::stepUntil(
                    *unit, [&] { return emu->frameLog().size() >= 3; }, 50000) > 0);
        QVERIFY(!unit->stateMachine().answering());
        QCOMPARE(f.count(u"_ERR: Unit 1 does not answer; still asking"_s), 1);

        emu->clearFaults();
        QVERIFY(StateFixture::stepUntil(
                    *unit, [&] { return unit->stateMachine().answering(); }, 50000) > 0);
        QCOMPARE(f.host.calls.count(u"UpdateGLListItem"_s), 2);
        QVERIFY(f.logged(u"INFO: Unit 1 answers again"_s));
    }

    // A unit that sends one report in the time of four waits, answering every request it got in
    // order, builds a backlog of requests asked again: the wait grows until its answers keep up,
    // and the unit gets its panel.
    void slowUnitGetsItsPanel()
    {
        StateFixture f;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        const int pace = int(unit->stateMachine().connection().waitCycleTimeOut) * 4;
        emu->answerEvery(pace);
        const int requests = int(kIdentificationLength + kSampleDownloadLength);
        QVERIFY(polling(*unit, pace * requests * 3));
        expectSampleDownload(*unit);
        QVERIFY2(emu->frameLog().size() < requests * 2, qPrintable(wire(*emu).join(u' ')));
    }

    // The menu cache is kept under the unit's model and versions, and trusted only while the
    // unit bears it out: other menus under the same identity (a replugged unit), a refused poll
    // of a cached control, or menus that change during a download set it aside, and the unit's
    // own menus are downloaded afresh and cached.
    void menuCacheStandsOnEvidence_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("line");
        QTest::newRow("other menus under the same identity")
            << "other menus" << u"_ERR: Unit 1: menu 1 is not the one held; downloading the menus afresh"_s;
        QTest::newRow("a menu more")
            << "a menu more" << u"_ERR: Unit 1: the unit has 3 menus, not 2; downloading the menus afresh"_s;
        QTest::newRow("a cached control refused")
            << "control gone"
            << u"_ERR: Unit 1: control 4 of the menu cache refused its poll; downloading the menus afresh"_s;
    }
    void menuCacheStandsOnEvidence()
    {
        QFETCH(QString, change);
        QFETCH(QString, line);
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        const QString cacheFile = dir.filePath(u"GL100_1.0_3.cached.json"_s);
        auto first = f.plugIn(sampleUnit());
        QVERIFY(polling(*first));
        QVERIFY(QFile::exists(cacheFile));

        UnitDescription d = sampleUnit();
        if (change == u"other menus"_s) {
            d.menus[1].entries = {4};
        } else if (change == u"a menu more"_s) {
            d.menus.push_back({2, "Extra", {5}});
        } else {
            // The same menus, but control 4 is gone: its poll is refused.
            d.controls.erase(d.controls.begin() + 4);
        }
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(d, &emu);
        const std::shared_ptr<GlintarTest::RecordingPanelView> firstPanel = f.panel.last;
        // The second unit's panel is shown, so its refresh polls the Audio menu.
        GlintarTest::setUp(*unit, [](GlintarStateMachine::Download &download) { download.menuSelected = 1; });
        QVERIFY(StateFixture::stepUntil(
                    *unit, [&] { return f.logged(line); }, 50000) > 0);
        QVERIFY(!unit->stateMachine().download().cachedMenu);
        QVERIFY(QFile::exists(cacheFile + u".bad"_s));
        QVERIFY(polling(*unit, 50000));
        QCOMPARE(unit->GLMenus().size(), qsizetype(d.menus.size()));
        for (std::size_t m = 0; m < d.menus.size(); ++m)
            QCOMPARE(unit->GLMenus().at(qsizetype(m))->controlNumbers,
                     QList<qint64>(d.menus[m].entries.begin(), d.menus[m].entries.end()));
        QCOMPARE(bool(unit->GLControls()[4]), change != u"control gone"_s);
        QVERIFY(wire(*emu).contains(u"1400"_s)); // downloaded afresh
        // A panel built from the cache went with it; the unit's panel is a new one.
        QCOMPARE(firstPanel->closes, change == u"control gone"_s ? 1 : 0);
        QCOMPARE(unit->menuContainer() == firstPanel, change != u"control gone"_s);

        // The new entry holds the unit's own menus: a third such unit uses it as it is. A
        // download with a refused definition has a gap and is not cached: that unit downloads.
        const bool cached = change != u"control gone"_s;
        std::shared_ptr<UnitEmulator> third;
        auto again = f.plugIn(d, &third);
        QVERIFY(polling(*again, 50000));
        QCOMPARE(again->stateMachine().download().cachedMenu, cached);
        QCOMPARE(wire(*third).contains(u"1400"_s), !cached);
        QCOMPARE(again->GLMenus().size(), qsizetype(d.menus.size()));
    }

    // Menus that change while they download (a reset, other software loaded) are found when
    // they are checked before caching: the download starts afresh, and neither the panel nor
    // the cache mixes the two.
    void menusChangingDuringTheDownloadAreNotMixed()
    {
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(sampleUnit(), &emu);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::AwaitControlDef) > 0);
        emu->description().menus[0].name = "Picture";
        emu->description().menus[1].entries = {5, 4};
        QVERIFY(polling(*unit, 50000));
        QCOMPARE(unit->GLMenus().at(0)->menuName, u"Picture"_s);
        QCOMPARE(unit->GLMenus().at(1)->controlNumbers, (QList<qint64>{5, 4}));
        QVERIFY(f.logged(u"_ERR: Unit 1: menu 0 is not the one held; downloading the menus afresh"_s));

        std::shared_ptr<UnitEmulator> second;
        auto cached = f.plugIn(emu->description(), &second);
        QVERIFY(polling(*cached, 50000));
        QVERIFY(cached->stateMachine().download().cachedMenu);
        QCOMPARE(cached->GLMenus().at(0)->menuName, u"Picture"_s);
        QCOMPARE(cached->GLMenus().at(1)->controlNumbers, (QList<qint64>{5, 4}));
    }
};

QTEST_GUILESS_MAIN(TestDeviceMisbehavingUnits)
#include "tst_device_misbehaving_units.moc"
