// The device object: the protocol variant and timing Startup picks, the simulated and bootloader
// start-ups, a link that does not open, Close with and without removal, and what a unit does
// with a service nobody gave it.

#include "device/Glintar.h"
#include "device/link/RecordingHosts.h"
#include "support/EmulatedHidBackend.h"
#include "support/LogCapture.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"

#include <QTest>

using namespace GlintarTest;
using LinkTest::LinkFixture;

using LinkTest::Plugged;

// Runs Glintar units against an emulated HID link and hosts that record what they are told. The
// usual path is LinkFixture, plug() for a unit and its emulator, Startup, sometimes Close, then
// checks on the unit's own state and on the fixture's log, host, panel, firmware and companion
// records. Every test builds its own units and contexts, so the order of the tests does not
// matter.
class TestGlintarObject : public QObject {
    Q_OBJECT

private slots:
    void freshObject()
    {
        auto a = Glintar::create(GlintarTest::plainContext(), nullptr);
        auto b = Glintar::create(GlintarTest::plainContext(), nullptr);
        QVERIFY(!a->id().isEmpty());
        QVERIFY(a->id() != b->id());
        QCOMPARE(a->identity().name, QStringLiteral("Loading") + QChar(0x2026));
        QCOMPARE(a->identity().kernelVersion.size(), 5);
        QCOMPARE(a->stateMachine().connection().commPeriod, 1);
        QCOMPARE(a->stateMachine().connection().bootProgress, -1);
        QCOMPARE(a->stateMachine().commControlState(), CommState::Inactive);
        QVERIFY(!a->stateMachine().connection().commEnabled);
        for (const auto &c : a->GLControls())
            QVERIFY(!c);
        QVERIFY(a->GLMenus().isEmpty());
    }

    // The product name is looked at first and the USB id settles what the name leaves open. The
    // timings come in two pairs: period 4 with time-out 50, and period 2 with time-out 100.
    void picksTheVariant_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("timeOut");
        QTest::addColumn<bool>("wrenlet");

