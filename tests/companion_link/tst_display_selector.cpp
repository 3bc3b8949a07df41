// The display selector: its geometry as a pure function over made-up screen lists, its picture
// (negative offsets, dark mode, a choice that names no screen), and a click that stores the
// screen and restarts a connected companion for the same unit without blocking.

#include "CompanionFixture.h"
#include "support/TestUnitContext.h"

#include "companion_link/DisplaySelectorControl.h"
#include "companion_link/DisplaySelectorLayout.h"
#include "core/OutputScreens.h"

#include "device/Glintar.h"
#include "support/ManualTimerSource.h"
#include <QDir>

using namespace CompanionTest;
using namespace Qt::StringLiterals;

namespace {
ScreenInfo screen(int x, int y, int w, int h)
{
    return {QRect(x, y, w, h), QRect(x, y, w, h), 1.0};
}
ScreenInfo named(const char *name, int x, int y, int w, int h, bool primary = false)
{
    ScreenInfo s = screen(x, y, w, h);
    s.name = QString::fromLatin1(name);
    s.primary = primary;
    return s;
}
// The screen's own monitor and two monitors L and R over its halves, in the order a program
// running since before L and R were added lists them (the whole screen still its primary).
const QList<ScreenInfo> kHalves{named("screen", 0, 0, 1920, 1080, true), named("L", 0, 0, 960, 1080),
                                named("R", 960, 0, 960, 1080)};
// Two monitors mirroring one another, beside a third (output order "DP-1", "DP-2", "HDMI-1").
const QList<ScreenInfo> kMirrored{named("HDMI-1", 0, 0, 1920, 1080, true), named("DP-1", 0, 0, 1920, 1080),
                                  named("DP-2", 1920, 0, 1280, 1024)};
const QList<ScreenInfo> kOne{screen(0, 0, 1920, 1080)};
// The main screen, and a second one left of it.
const QList<ScreenInfo> kTwo{screen(0, 0, 1920, 1080), screen(-1280, 0, 1280, 1024)};
const QSize kControl(480, 320);

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}
QImage redIcon()
{
    QImage icon(10, 10, QImage::Format_RGB32);
    icon.fill(Qt::red);
    return icon;
}
} // namespace

class TestDisplaySelector : public QObject {
    Q_OBJECT

private slots:
    void geometry()
    {
        const auto one = DisplaySelectorLayout::compute(kOne, kControl, 0);
        QCOMPARE(one.scaleRatio, 0.234375);
        QCOMPARE(one.pictureSize, QSize(450, 253));
        QCOMPARE(one.picturePos, QPoint(15, 33));
        QCOMPARE(one.screens, QList<QRect>{QRect(0, 0, 450, 253)});
        QCOMPARE(one.strip.top(), 246);

        const auto two = DisplaySelectorLayout::compute(kTwo, kControl, 1);
        QCOMPARE(two.desktop.totalWidth, 3200);
        QCOMPARE(two.desktop.totalHeight, 1080);
        QCOMPARE(two.desktop.shiftX, 1280);
        QCOMPARE(two.desktop.shiftY, 0);
        QCOMPARE(two.scaleRatio, 0.140625);
        QCOMPARE(two.pictureSize, QSize(450, 151));
        QCOMPARE(two.picturePos, QPoint(15, 84));
        QCOMPARE(two.screens, (QList<QRect>{QRect(180, 0, 270, 151), QRect(0, 0, 180, 144)}));
        QCOMPARE(two.strip, QRect(180, 144, 270, 7));
        QCOMPARE(two.chosen, 1);
        QCOMPARE(DisplaySelectorLayout::compute(kTwo, kControl, 2).chosen, -1);
        QCOMPARE(DisplaySelectorLayout::compute({}, kControl, 0).screenAt({}, QPoint(240, 160)), -1);
    }

    void clicks_map_to_screens_data()
    {
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<QPoint>("desktop");
        QTest::addColumn<int>("screen");
        QTest::newRow("second screen") << QPoint(100, 100) << QPoint(-675, 113) << 1;
        QTest::newRow("the margin") << QPoint(5, 5) << QPoint(-1351, -561) << -1;
        QTest::newRow("shared edge goes to the lower index") << QPoint(195, 100) << QPoint(0, 113) << 0;
        QTest::newRow("below the second screen, inside the extent")
            << QPoint(100, 233) << QPoint(-675, 1059) << -1;
    }
    void clicks_map_to_screens()
    {
        QFETCH(QPoint, click);
        QFETCH(QPoint, desktop);
        QFETCH(int, screen);
        const auto l = DisplaySelectorLayout::compute(kTwo, kControl, 0);
        QCOMPARE(l.toDesktop(click), desktop);
        QCOMPARE(l.screenAt(kTwo, click), screen);
    }

