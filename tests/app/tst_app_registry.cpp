// The registry, discovery and the tick of App, with real Glintar objects on emulated units.
#include "support/AppFixture.h"
#include "support/UnitSetup.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <fnmatch.h>

using namespace AppTest;

namespace {
// Whether packaging/70-glintar.rules gives the user a hidraw node whose USB product string is
// `product`: udev matches ATTRS{product}=="pattern" as fnmatch(3) does, with no flags.
bool udevRuleGrants(const QString &product)
{
    QFile rules(QStringLiteral(GLINTAR_UDEV_RULES));
    // Stops the whole run. Returning false instead would let every row that expects no grant pass
    // without a rule having been read.
    if (!rules.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", GLINTAR_UDEV_RULES);
    // Anchored at both ends: a line counts only in exactly this form, with the product pattern as
    // its one capture. A rule written in another order or with a further key is passed over, and
    // its product then counts as not granted.
    static const QRegularExpression rule(
        QStringLiteral("^SUBSYSTEM==\"hidraw\", ATTRS\\{product\\}==\"([^\"]*)\", TAG\\+=\"uaccess\"$"));
    const QByteArray value = product.toUtf8();
    for (const QByteArray &line : rules.readAll().split('\n')) {
        const QRegularExpressionMatch match = rule.match(QString::fromUtf8(line));
        // fnmatch returns 0 for a match. Without flags it tells capitals from small letters, so a
        // product string that discovery accepts in any case needs a pattern that spells out both,
        // as in [Gg].
        if (match.hasMatch() && fnmatch(match.captured(1).toUtf8().constData(), value.constData(), 0) == 0)
            return true;
    }
    return false;
}
} // namespace

// The tests drive App in two ways: FindUnconnectedGlintars() runs one discovery pass at once,
// while USBCommManager() is the tick, which also moves the links on and starts discovery in its
// own time.
class TestAppRegistry : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> mFx;
    std::unique_ptr<App> mApp;

    void openApp()
    {
        mApp = std::make_unique<App>(mFx->environment());
        QVERIFY(mApp->Event_Open());
    }
    // In registry order. Two such lists compared tell whether a rebuild kept the old unit objects
    // or made new ones.
    QStringList ids() const
    {
        QStringList list;
        for (const auto &unit : mApp->connectedGlintars())
            list << unit->id();
        return list;
    }
    // Ticks until the condition holds, at most `limit` ticks.
    template <class Cond> bool tickUntil(Cond cond, int limit = 5000)
    {
        // The condition is tested before each tick, so one that already holds costs no tick. A
        // limit of 0 only tests it once.
        for (int i = 0; i < limit; ++i) {
            if (cond())
                return true;
            mApp->USBCommManager();
        }
        // Tested once more, because the last tick of the loop may be the one that made it true.
        return cond();
    }

    // Two units found by discovery, named "A" and "B" in the registry's order.
    std::pair<std::shared_ptr<Glintar>, std::shared_ptr<Glintar>> discoverAAndB()
    {
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->FindUnconnectedGlintars();
        const std::shared_ptr<Glintar> a = mApp->connectedGlintars().at(0);
        const std::shared_ptr<Glintar> b = mApp->connectedGlintars().at(1);
        // Written straight into the unit's identity, without a request over the link, so that the
        // log lines and panel calls of a test can be told apart by name.
        GlintarTest::setUp(*a, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("A"); });
        GlintarTest::setUp(*b, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("B"); });
        return {a, b};
    }