        QTest::newRow("2.0 with 0x803") << "Glintar 2.0" << 0x803 << 2 << 4 << 50 << false;
        QTest::newRow("2.0 with 0x810 falls to the id") << "Glintar 2.0" << 0x810 << 4 << 2 << 100 << false;
        // A 2.0 unit without 0x803 gets the same variant as a plain Glintar with that id: 0x802
        // gives 1 in both rows, 0x810 gives 4.
        QTest::newRow("2.0 with 0x802 falls to the id") << "Glintar 2.0" << 0x802 << 1 << 4 << 50 << false;
        QTest::newRow("2.0 with another id") << "Glintar 2.0" << 0x123 << 0 << 4 << 50 << false;
        QTest::newRow("Glintar 0x800") << "Glintar" << 0x800 << 4 << 2 << 100 << false;
        QTest::newRow("Glintar 0x810") << "Glintar" << 0x810 << 4 << 2 << 100 << false;
        QTest::newRow("Glintar 0x802") << "Glintar" << 0x802 << 1 << 4 << 50 << false;
        QTest::newRow("Glintar other id") << "Glintar" << 0x031 << 0 << 4 << 50 << false;
        // 0x802 would give variant 1 if the id counted, so 9 shows that the name decides.
        QTest::newRow("3.0 whatever the id") << "Glintar 3.0" << 0x802 << 9 << 2 << 100 << false;
        QTest::newRow("Enhanced") << "Glintar Enhanced" << 0x800 << 6 << 2 << 100 << true;
        // The swapped case and an id that gives a plain Glintar variant 0 still lead to 6, so the
        // match ignores both.
        QTest::newRow("Enhanced in other case") << "gLINTAR eNHANCED" << 0x031 << 6 << 2 << 100 << true;
    }
    void picksTheVariant()
    {
        QFETCH(QString, product);
        QFETCH(int, pid);
        QFETCH(int, variant);
        QFETCH(int, period);
        QFETCH(int, timeOut);
        QFETCH(bool, wrenlet);
        LinkFixture f;
        // Set before Startup, which must stamp loadTimeStartTicks from this clock.
        f.clock.now = 4321;
        Plugged p = f.plug(product, pid);
        p.unit->Startup();

        // The id is logged in decimal: 0x803 appears as 2051.
        QVERIFY(f.logged(QStringLiteral("INFO: GL Start: %1 pid: %2").arg(product).arg(pid)));
        QCOMPARE(p.unit->variant().USBCommVersion, variant);
        QCOMPARE(p.unit->stateMachine().connection().commPeriod, period);
        QCOMPARE(p.unit->stateMachine().connection().waitCycleTimeOut, timeOut);
        QCOMPARE(p.unit->variant().hasWrenlet, wrenlet);
        QVERIFY(!p.unit->variant().kboot);
        QCOMPARE(p.unit->stateMachine().connection().loadTimeStartTicks, 4321);
        QCOMPARE(p.emulator->openCount(), 1);
        // The open link leaves the unit about to ask for the Wrenlet header in every row, also
        // where hasWrenlet is false.
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::RequestWrenletHeader);
        QVERIFY(p.unit->stateMachine().connection().commEnabled);
        QCOMPARE(p.unit->stateMachine().connection().glintarStatus, 0);
        QCOMPARE(p.unit->stateMachine().connection().interfaceStatus, 0);
        // Startup makes the panel but leaves it hidden, and the unit must hold that same object,
        // not a second one.
        QVERIFY(f.panel.last);
        QVERIFY(!f.panel.last->visible);
        QCOMPARE(p.unit->menuContainer(), std::static_pointer_cast<UnitPanel>(f.panel.last));
    }

    // This product name leads to variant 8 and kboot. commEnabled becomes true although the HID
    // link is not opened and the state stays Inactive, so that flag by itself does not mean a link
    // is open.
    void bootloaderIsNotOpened()
    {
        LinkFixture f;
        Plugged p = f.plug(QStringLiteral("Kinetis Bootloader"), 0x0073);
        p.unit->Startup();
        QCOMPARE(p.unit->variant().USBCommVersion, 8);
        QCOMPARE(p.unit->identity().name, QStringLiteral("Kinetis Bootloader"));
        QVERIFY(p.unit->variant().kboot);
        QCOMPARE(p.unit->stateMachine().connection().commPeriod, 2);
        QCOMPARE(p.unit->stateMachine().connection().waitCycleTimeOut, 100);
        QVERIFY(p.unit->stateMachine().connection().commEnabled);
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::Inactive);
        QCOMPARE(p.emulator->openCount(), 0);
    }

    void simulatedUnitTouchesNoHid()
    {
        LinkFixture f;
        auto unit = f.addUnit(nullptr);
        // The lambda's parameter type selects which part of the unit is edited, here the variant.
        // The flag has to be set before Startup, which reads it to choose the simulated branch.
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = true; });
        unit->Startup();
        QCOMPARE(unit->variant().USBCommVersion, 3);
        QCOMPARE(unit->stateMachine().connection().commPeriod, 1);
        QCOMPARE(unit->stateMachine().connection().waitCycleTimeOut, 200);
        QVERIFY(!unit->stateMachine().connection().commEnabled);
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Inactive);
        QVERIFY(f.panel.last && !f.panel.last->visible);
        for (const QString &line : f.log)
            QVERIFY2(!line.contains(QStringLiteral("GL Start")), qPrintable(line));
    }

    void linkThatDoesNotOpen()
    {
        LinkFixture f;
        Plugged p = f.plug(QStringLiteral("Glintar 3.0"), 0x800);
        p.emulator->failOpen(true);
        std::weak_ptr<Glintar> weak = p.unit;
        // Startup ends with the unit destroyed, so it is called through a plain pointer that owns
        // nothing. After that call raw dangles, and the checks below use the weak pointer and the
        // fixture.
        Glintar *raw = p.unit.get();
        p.unit.reset(); // only the registry owns it now

        raw->Startup();
        QVERIFY(weak.expired());
        QVERIFY(f.logged(QStringLiteral("_ERR: Glintar.Startup(): Open Hid Connection Failed")));
        QCOMPARE(f.host.calls, QStringList{QStringLiteral("RemoveGlintar")});
        QVERIFY(f.host.registry.isEmpty());
        // The hidden panel does not stay behind in the main window.
        QCOMPARE(f.panel.last->closes, 1);
    }

    // The column listed says whether the unit is still in the registry after Close, and lost how
    // often the firmware updater is told that communication was lost.
    void closeAndRemoval_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("lost");
        // A unit being updated stays registered even when removal is asked for, and the serial
        // comparison ignores case.
        QTest::newRow("update target, case differs") << "SN01"
                                                     << "sn01" << true << true << 1;
        QTest::newRow("update target, remove false") << "SN01"
                                                     << "SN01" << false << true << 1;
        // Both texts are empty and would compare equal, so the empty serial has to be ruled out
        // first; otherwise a unit with no serial would count as the update target and stay listed.
        QTest::newRow("empty serial skips the test") << ""
                                                     << "" << true << false << 0;
        QTest::newRow("another unit under update") << "SN01"
                                                   << "SN02" << true << false << 0;
        QTest::newRow("remove false") << "SN01"
                                      << "" << false << true << 0;
    }
    void closeAndRemoval()
    {
        QFETCH(QString, serial);
        QFETCH(QString, target);
        QFETCH(bool, remove);
        QFETCH(bool, listed);
        QFETCH(int, lost);
        LinkFixture f;
        f.firmware.target = target;
        Plugged p = f.plug(QStringLiteral("Glintar 3.0"), 0x800);
        p.unit->Startup();
        // Done after Startup, so that nothing it writes to the identity can replace the name and
        // serial Close works with.
        GlintarTest::setUp(*p.unit, [&](GlintarIdentity &identity) {
            identity.name = QStringLiteral("Studio A");
            identity.serialNumber = serial;
        });
        auto info = std::make_shared<LinkTest::RecordingWindow>();
        auto console = std::make_shared<LinkTest::RecordingWindow>();
        p.unit->setGetInfoWindow(info);
        p.unit->setMyConsoleWindow(console);
        // Drops the calls made during Startup, because the list below is compared whole.
        f.host.calls.clear();

        p.unit->Close(remove);

        QVERIFY(f.logged(QStringLiteral("INFO: Closing connection to Studio A")));
        QVERIFY(!p.unit->stateMachine().connection().commEnabled);
        QCOMPARE(p.unit->stateMachine().connection().glintarStatus, 2);
        QCOMPARE(p.unit->stateMachine().connection().interfaceStatus, 3);
        QCOMPARE(p.unit->stateMachine().commControlState(), CommState::Closed);
        QCOMPARE(p.emulator->closeCount(), 1);
        QCOMPARE(f.panel.last->closes, 1);
        QCOMPARE(info->closes, 1);
        QCOMPARE(console->closes, 1);
        // Close closes the windows but keeps the unit's pointers to them. The unit itself can
        // still be read after removal because p.unit owns it too.
        QVERIFY(p.unit->menuContainer() && p.unit->GetInfoWindow() && p.unit->myConsoleWindow());
        QCOMPARE(f.host.listed(*p.unit), listed);
        QCOMPARE(f.firmware.lostCommunication, lost);

        // The comparison covers order as well: the list entry goes first, then the tools and menu
        // items are switched off, and RemoveGlintar comes last if the unit leaves the registry.
        QStringList expected{
            QStringLiteral("RemoveGLListItem"),
            QStringLiteral("EnableToolItem SaveSettings false"),
            QStringLiteral("EnableToolItem LoadSettings false"),
            QStringLiteral("EnableToolItem ScreenSelectTB false"),
            QStringLiteral("EnableToolItem Info false"),
            QStringLiteral("EnableMenuItem MI_ShowFramewick false"),
            QStringLiteral("EnableMenuItem MI_OpenConsoleWin false"),
        };
        if (!listed)
            expected << QStringLiteral("RemoveGlintar");
        QCOMPARE(f.host.calls, expected);
    }

    void closeWithScreenSelectionLink_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("companion serves this unit") << true;
        QTest::newRow("companion serves another unit") << false;
    }
    // The companion is told to quit once if it serves this unit and not at all if it serves
    // another; the caption goes back to Show Selection in both cases.
    void closeWithScreenSelectionLink()
    {
        QFETCH(bool, linked);
        LinkFixture f;
        f.companion.linked = linked;
        Plugged p = f.plug(QStringLiteral("Glintar 3.0"), 0x800);
        p.unit->Startup();
        p.unit->setMyOculet(std::make_shared<LinkTest::RecordingOculet>());
        p.unit->Close(false);
        QCOMPARE(f.companion.quits, linked ? 1 : 0);
        QVERIFY(f.host.calls.contains(QStringLiteral("SetScreenSelectCaption Show Selection")));
    }

    // Close has no HID link to shut here but must still take the unit out of the registry and
    // reach Closed. The local pointer keeps the unit alive after removal, so its state can be
    // read.
    void closingASimulatedUnit()
    {
        LinkFixture f;
        auto unit = f.addUnit(nullptr);
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = true; });
        unit->Startup();
        unit->Close(true);
        QVERIFY(f.host.registry.isEmpty());
        QCOMPARE(unit->stateMachine().commControlState(), CommState::Closed);
    }

    // A service the context was not given does nothing, and says so once at level 2 (a
    // second context says it again: the note belongs to the context, not the process).
    void missingServicesSaySoOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("line");
        QTest::newRow("info") << "GetInfo"
                              << "WARN: No information window in this build.";
        QTest::newRow("console") << "OpenConsole"
                                 << "WARN: No console window in this build.";
        QTest::newRow("rename") << "OpenRenameWindow"
                                << "WARN: No rename window in this build.";
        QTest::newRow("updates") << "GetUpdates"
                                 << "WARN: No updates page in this build.";
        QTest::newRow("firmware") << "UpdateSoftware"
                                  << "WARN: No firmware updater in this build.";
        QTest::newRow("panel") << "BuildInterface"
                               << "WARN: No control panel in this build.";
    }
    void missingServicesSaySoOnce()
    {
        QFETCH(QString, action);
        QFETCH(QString, line);
        // An action that matches no branch calls nothing, and the count of 1 expected in the first
        // round then fails.
        const auto act = [&](Glintar &unit) {
            if (action == QLatin1String("GetInfo"))
                unit.GetInfo();
            else if (action == QLatin1String("OpenConsole"))
                unit.OpenConsole();
            else if (action == QLatin1String("OpenRenameWindow"))
                unit.OpenRenameWindow();
            else if (action == QLatin1String("GetUpdates"))
                unit.GetUpdates();
            else if (action == QLatin1String("UpdateSoftware"))
                unit.UpdateSoftware(QString());
            else if (action == QLatin1String("BuildInterface"))
                unit.BuildInterface();
        };
        // Declared before the capture that writes to it and outside the loop, so the lines of both
        // rounds add up.
        QStringList log;
        LogCapture capture(log);
        for (int round = 1; round <= 2; ++round) {
            // A new context each round, shared by both units. Three calls on it give one line, so
            // the count is 1 after the first round and 2 after the second.
            UnitContext none;
            auto a = Glintar::create(none, nullptr);
            auto b = Glintar::create(none, nullptr);
            act(*a);
            act(*a);
            act(*b);
            QCOMPARE(log.count(line), round);
            QVERIFY(!a->GetInfoWindow() && !a->myConsoleWindow() && !a->menuContainer());
        }
    }

    // The companion default says so when a unit with the module would make its Oculet.
    void missingCompanionSaysSoOnce()
    {
        QStringList log;
        LogCapture capture(log);
        UnitContext none;
        // Calls the default host directly, with no module needed in the unit. Both calls return
        // null but one line is logged.
        CompanionHost &companion = none.companion();
        auto unit = Glintar::create(none, nullptr);
        QVERIFY(!companion.CreateOculet(*unit));
        QVERIFY(!companion.CreateOculet(*unit));
        QCOMPARE(log.count(QStringLiteral("WARN: No companion link in this build.")), 1);
    }
};

QTEST_GUILESS_MAIN(TestGlintarObject)
#include "tst_glintar_object.moc"