    void picture()
    {
        using C = DisplaySelectorControl;
        const QImage light = C::render(kOne, kControl, 0, false, redIcon());
        QCOMPARE(light.size(), kControl);
        QCOMPARE(at(light, 0, 0), C::kFrame);
        QCOMPARE(at(light, 479, 319), C::kFrame);
        QCOMPARE(at(light, 5, 5), C::kLight);
        QCOMPARE(at(light, 25, 43), C::kChosen);
        QCOMPARE(at(light, 15, 133), C::kOutline);
        QCOMPARE(at(light, 25, 33 + 250), C::kStrip);
        QCOMPARE(at(light, 240, 58), QRgb(0xFF0000)); // the icon, centred, 20 below the top

        const QImage dark = C::render(kOne, kControl, 0, true, redIcon());
        QCOMPARE(at(dark, 5, 5), C::kDark);
        QCOMPARE(at(dark, 0, 0), C::kFrame);
        QCOMPARE(at(dark, 25, 43), C::kChosen);

        // The choice names no screen: nothing highlighted, no icon.
        const QImage none = C::render(kOne, kControl, 1, false, redIcon());
        QCOMPARE(at(none, 25, 43), C::kOther);
        QCOMPARE(at(none, 240, 58), C::kOther);

        // A screen left of the main one.
        const QImage two = C::render(kTwo, kControl, 1, false, redIcon());
        QCOMPARE(at(two, 15 + 90, 84 + 70), C::kChosen);
        QCOMPARE(at(two, 15 + 300, 84 + 70), C::kOther);
        QCOMPARE(at(two, 15 + 300, 84 + 147), C::kStrip);
        QCOMPARE(at(two, 15 + 90, 84 + 148), C::kLight); // below the shorter screen
    }