private slots:
    void init()
    {
        // The fixture comes first: openApp() takes the environment, with the emulated devices, the
        // log and the clock, from it.
        mFx = std::make_unique<Fixture>();
        openApp();
    }
    void cleanup()
    {
        mApp.reset();
        mFx.reset();
    }

    // The five are Glintar, Glintar 2.0, Glintar 3.0, Glintar Enhanced and Kinetis Bootloader.
    // Upper and lower case do not matter; everything else in the string does.
    void acceptsTheFiveProductStringsOnly_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Glintar") << "Glintar" << true;
        QTest::newRow("Glintar 2.0") << "Glintar 2.0" << true;
        QTest::newRow("Glintar 3.0 in capitals") << "GLINTAR 3.0" << true;
        QTest::newRow("Glintar Enhanced") << "glintar enhanced" << true;
        QTest::newRow("Glintar 2.0 mixed") << "gLiNtAr 2.0" << true;
        QTest::newRow("bootloader is a unit of its own") << "Kinetis Bootloader" << true;
        QTest::newRow("bootloader in small letters") << "kinetis bootloader" << true;
        // Near misses. A comparison of the beginning only would let "Glintar 3.0 Pro" in, and one
        // that trims blanks would let in "Glintar " with its trailing blank.
        QTest::newRow("other version number") << "Glintar 4.0" << false;
        QTest::newRow("name with a suffix") << "Glintar 3.0 Pro" << false;
        QTest::newRow("trailing blank") << "Glintar " << false;
        QTest::newRow("another device") << "USB Keyboard" << false;
    }
    void acceptsTheFiveProductStringsOnly()
    {
        QFETCH(QString, product);
        QFETCH(bool, accepted);
        mFx->hid->addUnit(unitNamed(product));
        mApp->FindUnconnectedGlintars();
        QCOMPARE(mApp->connectedGlintars().size(), accepted ? 1u : 0u);
        // A device with a foreign product string leaves no "Found" line at all, not even one that
        // counts 0.
        QCOMPARE(mFx->logLines(QStringLiteral("New Glintar(s).")).size(), accepted ? 1 : 0);
        // The udev rule opens the node of each unit discovery accepts, and of nothing else by its
        // product string.
        QCOMPARE(udevRuleGrants(product), accepted);
    }

    void newUnitsInEnumerationOrderOneLineOneListUpdate()
    {
        auto first = mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar 3.0")));
        auto second = mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        // Opening the app may have updated the list already, so the checks below count from here.
        const int updatesBefore = mFx->mainWindow->listUpdates;
        mApp->FindUnconnectedGlintars();
        QCOMPARE(mApp->connectedGlintars().size(), 2u);
        QCOMPARE(mApp->connectedGlintars()[0]->link().myHID()->hidInfo->path, first->path());
        QCOMPARE(mApp->connectedGlintars()[1]->link().myHID()->hidInfo->path, second->path());
        // The line gives the total of the pass. Two units found together make one line and one
        // list update, not two.
        QCOMPARE(mFx->logLines(QStringLiteral("New Glintar(s).")),
                 QStringList{QStringLiteral("INFO: Found 2 New Glintar(s).")});
        QCOMPARE(mFx->mainWindow->listUpdates, updatesBefore + 1);
        QVERIFY(!mApp->selectedGL()); // two units: the list selects nothing

        // Already listed: nothing new, no line, no list update.
        mApp->FindUnconnectedGlintars();
        QCOMPARE(mApp->connectedGlintars().size(), 2u);
        QCOMPARE(mFx->logLines(QStringLiteral("New Glintar(s).")).size(), 1);
        QCOMPARE(mFx->mainWindow->listUpdates, updatesBefore + 1);
    }

    // An empty pass must stay silent, since discovery repeats about once a second and would
    // otherwise fill the log and redraw the list for nothing.
    void noDeviceCreatesAndLogsNothing()
    {
        const int updatesBefore = mFx->mainWindow->listUpdates;
        mApp->FindUnconnectedGlintars();
        QVERIFY(mApp->connectedGlintars().empty());
        QVERIFY(mFx->logLines(QStringLiteral("New Glintar(s).")).isEmpty());
        QCOMPARE(mFx->mainWindow->listUpdates, updatesBefore);
    }

    // The detection switch does not hold back a pass that is called directly.
    void directPassRunsWhileDetectionIsOff()
    {
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->GLDetectionDisable();
        mApp->FindUnconnectedGlintars();
        QCOMPARE(mApp->connectedGlintars().size(), 1u);
    }

    // The fixture's clock is moved by hand, so no real time passes. With the first failure at 0,
    // the pass at 9999 ms does not try again; the passes at 19999, 29999 and 39999 ms each do. The
    // last two come exactly 10000 ms after the try before, so the full interval is enough.
    void linkThatWillNotOpenIsRetriedAfterTenSeconds()
    {
        auto unit = mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        unit->failOpen();
        mApp->FindUnconnectedGlintars();
        QVERIFY(mApp->connectedGlintars().empty());
        QCOMPARE(unit->openCount(), 0); // failOpen refuses before counting an open
        // The device was accepted by its name and only its link failed, so the line appears with a
        // count of 0. A foreign device gives no line.
        QCOMPARE(mFx->logLines(QStringLiteral("New Glintar(s).")),
                 QStringList{QStringLiteral("INFO: Found 0 New Glintar(s).")});
        const QStringList cannotOpen = mFx->logLines(QStringLiteral("Cannot open the Glintar at"));
        QCOMPARE(cannotOpen.size(), 1);

        // Taken as the base for the counts below: the pass one millisecond too early must add
        // nothing to it, and the three retries one each.
        const int startupFailures = mFx->logLines(QStringLiteral("Open Hid Connection Failed")).size();
        mFx->clock += 9999;
        mApp->FindUnconnectedGlintars();
        QCOMPARE(mFx->logLines(QStringLiteral("Open Hid Connection Failed")).size(), startupFailures);

        // Only the first failure of the path is an error; the retries log below the threshold.
        const QStringList errorsAfterFirst = mFx->logLines(QStringLiteral("_ERR: "));
        QCOMPARE(errorsAfterFirst.size(), 3); // the link's, the unit's and the registry's line
        for (int retry = 0; retry < 3; ++retry) {
            mFx->clock += 10000;
            mApp->FindUnconnectedGlintars();
        }
        QCOMPARE(mFx->logLines(QStringLiteral("Open Hid Connection Failed")).size(), startupFailures + 3);
        // The same three retries, now counted with their level: each is logged as information and
        // not as an error.
        QCOMPARE(mFx->logLines(QStringLiteral("INFO: Glintar.Startup(): Open Hid Connection Failed")).size(),
                 3);
        QCOMPARE(mFx->logLines(QStringLiteral("INFO: openConnection, Self.hid == Nil.")).size(), 3);
        // The whole list is compared and not its length, so an error line that was swapped for
        // another would show as well.
        QCOMPARE(mFx->logLines(QStringLiteral("_ERR: ")), errorsAfterFirst);
        QCOMPARE(mFx->logLines(QStringLiteral("Cannot open the Glintar at")).size(), 1); // once per path

        unit->failOpen(false);
        mFx->clock += 10000;
        mApp->FindUnconnectedGlintars();
        QCOMPARE(mApp->connectedGlintars().size(), 1u);
        // Success after a failure is reported once, as a warning with the path, which closes the
        // error logged for that path before.
        QCOMPARE(mFx->logLines(QStringLiteral("opened after failing before")),
                 QStringList{QStringLiteral("WARN: The Glintar at ") + unit->path() +
                             QStringLiteral(" opened after failing before.")});
    }

    // What the log says of a device that did not open is what happened to it.
    void openFailuresSayWhatHappened_data()
    {
        using F = Hid::OpenFailure;
        QTest::addColumn<F>("failure");
        QTest::addColumn<QString>("told"); // behind "<path>"
        QTest::newRow("no permission")
            << F::NoPermission
            << " (no permission on its hidraw node? See the udev rule in the README). Retrying every 10 s "
               "while it is plugged in.";
        // The only text without the promise to retry: the device is no longer there to be tried.
        QTest::newRow("pulled while it was opened")
            << F::Gone << " was gone before it could be opened (unplugged?).";
        QTest::newRow("refuses the HID requests")
            << F::NotHid
            << " opens, but its node refuses the HID requests (not a hidraw node, or the device is failing). "
               "Retrying every 10 s while it is plugged in.";
    }
    void openFailuresSayWhatHappened()
    {
        QFETCH(Hid::OpenFailure, failure);
        QFETCH(QString, told);
        auto unit = mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        unit->failOpen(true, failure);
        mApp->FindUnconnectedGlintars();
        QVERIFY(mApp->connectedGlintars().empty());
        // The message starts in one of two ways, depending on the failure. Both are collected, and
        // together they must give a single line.
        const QStringList lines = mFx->logLines(QStringLiteral("The Glintar at ")) +
                                  mFx->logLines(QStringLiteral("Cannot open the Glintar at "));
        QCOMPARE(lines.size(), 1);
        // Only the level at the front and the path with its explanation at the end are fixed; the
        // source prefix between them is left open.
        QVERIFY2(lines.front().startsWith(QStringLiteral("_ERR: ")) &&
                     lines.front().endsWith(unit->path() + told),
                 qPrintable(lines.front()));
    }

    void plugAndUnplugMakeUnitsAppearAndDisappear()
    {
        auto unit = mFx->hid->addUnit(GlintarTest::sampleUnit());
        mApp->USBCommManager(); // the first idle tick discovers
        QCOMPARE(mApp->connectedGlintars().size(), 1u);
        QVERIFY(mApp->selectedGL()); // the only unit: the list selects it
        const QString firstId = mApp->selectedGL()->id();
        // The name is not known at discovery. It is read from the unit over the link, which takes
        // a number of ticks.
        QVERIFY(tickUntil([&] { return mApp->selectedGL()->identity().name == QStringLiteral("Unit 1"); }));

        mFx->hid->unplug(unit);
        // Nothing tells App of the unplugging directly; the ticks have to notice it and take the
        // unit off the list.
        QVERIFY(tickUntil([&] { return mApp->connectedGlintars().empty(); }));
        QVERIFY(!mApp->selectedGL());
        QVERIFY(mFx->mainWindow->rows.isEmpty());

        mFx->hid->addUnit(GlintarTest::sampleUnit());
        QVERIFY(tickUntil([&] { return mApp->connectedGlintars().size() == 1; }, 1000));
        // A unit that comes back is a new object with a new id, so an id kept from before the
        // unplugging does not lead to it.
        QVERIFY(mApp->connectedGlintars().front()->id() != firstId);
    }

    void selectionCallsSelectedOnlyOnChange()
    {
        const auto [a, b] = discoverAAndB();

        mApp->SelectGlintar(a);
        mApp->SelectGlintar(a);
        // Neither selecting the same unit again nor passing null reaches a panel, and null does
        // not clear the selection: A is still selected below.
        mApp->SelectGlintar(nullptr);
        QCOMPARE(mFx->panels.selected, QStringList{QStringLiteral("A:true")});
        QCOMPARE(mApp->selectedGL(), a);
        mApp->SelectGlintar(b);
        // The old panel is told to go before the new one is told to show.
        QCOMPARE(mFx->panels.selected, (QStringList{QStringLiteral("A:true"), QStringLiteral("A:false"),
                                                    QStringLiteral("B:true")}));
    }

    void removingTheSelectedUnitSelectsTheOneLeft()
    {
        const auto [a, b] = discoverAAndB();
        mApp->SelectGlintar(a);
        // Drops the "A:true" of the selection above, so that only what the removal causes is left.
        mFx->panels.selected.clear();

        mApp->RemoveGlintar(*a);
        QCOMPARE(mFx->logLines(QStringLiteral("RemoveGlintar()")),
                 (QStringList{QStringLiteral("INFO: RemoveGlintar(): A"),
                              QStringLiteral("INFO: RemoveGlintar(): Was selected!"),
                              QStringLiteral("INFO: RemoveGlintar(): Removed!")}));
        QCOMPARE(mFx->panels.selected, QStringList{QStringLiteral("B:true")}); // none for A
        // With one unit left, the list update selects it, just as it does for a unit found alone.
        QCOMPARE(mApp->selectedGL(), b);

        // Removed already: the first line once more, nothing else.
        const int updates = mFx->mainWindow->listUpdates;
        // The shared pointer held here keeps the unit alive after its removal, so it can be passed
        // again. The second call logs its first line and stops: 3 lines and 1 make 4.
        mApp->RemoveGlintar(*a);
        QCOMPARE(mFx->logLines(QStringLiteral("RemoveGlintar()")).size(), 4);
        QCOMPARE(mFx->logLines(QStringLiteral("RemoveGlintar()")).last(),
                 QStringLiteral("INFO: RemoveGlintar(): A"));
        QCOMPARE(mFx->mainWindow->listUpdates, updates);
        QCOMPARE(mApp->connectedGlintars().size(), 1u);
    }

    void getByIdIgnoresCaseAndFindsNothingForUnknown()
    {
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->FindUnconnectedGlintars();
        const auto unit = mApp->connectedGlintars().front();
        QCOMPARE(mApp->GetGLByID(unit->id().toUpper()), unit);
        // An empty id is answered with null like an unknown one, so a caller without a stored id
        // needs no check of its own.
        QCOMPARE(mApp->GetGLByID(QString()), nullptr);
        QCOMPARE(mApp->GetGLByID(QStringLiteral("no-such-unit")), nullptr);
    }

    void destroyClosesEveryUnitAndPausesOnlyWhenNotEmpty()
    {
        // With an empty list there are no links to wait for, so neither the pause nor the clearing
        // of the rows may happen.
        mApp->DestroyGLList();
        QVERIFY(mFx->pauses.isEmpty());
        QCOMPARE(mFx->mainWindow->removeAllRows, 0);

        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->FindUnconnectedGlintars();
        // A copy of the list, not a reference. Its shared pointers keep both units alive, so their
        // state can be read after the registry has let go of them.
        const auto units = mApp->connectedGlintars();
        mApp->SelectGlintar(units[0]);
        mApp->DestroyGLList();
        // One pause for the whole list: two units still give a single entry of 250.
        QCOMPARE(mFx->pauses, QList<int>{250});
        QVERIFY(mApp->connectedGlintars().empty());
        QVERIFY(!mApp->selectedGL());
        QCOMPARE(mFx->mainWindow->removeAllRows, 1);
        for (const auto &unit : units) {
            // Letting go of the units is not enough. Each one must also be closed, with its
            // communication switched off, because others may still hold a pointer to it.
            QCOMPARE(unit->stateMachine().connection().interfaceStatus, 3);
            QVERIFY(!unit->stateMachine().connection().commEnabled);
        }
    }

    void rebuildGivesNewIdsAndDisablesToolItems()
    {
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->FindUnconnectedGlintars();
        const QStringList before = ids();
        mFx->mainWindow->toolCalls.clear();
        mApp->RebuildList();
        QCOMPARE(mApp->connectedGlintars().size(), 1u);
        // The device stayed plugged in, yet it is listed under a new id: the rebuild makes new
        // unit objects and does not keep the old ones.
        QVERIFY(ids() != before);
        // Only the first four calls are compared. The unit found again is alone and gets selected,
        // which may add further toolbar calls behind them.
        QCOMPARE(mFx->mainWindow->toolCalls.mid(0, 4),
                 (QStringList{QStringLiteral("SaveSettings=off"), QStringLiteral("LoadSettings=off"),
                              QStringLiteral("ScreenSelectTB=off"), QStringLiteral("Info=off")}));
        QVERIFY(mApp->detectionEnabled());
    }

    void listStringAndRunTime()
    {
        QCOMPARE(mApp->glListString(), QString());
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->FindUnconnectedGlintars();
        GlintarTest::setUp(*mApp->connectedGlintars()[0], [&](GlintarIdentity &identity) {
            identity.modelNumber = QStringLiteral("M1");
            identity.swVersion = QStringLiteral("V1");
        });
        GlintarTest::setUp(*mApp->connectedGlintars()[1], [&](GlintarIdentity &identity) {
            identity.modelNumber = QStringLiteral("M2");
            identity.swVersion = QStringLiteral("V2");
        });
        // Each entry ends in a carriage return, the last one included, so a reader that splits the
        // text gets an empty piece at the end.
        QCOMPARE(mApp->glListString(), QStringLiteral("M1 V1\rM2 V2\r"));

        const double runTime = mApp->GetApplicationRunTime();
        QVERIFY(runTime >= 0.0 && runTime < 60.0); // seconds, not milliseconds
    }

    // Discovery runs about once a second however busy the links are: a unit plugged beside
    // seven polling ones gets its first request within 2 s (1000 ticks of 2 ms).
    void aUnitPluggedBesideSevenPollingOnesIsFoundWithinTwoSeconds()
    {
        for (int i = 0; i < 7; ++i)
            mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->FindUnconnectedGlintars();
        QCOMPARE(mApp->connectedGlintars().size(), 7u);
        // True once every listed unit is in its steady refresh cycle. It would be true for an
        // empty list as well, which is why the count of seven is checked first.
        const auto allPolling = [this] {
            for (const auto &unit : mApp->connectedGlintars()) {
                const CommState state = unit->stateMachine().commControlState();
                if (state != CommState::Refresh && state != CommState::AwaitRefresh)
                    return false;
            }
            return true;
        };
        QVERIFY(tickUntil(allPolling, 50000));
        // Three rounds, followed by 0, 137 and 274 extra ticks, so that the plugging does not meet
        // discovery at the same point each time.
        for (int plug = 0; plug < 3; ++plug) {
            const auto unit = mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
            // Being listed is not enough: the new unit counts as found when a first request has
            // reached it.
            QVERIFY(tickUntil([&] { return !unit->requestLog().isEmpty(); }, 1000));
            mFx->hid->unplug(unit);
            // Back to seven before the next round, so that each one starts from the same load.
            QVERIFY(tickUntil([&] { return mApp->connectedGlintars().size() == 7u; }, 2000));
            (void)tickUntil([] { return false; }, 137 * plug); // another place in the discovery cycle
        }
    }

    void onlySendQueueAndOutstandingReplyHoldDiscovery()
    {
        mFx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        mApp->FindUnconnectedGlintars();
        auto unit = mApp->connectedGlintars().front();
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Connection &connection) {
            connection.commEnabled = false;
        }); // no steps: the queues stay as set here
        QVERIFY(!mApp->CheckPendingComms());
        // The length is given because the message holds a zero byte, at which a plain string would
        // end. A queued control change does not count as pending, so it must not hold discovery
        // back.
        QVERIFY(unit->link().queueUserSetControl(QByteArray("\x1a\x01\x00\x05", 4)));
        QVERIFY(!mApp->CheckPendingComms());
        // Unlike the control change, a message in the send queue counts as pending until it is
        // written and its reply has been read.
        unit->link().SendGLMsg(0, QByteArray("\x01", 1));
        QVERIFY(mApp->CheckPendingComms());
        QVERIFY(unit->link().PopMsgQueue()); // written; its reply is not read yet
        QVERIFY(unit->link().messageQueue().isEmpty());
        // The queue is empty now, so the open read is the only thing left that keeps
        // CheckPendingComms() true.
        QVERIFY(unit->link().myHID()->inReadWait());
        QVERIFY(mApp->CheckPendingComms());
    }
};

// A core application without a GUI is enough, since the main window and the panels are the
// fixture's recorders; the tests run without a display.
QTEST_GUILESS_MAIN(TestAppRegistry)
#include "tst_app_registry.moc"
