// The selection widgets on an emulated unit with the selection block, built by the real panel
// builder and driven by the unit's real Oculet (made by FramewickIPC): the indicator follows the
// unit's reports and redraws only when one differs, and Center's selection goes out as a 0x40
// message, is applied by the unit and comes back as the new picture. With GLINTAR_SCREENSHOT_DIR
// set, `screenshots` saves the two widgets with a picture for a person to look at.

#include "CompanionFixture.h"

#include "device/Glintar.h"
#include "panel/GlintarPanelBuilder.h"
#include "support/EmulatedHidBackend.h"
#include "support/RecordingServices.h"
#include "support/TestUnitContext.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"
#include "widgets/action/CaptionedPictureButton.h"
#include "widgets/action/ControlMedFullCent.h"
#include "widgets/action/ControlScreenSelectionInd.h"

#include <QDir>
#include <QLabel>

using namespace CompanionTest;

namespace {

GlintarTest::UnitDescription oculetUnit()
{
    GlintarTest::UnitDescription d;
    d.modelNumber = "GL 400 Oculet";
    d.hasSelectionBlock = true;
    d.serial = "sel-0002";
    d.menus = {{0, "Selection", {0, 1}}};
    GlintarTest::EmulatedControl indicator;
    indicator.number = 0;
    indicator.name = "Selection";
    indicator.pui = 23;
    GlintarTest::EmulatedControl fullCent;
    fullCent.number = 1;
    fullCent.name = "Full Screen";
    fullCent.pui = 25;
    d.controls = {indicator, fullCent};
    d.selection = {0, 1919, 0, 1079, 2, 1920, 1080};
    return d;
}

// The 0x40 frames the unit received that carry a selection (command 0x00), as hex.
QStringList selectionFrames(const GlintarTest::UnitEmulator &emu)
{
    QStringList out;
    for (const QByteArray &f : emu.frameLog())
        if (f.size() > 5 && quint8(f.at(1)) == 0x40 && f.at(5) == 0)
            out << QString::fromLatin1(f.toHex());
    return out;
}

QRgb at(const QImage &img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

// The unit on the emulated link, run to its refresh loop with its panel built by the real builder
// and its Oculet made by a real FramewickIPC (whose companion is never started here).
struct OculetUnit {
    Rig rig;
    FramewickIPC &link = rig.make();
    GlintarPanelBuilder builder;
    GlintarTest::RecordingFirmware firmware; // idle: no update under way
    UnitClock clock;
    GlintarTest::TestUnitContext services{rig.host, builder, firmware, link, clock};
    std::shared_ptr<GlintarTest::EmulatedHidBackend> backend =
        std::make_shared<GlintarTest::EmulatedHidBackend>();
    std::shared_ptr<GlintarTest::UnitEmulator> emu = backend->addUnit(oculetUnit());
    std::shared_ptr<Glintar> unit = GlintarTest::unitOn(backend, *emu, services);

    OculetUnit() = default;
    ~OculetUnit()
    {
        if (unit)
            unit->Close(false);
    }
    OculetUnit(const OculetUnit &) = delete;
    OculetUnit &operator=(const OculetUnit &) = delete;

    // Starts the unit and steps it until its panel is built and it polls.
    [[nodiscard]] bool start()
    {
        if (!unit)
            return false;
        unit->Startup();
        return stepUntil([&] {
            return unit->myOculet() && unit->stateMachine().connection().interfaceStatus == 1 &&
                   unit->stateMachine().commControlState() == CommState::Refresh;
        });
    }
    [[nodiscard]] bool stepUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 20000; ++i) {
            unit->stateMachine().GLCommControl();
            if (done())
                return true;
        }
        return false;
    }
    // Steps until the unit has answered `polls` more selection requests and every queued change
    // is sent, so that the last answer has been read.
    [[nodiscard]] bool pollRounds(int polls)
    {
        const qsizetype start = emu->controlBlocksReceived().size();
        return stepUntil([&] {
            return emu->controlBlocksReceived().size() >= start + polls &&
                   unit->link().userSetControlQueue().isEmpty() &&
                   unit->stateMachine().commControlState() == CommState::Refresh;
        });
    }
    [[nodiscard]] ControlScreenSelectionInd *indicator() const
    {
        return qobject_cast<ControlScreenSelectionInd *>(
            unit->GLControls()[0]->controlInstances.value(0).object());
    }
    [[nodiscard]] ControlMedFullCent *fullCent() const
    {
        return qobject_cast<ControlMedFullCent *>(unit->GLControls()[1]->controlInstances.value(0).object());
    }
};

} // namespace