    void click_while_not_running_only_stores()
    {
        Rig rig;
        FramewickIPC &link = rig.make();
        DisplaySelectorControl control(link);
        control.setScreenSource([] { return kTwo; });
        control.Update();
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(link.activeScreen(), 1);
        QCOMPARE(rig.stored.value(QStringLiteral("active-screen")), QStringLiteral("1"));
        QVERIFY(rig.log.contains(QStringLiteral("INFO: Selected Screen: 1")));
        QVERIFY(!link.restartPending());
        QCOMPARE(control.layout().chosen, 1);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5)); // the margin: nothing
        QCOMPARE(link.activeScreen(), 1);
    }

    // Overlapping and mirrored monitors: a click picks the screen drawn on top, a click on the
    // chosen one reaches the one under it, the number stored counts in output-screen order (by
    // name: "L", "R", "screen"), and the picture marks the chosen screen.
    void overlapping_screens_data()
    {
        QTest::addColumn<QList<ScreenInfo>>("screens");
        QTest::addColumn<int>("chosenBefore");
        QTest::addColumn<QPoint>("desktop");
        QTest::addColumn<QString>("picked");
        QTest::newRow("R's half, nothing chosen") << kHalves << -1 << QPoint(1500, 500) << u"R"_s;
        QTest::newRow("L's half, R chosen") << kHalves << 1 << QPoint(300, 500) << u"L"_s;
        QTest::newRow("R's half, R chosen: the whole screen under it")
            << kHalves << 1 << QPoint(1500, 500) << u"screen"_s;
        QTest::newRow("R's half, the whole screen chosen") << kHalves << 2 << QPoint(1500, 500) << u"R"_s;
        QTest::newRow("mirrored, nothing chosen") << kMirrored << -1 << QPoint(900, 500) << u"HDMI-1"_s;
        QTest::newRow("mirrored, DP-1 chosen") << kMirrored << 0 << QPoint(900, 500) << u"HDMI-1"_s;
        QTest::newRow("mirrored, HDMI-1 chosen") << kMirrored << 2 << QPoint(900, 500) << u"DP-1"_s;
        QTest::newRow("beside the mirrored pair") << kMirrored << 0 << QPoint(2500, 500) << u"DP-2"_s;
    }
    void overlapping_screens()
    {
        QFETCH(QList<ScreenInfo>, screens);
        QFETCH(int, chosenBefore);
        QFETCH(QPoint, desktop);
        QFETCH(QString, picked);
        Rig rig;
        FramewickIPC &link = rig.make();
        link.setActiveScreen(chosenBefore);
        DisplaySelectorControl control(link);
        control.resize(kControl);
        control.setScreenSource([screens] { return screens; });
        control.Update();
        const DisplaySelectorLayout &l = control.layout();
        const QPoint click(l.picturePos.x() + int((desktop.x() + l.desktop.shiftX) * l.scaleRatio) + 1,
                           l.picturePos.y() + int((desktop.y() + l.desktop.shiftY) * l.scaleRatio) + 1);
        QTest::mouseClick(&control, Qt::LeftButton, {}, click);
        const QList<ScreenInfo> ordered = OutputScreens::arrange(screens);
        QVERIFY(link.activeScreen() >= 0 && link.activeScreen() < ordered.size());
        QCOMPARE(ordered.at(link.activeScreen()).name, picked);
        QCOMPARE(rig.stored.value(QStringLiteral("active-screen")), QString::number(link.activeScreen()));
        // The chosen screen shows as chosen where it was clicked.
        const QImage picture =
            DisplaySelectorControl::render(ordered, kControl, link.activeScreen(), false, QImage());
        QCOMPARE(at(picture, click.x(), click.y()), DisplaySelectorControl::kChosen);
    }

    // For people (scripts/screenshot): the picture over overlapping and mirrored monitors, with
    // each screen chosen in turn, saved as display-selector-<layout>-<screen>.png.
    void screenshots()
    {
        const QString shots = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("GLINTAR_SCREENSHOT_DIR not set");
        QVERIFY(QDir().mkpath(shots));
        for (const auto &[layout, screens] :
             {std::pair{"halves", kHalves}, std::pair{"mirrored", kMirrored}}) {
            const QList<ScreenInfo> ordered = OutputScreens::arrange(screens);
            for (int chosen = 0; chosen < ordered.size(); ++chosen) {
                const QImage picture =
                    DisplaySelectorControl::render(ordered, kControl, chosen, false, redIcon());
                const QString file = QStringLiteral("display-selector-%1-%2.png")
                                         .arg(QLatin1String(layout), ordered.at(chosen).name);
                QVERIFY(picture.save(QDir(shots).filePath(file)));
            }
        }
    }

    void click_restarts_connected_companion()
    {
        Rig rig;
        FramewickIPC &link = rig.make();
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(QTest::qWaitFor([&] { return link.talkerConnected(); }, 3000));
        const qint64 oldChild = link.childPid();
        rig.host.calls.clear();

        std::unique_ptr<DisplaySelectorView> view(link.makeDisplaySelector(nullptr));
        auto *control = static_cast<DisplaySelectorControl *>(view->widget());
        control->setScreenSource([] { return kTwo; });
        control->Update();
        QSignalSpy restarted(&link, &FramewickIPC::restarted);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(100, 100));
        // The click returned at once; the restart is under way.
        QVERIFY(link.restartPending());
        QCOMPARE(restarted.count(), 0);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(300, 150)); // ignored meanwhile
        QCOMPARE(link.activeScreen(), 1);

        QVERIFY(restarted.wait(20000));
        QVERIFY(link.childPid() != oldChild);
        QVERIFY(link.isLinkedDevice(*unit));
        QVERIFY(rig.waitForStatus(0));
        // The new child's first frame: the settings for screen 1.
        QVERIFY(QTest::qWaitFor(
            [&] { return rig.frames().value(0) == QStringLiteral("0a0101f401003f3f3f42"); }, 3000));
        QVERIFY(rig.host.calls.isEmpty()); // the old child's leaving touched no caption
    }

    // Hiding while the restart waits calls it off and still ends at 3 with the captions back.
    void hide_during_restart()
    {
        Blocks::ManualTimerSource timers; // the restart wait's clock
        Rig rig;
        rig.env.timers = &timers;
        FramewickIPC &link = rig.make();
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(QTest::qWaitFor([&] { return link.talkerConnected(); }, 3000));
        rig.host.calls.clear();
        link.RestartFramewick();
        QVERIFY(link.restartPending());
        link.Hide();
        QVERIFY(!link.restartPending());
        QCOMPARE(link.status(), 3);
        QCOMPARE(rig.host.calls, kLeavingCalls);
        QVERIFY(QTest::qWaitFor([&] { return !link.childRunning(); }, 20000));
        timers.advance(10000); // far past the restart delay: nothing starts
        QCOMPARE(link.childPid(), 0);
        QCOMPARE(link.status(), 3);

        // The linked unit closing (QuitFramewick) calls a restart off the same way.
        link.Show(Glintar::create(GlintarTest::plainContext(), nullptr));
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(QTest::qWaitFor([&] { return link.talkerConnected(); }, 3000));
        link.RestartFramewick();
        link.QuitFramewick();
        QVERIFY(!link.restartPending());
        QCOMPARE(link.status(), 3);
    }

    // A unit that closes during the wait gets no new companion, also when its closing did not
    // stop the companion itself: the restart sees the unit closed and calls itself off.
    void unit_closed_during_restart_gets_no_companion()
    {
        Blocks::ManualTimerSource timers;
        Rig rig;
        rig.env.timers = &timers;
        FramewickIPC &link = rig.make();
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        link.Show(unit);
        QVERIFY(rig.waitForStatus(0));
        QVERIFY(QTest::qWaitFor([&] { return link.talkerConnected(); }, 20000));
        rig.host.calls.clear();
        link.RestartFramewick();
        unit->Close(false); // a unit without the selection role: it does not ask the link
        QVERIFY(QTest::qWaitFor([&] { return !link.childRunning(); }, 20000));
        QSignalSpy restarted(&link, &FramewickIPC::restarted);
        timers.advance(10000);
        QVERIFY(!link.restartPending());
        QCOMPARE(link.childPid(), 0);
        QCOMPARE(restarted.count(), 0);
        QCOMPARE(link.status(), 3);
        QCOMPARE(rig.host.calls, kLeavingCalls);
        QVERIFY(!link.isLinkedDevice(*unit));
    }
};

QTEST_MAIN(TestDisplaySelector)
#include "tst_display_selector.moc"
