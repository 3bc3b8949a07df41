// The registry, discovery and the tick of App, with real Glintar objects on emulated units.
#include "support/AppFixture.h"

#include <QTest>

using namespace AppTest;

class TestAppRegistry : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<App> app;

    void openApp()
    {
        app = std::make_unique<App>(fx->environment());
        QVERIFY(app->Event_Open());
    }
    QStringList ids() const
    {
        QStringList list;
        for (const auto &unit : app->connectedGlintars())
            list << unit->id();
        return list;
    }
    // Ticks until the condition holds, at most `limit` ticks.
    template <class Cond> bool tickUntil(Cond cond, int limit = 5000)
    {
        for (int i = 0; i < limit; ++i) {
            if (cond())
                return true;
            app->USBCommManager();
        }
        return cond();
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>();
        openApp();
    }
    void cleanup()
    {
        app.reset();
        fx.reset();
    }

    void acceptsTheFiveProductStringsOnly_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Glintar") << "Glintar" << true;
        QTest::newRow("Glintar 2.0") << "Glintar 2.0" << true;
        QTest::newRow("Glintar 3.0 in capitals") << "GLINTAR 3.0" << true;
        QTest::newRow("Glintar Enhanced") << "glintar enhanced" << true;
        QTest::newRow("bootloader is a unit of its own") << "Kinetis Bootloader" << true;
        QTest::newRow("other version number") << "Glintar 4.0" << false;
        QTest::newRow("name with a suffix") << "Glintar 3.0 Pro" << false;
        QTest::newRow("trailing blank") << "Glintar " << false;
        QTest::newRow("another device") << "USB Keyboard" << false;
    }
    void acceptsTheFiveProductStringsOnly()
    {
        QFETCH(QString, product);
        QFETCH(bool, accepted);
        fx->hid->addUnit(unitNamed(product));
        app->FindUnconnectedGlintars();
        QCOMPARE(app->connectedGlintars().size(), accepted ? 1u : 0u);
        QCOMPARE(fx->logLines(QStringLiteral("New Glintar(s).")).size(), accepted ? 1 : 0);
    }

    void newUnitsInEnumerationOrderOneLineOneListUpdate()
    {
        auto first = fx->hid->addUnit(unitNamed(QStringLiteral("Glintar 3.0")));
        auto second = fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        const int updatesBefore = fx->mainWindow->listUpdates;
        app->FindUnconnectedGlintars();
        QCOMPARE(app->connectedGlintars().size(), 2u);
        QCOMPARE(app->connectedGlintars()[0]->myHID()->hidInfo->path, first->path());
        QCOMPARE(app->connectedGlintars()[1]->myHID()->hidInfo->path, second->path());
        QCOMPARE(fx->logLines(QStringLiteral("New Glintar(s).")),
                 QStringList{QStringLiteral("INFO: Found 2 New Glintar(s).")});
        QCOMPARE(fx->mainWindow->listUpdates, updatesBefore + 1);
        QVERIFY(!app->selectedGL()); // two units: the list selects nothing

        // Already listed: nothing new, no line, no list update.
        app->FindUnconnectedGlintars();
        QCOMPARE(app->connectedGlintars().size(), 2u);
        QCOMPARE(fx->logLines(QStringLiteral("New Glintar(s).")).size(), 1);
        QCOMPARE(fx->mainWindow->listUpdates, updatesBefore + 1);
    }

    void noDeviceCreatesAndLogsNothing()
    {
        const int updatesBefore = fx->mainWindow->listUpdates;
        app->FindUnconnectedGlintars();
        QVERIFY(app->connectedGlintars().empty());
        QVERIFY(fx->logLines(QStringLiteral("New Glintar(s).")).isEmpty());
        QCOMPARE(fx->mainWindow->listUpdates, updatesBefore);
    }

    void directPassRunsWhileDetectionIsOff()
    {
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->GLDetectionDisable();
        app->FindUnconnectedGlintars();
        QCOMPARE(app->connectedGlintars().size(), 1u);
    }

    void linkThatWillNotOpenIsRetriedAfterTenSeconds()
    {
        auto unit = fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        unit->failOpen();
        app->FindUnconnectedGlintars();
        QVERIFY(app->connectedGlintars().empty());
        QCOMPARE(unit->openCount(), 0); // failOpen refuses before counting an open
        QCOMPARE(fx->logLines(QStringLiteral("New Glintar(s).")),
                 QStringList{QStringLiteral("INFO: Found 0 New Glintar(s).")});
        const QStringList cannotOpen = fx->logLines(QStringLiteral("Cannot open the Glintar at"));
        QCOMPARE(cannotOpen.size(), 1);

        const int startupFailures = fx->logLines(QStringLiteral("Open Hid Connection Failed")).size();
        fx->clock += 9999;
        app->FindUnconnectedGlintars();
        QCOMPARE(fx->logLines(QStringLiteral("Open Hid Connection Failed")).size(), startupFailures);

        // Only the first failure of the path is an error; the retries log below the threshold.
        const QStringList errorsAfterFirst = fx->logLines(QStringLiteral("_ERR: "));
        QCOMPARE(errorsAfterFirst.size(), 3); // the link's, the unit's and the registry's line
        for (int retry = 0; retry < 3; ++retry) {
            fx->clock += 10000;
            app->FindUnconnectedGlintars();
        }
        QCOMPARE(fx->logLines(QStringLiteral("Open Hid Connection Failed")).size(), startupFailures + 3);
        QCOMPARE(fx->logLines(QStringLiteral("INFO: Glintar.Startup(): Open Hid Connection Failed")).size(),
                 3);
        QCOMPARE(fx->logLines(QStringLiteral("INFO: openConnection, Self.hid == Nil.")).size(), 3);
        QCOMPARE(fx->logLines(QStringLiteral("_ERR: ")), errorsAfterFirst);
        QCOMPARE(fx->logLines(QStringLiteral("Cannot open the Glintar at")).size(), 1); // once per path

        unit->failOpen(false);
        fx->clock += 10000;
        app->FindUnconnectedGlintars();
        QCOMPARE(app->connectedGlintars().size(), 1u);
        QCOMPARE(fx->logLines(QStringLiteral("opened after failing before")),
                 QStringList{QStringLiteral("WARN: The Glintar at ") + unit->path() +
                             QStringLiteral(" opened after failing before.")});
    }

    void plugAndUnplugMakeUnitsAppearAndDisappear()
    {
        auto unit = fx->hid->addUnit(GlintarTest::sampleUnit());
        app->USBCommManager(); // the first idle tick discovers
        QCOMPARE(app->connectedGlintars().size(), 1u);
        QVERIFY(app->selectedGL()); // the only unit: the list selects it
        const QString firstId = app->selectedGL()->id();
        QVERIFY(tickUntil([&] { return app->selectedGL()->name() == QStringLiteral("Unit 1"); }));

        fx->hid->unplug(unit);
        QVERIFY(tickUntil([&] { return app->connectedGlintars().empty(); }));
        QVERIFY(!app->selectedGL());
        QVERIFY(fx->mainWindow->rows.isEmpty());

        fx->hid->addUnit(GlintarTest::sampleUnit());
        QVERIFY(tickUntil([&] { return app->connectedGlintars().size() == 1; }, 1000));
        QVERIFY(app->connectedGlintars().front()->id() != firstId);
    }

    void selectionCallsSelectedOnlyOnChange()
    {
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->FindUnconnectedGlintars();
        auto a = app->connectedGlintars()[0];
        auto b = app->connectedGlintars()[1];
        a->setName(QStringLiteral("A"));
        b->setName(QStringLiteral("B"));

        app->SelectGlintar(a);
        app->SelectGlintar(a);
        app->SelectGlintar(nullptr);
        QCOMPARE(fx->panels.selected, QStringList{QStringLiteral("A:true")});
        QCOMPARE(app->selectedGL(), a);
        app->SelectGlintar(b);
        QCOMPARE(fx->panels.selected, (QStringList{QStringLiteral("A:true"), QStringLiteral("A:false"),
                                                   QStringLiteral("B:true")}));
    }

    void removingTheSelectedUnitSelectsTheOneLeft()
    {
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->FindUnconnectedGlintars();
        auto a = app->connectedGlintars()[0];
        auto b = app->connectedGlintars()[1];
        a->setName(QStringLiteral("A"));
        b->setName(QStringLiteral("B"));
        app->SelectGlintar(a);
        fx->panels.selected.clear();

        app->RemoveGlintar(*a);
        QCOMPARE(fx->logLines(QStringLiteral("RemoveGlintar()")),
                 (QStringList{QStringLiteral("INFO: RemoveGlintar(): A"),
                              QStringLiteral("INFO: RemoveGlintar(): Was selected!"),
                              QStringLiteral("INFO: RemoveGlintar(): Removed!")}));
        QCOMPARE(fx->panels.selected, QStringList{QStringLiteral("B:true")}); // none for A
        QCOMPARE(app->selectedGL(), b);

        // Removed already: the first line once more, nothing else.
        const int updates = fx->mainWindow->listUpdates;
        app->RemoveGlintar(*a);
        QCOMPARE(fx->logLines(QStringLiteral("RemoveGlintar()")).size(), 4);
        QCOMPARE(fx->logLines(QStringLiteral("RemoveGlintar()")).last(),
                 QStringLiteral("INFO: RemoveGlintar(): A"));
        QCOMPARE(fx->mainWindow->listUpdates, updates);
        QCOMPARE(app->connectedGlintars().size(), 1u);
    }

    void getByIdIgnoresCaseAndFindsNothingForUnknown()
    {
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->FindUnconnectedGlintars();
        const auto unit = app->connectedGlintars().front();
        QCOMPARE(app->GetGLByID(unit->id().toUpper()), unit);
        QCOMPARE(app->GetGLByID(QString()), nullptr);
        QCOMPARE(app->GetGLByID(QStringLiteral("no-such-unit")), nullptr);
    }

    void destroyClosesEveryUnitAndPausesOnlyWhenNotEmpty()
    {
        app->DestroyGLList();
        QVERIFY(fx->pauses.isEmpty());
        QCOMPARE(fx->mainWindow->removeAllRows, 0);

        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->FindUnconnectedGlintars();
        const auto units = app->connectedGlintars();
        app->SelectGlintar(units[0]);
        app->DestroyGLList();
        QCOMPARE(fx->pauses, QList<int>{250});
        QVERIFY(app->connectedGlintars().empty());
        QVERIFY(!app->selectedGL());
        QCOMPARE(fx->mainWindow->removeAllRows, 1);
        for (const auto &unit : units) {
            QCOMPARE(unit->interfaceStatus(), 3);
            QVERIFY(!unit->commEnabled());
        }
    }

    void rebuildGivesNewIdsAndDisablesToolItems()
    {
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->FindUnconnectedGlintars();
        const QStringList before = ids();
        fx->mainWindow->toolCalls.clear();
        app->RebuildList();
        QCOMPARE(app->connectedGlintars().size(), 1u);
        QVERIFY(ids() != before);
        QCOMPARE(fx->mainWindow->toolCalls.mid(0, 4),
                 (QStringList{QStringLiteral("SaveSettings=off"), QStringLiteral("LoadSettings=off"),
                              QStringLiteral("ScreenSelectTB=off"), QStringLiteral("Info=off")}));
        QVERIFY(app->detectionEnabled());
    }

    void listStringAndRunTime()
    {
        QCOMPARE(app->glListString(), QString());
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->FindUnconnectedGlintars();
        app->connectedGlintars()[0]->setModelNumber(QStringLiteral("M1"));
        app->connectedGlintars()[0]->setSwVersion(QStringLiteral("V1"));
        app->connectedGlintars()[1]->setModelNumber(QStringLiteral("M2"));
        app->connectedGlintars()[1]->setSwVersion(QStringLiteral("V2"));
        QCOMPARE(app->glListString(), QStringLiteral("M1 V1\rM2 V2\r"));

        const double runTime = app->GetApplicationRunTime();
        QVERIFY(runTime >= 0.0 && runTime < 60.0); // seconds, not milliseconds
    }

    void onlySendQueueAndOutstandingReplyHoldDiscovery()
    {
        fx->hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        app->FindUnconnectedGlintars();
        auto unit = app->connectedGlintars().front();
        unit->setCommEnabled(false); // no steps: the queues stay as set here
        QVERIFY(!app->CheckPendingComms());
        unit->QueueUserSetControl(QByteArray("\x1a\x01\x00\x05", 4));
        QVERIFY(!app->CheckPendingComms());
        unit->SendGLMsg(0, QByteArray("\x01", 1));
        QVERIFY(app->CheckPendingComms());
        unit->ClearMsgQueue();
        unit->myHID()->countWrites = unit->myHID()->countReads + 1;
        QVERIFY(app->CheckPendingComms());
    }
};

QTEST_GUILESS_MAIN(TestAppRegistry)
#include "tst_app_registry.moc"