class TestSelectionWidgetsOnUnit : public QObject {
    Q_OBJECT

private slots:
    void indicatorFollowsTheUnitAndCenterRoundTrips()
    {
        OculetUnit u;
        QVERIFY(u.start());
        const auto &emu = u.emu;
        const auto &unit = u.unit;
        ControlScreenSelectionInd *indicator = u.indicator();
        ControlMedFullCent *fullCent = u.fullCent();
        QVERIFY(indicator);
        QVERIFY(fullCent);
        QCOMPARE(unit->myOculet()->indicator(), static_cast<SelectionIndicatorView *>(indicator));

        // The start-up report came before the panel: selecting the unit draws it.
        QVERIFY(!indicator->LoadingStatic()->isHidden());
        unit->Selected(true);
        QVERIFY(indicator->LoadingStatic()->isHidden());
        QCOMPARE(indicator->selText, QStringLiteral("1920px by 1080px"));
        QCOMPARE(indicator->sdCanvas()->size(), QSize(320, 180));

        // The unit repeats its report every refresh round: nothing is redrawn.
        const qint64 firstPicture = indicator->sdBuffer.cacheKey();
        QVERIFY(u.pollRounds(3));
        QCOMPARE(indicator->sdBuffer.cacheKey(), firstPicture);

        // A differing report (changed at the unit) is drawn on the next round.
        const QImage whole = indicator->sdBuffer;
        emu->description().selection.left = 100;
        emu->description().selection.right = 739;
        emu->description().selection.top = 54;
        emu->description().selection.bottom = 413;
        QVERIFY(u.pollRounds(2));
        QCOMPARE(indicator->selText, QStringLiteral("640px by 360px"));
        QVERIFY(indicator->sdBuffer.cacheKey() != firstPicture);
        QVERIFY(indicator->sdBuffer != whole);
        const qint64 movedPicture = indicator->sdBuffer.cacheKey();
        QVERIFY(u.pollRounds(2));
        QCOMPARE(indicator->sdBuffer.cacheKey(), movedPicture);

        // Center: half the width of 1920 x 1080 at 16:9, centred, goes out as one 0x40 message:
        // [17][40] block [14][1][1][00] 480 1440 270 810 [aspect 2][block sum] [frame sum].
        QVERIFY(selectionFrames(*emu).isEmpty());
        QTest::mouseClick(fullCent->CenterButton(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(u.pollRounds(2));
        QCOMPARE(selectionFrames(*emu), QStringList{QStringLiteral("11400e01010001e005a0010e032a022caf")});
        // ... the unit applies it, and its report comes back as the new picture.
        QCOMPARE(indicator->selText, QStringLiteral("961px by 541px"));
        QCOMPARE(QRect(int(indicator->selLeft), int(indicator->selTop), int(indicator->selWidth),
                       int(indicator->selHeight)),
                 QRect(80, 45, 160, 90));
        // The picture is drawn at the screen's pixel ratio; the probes are in widget pixels.
        const QImage centred = indicator->sdBuffer;
        const auto probe = [&](int x, int y) {
            const qreal dpr = centred.devicePixelRatio();
            return at(centred, int(x * dpr), int(y * dpr));
        };
        QCOMPARE(probe(100, 100), 0x426A94u); // inside the selection
        QCOMPARE(probe(40, 100), 0x628BB6u);  // the screen around it
        QCOMPARE(probe(80, 100), 0x000000u);  // its border
    }

    // For a person to look at: the indicator with a centred selection and the Full Screen and
    // Center buttons beside it, saved into GLINTAR_SCREENSHOT_DIR (with GLINTAR_SCREENSHOT_SUFFIX).
    void screenshots()
    {
        const QString shots = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("GLINTAR_SCREENSHOT_DIR not set");
        QVERIFY(QDir().mkpath(shots));
        OculetUnit u;
        QVERIFY(u.start());
        u.unit->Selected(true);
        QTest::mouseClick(u.fullCent()->CenterButton(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(u.pollRounds(2));
        QWidget *page = u.indicator()->parentWidget();
        QVERIFY(page);
        const QRect both =
            u.indicator()->geometry().united(u.fullCent()->geometry()).adjusted(-10, -10, 10, 10);
        const QString name = QStringLiteral("/selection-indicator%1.png")
                                 .arg(qEnvironmentVariable("GLINTAR_SCREENSHOT_SUFFIX"));
        QVERIFY(page->grab(both).save(shots + name));
    }
};

QTEST_MAIN(TestSelectionWidgetsOnUnit)
#include "tst_selection_widgets_on_unit.moc"
