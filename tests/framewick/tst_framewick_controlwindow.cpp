// The control window: its design geometry after the Open-time shifts, the bytes each command
// sends, the lamps and buttons that UpdateControls mirrors without sending, the register hold
// timer on a manual clock (and once on a real one), Ignore Clicks with and without a frame, and
// the placement: default corner, saved place, fixed size, the five keys written on close.

#include "GlintarVersion.h"
#include "core/PrefManager.h"
#include "framewick/BevelButton.h"
#include "framewick/LampIndicator.h"
#include "framewick/OutputControlWindowPC.h"
#include "support/framewick/ChangeSelection.h"
#include "support/framewick/FramewickFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace fw;
using namespace FramewickTest;

namespace {
// The lamps are compared with these exact colours, so a change to the lamp's palette has to be
// made here as well.
const QColor kLit(0x00, 0x99, 0x00);
const QColor kUnlit(0xE5, 0xE5, 0xE5);
} // namespace

// Each test opens the window itself instead of leaving that to init(), so that it can replace the
// fixture or write preferences first. The window is reached through win() only after that opening.
class TestFramewickControlWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<FramewickFixture> mF;

    OutputControlWindowPC &win() const
    {
        // The cast is unchecked: it holds only as long as the application under test builds its
        // control window as an OutputControlWindowPC.
        return static_cast<OutputControlWindowPC &>(mF->app->controlWindow());
    }
    QString pref(const QString &key) const { return PrefManager::GetPref(key); }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // frames, clock or selection left by another.
    void init() { mF = std::make_unique<FramewickFixture>(); }
    // Destroys the fixture before the next init(). Without this, make_unique would build the new
    // one while the old one was still alive.
    void cleanup() { mF.reset(); }

    void designGeometryAfterOpen()
    {
        mF->open();
        OutputControlWindowPC &w = win();
        QCOMPARE(w.windowTitle(), QStringLiteral("Framewick"));
        QCOMPARE(w.size(), QSize(724, 62));
        // Minimum and maximum equal to the size are what fix it: Qt clamps any later resize to 724
        // x 62.
        QCOMPARE(w.minimumSize(), QSize(724, 62));
        QCOMPARE(w.maximumSize(), QSize(724, 62));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.AspectGroup()->geometry(), QRect(105, 12, 178, 36));
        QCOMPARE(w.AspectButton(0)->geometry(), QRect(113, 30, 43, 18));
        QCOMPARE(w.AspectButton(1)->geometry(), QRect(162, 30, 64, 18));
        QCOMPARE(w.AspectButton(2)->geometry(), QRect(228, 30, 48, 18));
        QCOMPARE(w.FullScreenButton()->geometry(), QRect(631, 6, 78, 18));
        QCOMPARE(w.OptionsButton()->geometry(), QRect(631, 32, 78, 18));
        // Listed one by one because the steps are uneven, 41 or 42 pixels, so no single step
        // reproduces them.
        const int lefts[] = {296, 337, 379, 420, 462, 503, 544, 586};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(w.PresetButton(i)->geometry(), QRect(lefts[i], 18, 33, 30));
            QCOMPARE(w.PresetButton(i)->text(), QString::number(i + 1));
            QCOMPARE(w.PresetButton(i)->focusPolicy(), Qt::NoFocus);
            // A 25 pixel lamp under a 33 pixel button leaves 4 on each side, hence the + 4. The
            // button ends at 18 + 30 = 48, so the lamp at 52 has a gap of 4 above it.
            QCOMPARE(w.PresetIndicator(i)->geometry(), QRect(lefts[i] + 4, 52, 25, 6));
            QCOMPARE(w.PresetIndicator(i)->FillColor(), kUnlit);
        }
        QCOMPARE(w.StaticText1()->geometry(), QRect(296, -2, 132, 20));
        QCOMPARE(w.StaticText2()->text(), QStringLiteral("Aspect Ratio"));
        // QRect::right() is left + width - 1, so 1 is added to get the outer edge. Button 8 ends
        // at 586 + 33 = 619.
        QCOMPARE(w.StaticText3()->geometry().right() + 1, 619); // "Hold to Set" ends with button 8
        QVERIFY(w.StaticText3()->alignment().testFlag(Qt::AlignRight));
        QCOMPARE(w.LockControl()->text(), QStringLiteral("Ignore Clicks"));
        QVERIFY(!w.LockControl()->isChecked());
        QCOMPARE(w.bvLabel()->text(), QStringLiteral("v%1").arg(GlintarVersion::kBuild));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!w.AspectButton(i)->isChecked());
        // The hold is 1000 ms, and the timer must be idle after opening: only a press on a preset
        // button may start it.
        QCOMPARE(w.RegSetTimer().Period(), 1000);
        QCOMPARE(w.RegSetTimer().RunMode(), 0);
        QVERIFY(!w.RegSetTimer().running());
    }

    // The desktop's scale reaches Framewick only as its DPI (its frame keeps Qt's scaling off): the
    // window grows with it, and every text and indicator keeps the room it needs. Also run at 144
    // and 192 DPI (CMakeLists.txt).
    void growsWithTheDesktopAndCutsNothing()
    {
        mF->open();
        OutputControlWindowPC &w = win();
        // 96 DPI counts as scale 1. At 144 DPI the scale is 1.5 and the window 1086 x 93; at 192
        // DPI it is 2 and 1448 x 124.
        const qreal scale = w.screen()->logicalDotsPerInchY() / 96.0;
        QCOMPARE(w.size(), QSize(qRound(724 * scale), qRound(62 * scale)));
        // The edges are rounded, and the size is the difference between them. At 120 DPI the left
        // edge is 788.75, rounded to 789, and the right one 886.25, rounded to 886, which gives a
        // width of 97; rounding 78 x 1.25 directly would give 98.
        QCOMPARE(w.FullScreenButton()->geometry(),
                 QRect(qRound(631 * scale), qRound(6 * scale), qRound(709 * scale) - qRound(631 * scale),
                       qRound(24 * scale) - qRound(6 * scale)));
        // Where the style puts each text, against what the text needs.
        QList<QAbstractButton *> indicated{w.AspectButton(0), w.AspectButton(1), w.AspectButton(2),
                                           w.LockControl()};
        for (QAbstractButton *b : indicated) {
            QStyleOptionButton option;
            // initFrom() copies the widget's rectangle, state and font metrics but not its text,
            // which is therefore set separately.
            option.initFrom(b);
            option.text = b->text();
            // The list mixes radio buttons with a check box, and the style has separate
            // sub-elements for the two. Whatever is not a QRadioButton is measured as a check box.
            const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
            const QRect text = b->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, b);
            const QRect indicator = b->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, b);
            const QFontMetrics metrics(b->font());
            // The text is held against the contents rectangle, not the whole widget, because the
            // indicator takes part of the width. The message names the text that did not fit.
            QVERIFY2(metrics.horizontalAdvance(b->text()) <= text.width() && b->rect().contains(indicator) &&
                         metrics.height() <= b->height(),
                     qPrintable(b->text()));
        }
        QList<QWidget *> plain{w.FullScreenButton(), w.OptionsButton(), w.StaticText1(),
                               w.StaticText2(),      w.StaticText3(),   w.bvLabel()};
        for (int i = 0; i < 8; ++i)
            plain << w.PresetButton(i);
        for (QWidget *t : plain) {
            const auto *button = qobject_cast<QPushButton *>(t);
            // Anything that is not a QPushButton is taken for a QLabel without a check, so only
            // these two kinds may join the list.
            const QString text = button ? button->text() : static_cast<QLabel *>(t)->text();
            const QFontMetrics metrics(t->font());
            // A button loses the style's frame on both sides, hence twice the width; a label may
            // use its full width.
            const int frame =
                button ? 2 * t->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, t) : 0;
            QVERIFY2(metrics.horizontalAdvance(text) <= t->width() - frame && metrics.height() <= t->height(),
                     qPrintable(text));
        }
    }

    // For scripts/screenshot: the window as shown, with a lit lamp and a chosen aspect.
    void screenshot()
    {
        // Without the directory variable the test is skipped, so ordinary runs write no files.
        const QString dir = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("GLINTAR_SCREENSHOT_DIR not set");
        mF->open();
        mF->report(100, 1820, 50, 1030, 1, 1920, 1080, 0x05);
        OutputControlWindowPC &w = win();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        // The suffix keeps runs at different settings from overwriting each other: "-2x" gives
        // framewick-control-2x.png.
        const QString name =
            QStringLiteral("framewick-control") + qEnvironmentVariable("GLINTAR_SCREENSHOT_SUFFIX");
        QVERIFY(w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    void commandsSendTheirFrames()
    {
        mF->open();
        // The four edges all differ, so a swapped pair would show in the aspect command's bytes:
        // 0064 is 100, 071C is 1820, 0032 is 50 and 0406 is 1030, followed by 02 for the aspect.
        setEdges(*mF->app, 100, 1820, 50, 1030);
        win().FullScreenButton()->click();
        win().OptionsButton()->click();
        win().AspectButton(2)->click();
        // The click changes the selection at once, without waiting for a report to confirm it.
        QCOMPARE(mF->app->selection().aspect, 2);
        QCOMPARE(mF->ipc.frames,
                 (QByteArrayList{QByteArray::fromHex("05010103F6"), QByteArray::fromHex("050101F504"),
                                 QByteArray::fromHex("0E0101000064071C00320406022B")}));
        mF->ipc.talker = false; // no talker: nothing goes out
        win().FullScreenButton()->click();
        QCOMPARE(mF->ipc.frames.size(), 3);
    }

    void updateControlsMirrorsWithoutSending_data()
    {
        // Bit i of this byte belongs to the lamp with index i: 0x05 has bits 0 and 2 set and
        // lights lamps 1 and 3, 0x80 has bit 7 set and lights lamp 8.
        QTest::addColumn<quint8>("registers");
        QTest::addColumn<QList<bool>>("lit");
        QTest::newRow("0xFF 0x05") << quint8(0x05) << QList<bool>{1, 0, 1, 0, 0, 0, 0, 0};
        QTest::newRow("0x00 0x80") << quint8(0x80) << QList<bool>{0, 0, 0, 0, 0, 0, 0, 1};
    }
    void updateControlsMirrorsWithoutSending()
    {
        QFETCH(quint8, registers);
        QFETCH(QList<bool>, lit);
        mF->open();
        mF->app->ReceiveSelectionReport({100, 500, 100, 400, 1, 1920, 1080, 0xFF, registers});
        for (int i = 0; i < 8; ++i)
            QCOMPARE(win().PresetIndicator(i)->FillColor(), lit[i] ? kLit : kUnlit);
        QVERIFY(win().AspectButton(1)->isChecked());
        // Clicking an aspect button sends a command, but mirroring a report must not, or each
        // report would be answered with one.
        QVERIFY(mF->ipc.frames.isEmpty());

        // -1 leaves the buttons alone; a report shorter than two bytes leaves the lamps.
        changeSelection(*mF->app, [](SelectionReport &s) { s.aspect = -1; });
        mF->app->activeRegister = QByteArray(1, '\0');
        win().UpdateControls();
        QVERIFY(win().AspectButton(1)->isChecked());
        // The 0x80 row is the one that proves this: its lamp 8 was lit and must stay lit, although
        // the shortened report holds only a zero.
        QCOMPARE(win().PresetIndicator(7)->FillColor(), lit[7] ? kLit : kUnlit);

        // "locked" ticks the box; nothing here ever unticks it.
        PrefManager::SetPref(QStringLiteral("selectFrameLock"), QStringLiteral("Locked"));
        // A click stores "locked" in lower case, while the text here has a capital, so the
        // comparison has to ignore case.
        win().UpdateControls();
        QVERIFY(win().LockControl()->isChecked());
        PrefManager::SetPref(QStringLiteral("selectFrameLock"), QStringLiteral("unlocked"));
        win().UpdateControls();
        QVERIFY(win().LockControl()->isChecked());
        QVERIFY(mF->ipc.frames.isEmpty());
    }

    // Press and release are sent separately so that the manual clock can be moved between them. A
    // release before 1000 ms recalls the register; reaching 1000 ms stores it while the button is
    // still down.
    void shortPressRecallsLongPressStores()
    {
        mF->open();
        mF->report(100, 500, 100, 400, 0);
        QVERIFY(mF->frame().Visible());
        BevelButton *three = win().PresetButton(2);
        QTest::mousePress(three, Qt::LeftButton);
        QVERIFY(three->Value());
        mF->timer->advance(400);
        QTest::mouseRelease(three, Qt::LeftButton);
        QVERIFY(!three->Value());
        // A recall hides the frame, whose edges are about to be replaced by those of the recalled
        // register.
        QVERIFY(!mF->frame().Visible());
        QCOMPARE(mF->ipc.msgRepeatCount, 0);
        QCOMPARE(mF->ipc.listenStatus, 1);
        // Buttons are indexed from 0 but registers are sent from 1, so index 2 goes out as 03. The
        // 05 before it marks a recall, where a store has 04. fromHex() skips the space.
        QCOMPARE(mF->ipc.frames, QByteArrayList{QByteArray::fromHex("06010105 03F0")});

        mF->ipc.frames.clear();
        mF->ipc.listenStatus = 0;
        // The recall above hid the frame. It is shown again so that the check after the store can
        // tell that storing leaves it visible.
        mF->frame().UpdateShow();
        BevelButton *one = win().PresetButton(0);
        QTest::mousePress(one, Qt::LeftButton);
        // Stopping at 999 ms and then adding 1 pins the limit exactly: nothing before it, the
        // store right on it.
        mF->timer->advance(999);
        QVERIFY(mF->ipc.frames.isEmpty());
        mF->timer->advance(1);
        QCOMPARE(mF->ipc.frames, QByteArrayList{QByteArray::fromHex("06010104 01F3")});
        mF->timer->advance(500);
        QTest::mouseRelease(one, Qt::LeftButton);
        QCOMPARE(mF->ipc.frames.size(), 1); // the release after a store sends nothing
        QVERIFY(mF->frame().Visible());
        QCOMPARE(win().RegSetTimer().RunMode(), 0);

        // Two quick presses: two recalls, the count set back each time.
        mF->ipc.frames.clear();
        for (int i = 0; i < 2; ++i) {
            // Set to a value other than 0 first, otherwise the check after the release would pass
            // even if the recall never touched the count.
            mF->ipc.msgRepeatCount = 4;
            QTest::mousePress(win().PresetButton(7), Qt::LeftButton);
            mF->timer->advance(100);
            QTest::mouseRelease(win().PresetButton(7), Qt::LeftButton);
            QCOMPARE(mF->ipc.msgRepeatCount, 0);
        }
        QCOMPARE(mF->ipc.frames,
                 (QByteArrayList{QByteArray::fromHex("0601010508EB"), QByteArray::fromHex("0601010508EB")}));
    }

    // Calls the handlers directly, with no selection reported and so no frame to hide; the recall
    // must still go out, with index 4 sent as register 05.
    void recallWithoutFrameStillSends()
    {
        mF->open();
        win().PresetButton_MouseDown(4);
        win().PresetButton_MouseUp(4);
        QCOMPARE(mF->ipc.frames, QByteArrayList{QByteArray::fromHex("0601010505EE")});
        QCOMPARE(mF->ipc.listenStatus, 1);
    }

    void holdOnARealTimer()
    {
        // Replaces the fixture from init(), so the window has to be opened again on the new one.
        mF = std::make_unique<FramewickFixture>(true);
        mF->open();
        QTest::mousePress(win().PresetButton(5), Qt::LeftButton);
        // The hold fires after a second of real time; a busy machine may take far longer.
        QTRY_COMPARE_WITH_TIMEOUT(mF->ipc.frames.size(), 1, 10000);
        QCOMPARE(mF->ipc.frames.first(), QByteArray::fromHex("06010104 06EE"));
        QTest::mouseRelease(win().PresetButton(5), Qt::LeftButton);
        QCOMPARE(mF->ipc.frames.size(), 1);
    }

    void ignoreClicks()
    {
        mF->open();
        win().LockControl()->click(); // no frame: nothing at all
        QCOMPARE(pref(QStringLiteral("selectFrameLock")), QStringLiteral("null"));
        // Qt ticked the box by itself on the click. It is cleared by hand so that the next click
        // ticks it again and counts as locking.
        win().LockControl()->setChecked(false);

        mF->report(100, 500, 100, 400, 0);
        win().LockControl()->click();
        QCOMPARE(pref(QStringLiteral("selectFrameLock")), QStringLiteral("locked"));
        QVERIFY(mF->frame().IgnoreMouseClicks());
        QCOMPARE(mF->frame().Alpha(), 0.3);
        // Kept only to compare addresses: unlocking puts another Framewick in its place, after
        // which this pointer must not be followed.
        const Framewick *locked = mF->app->myFramewick.get();

        win().LockControl()->click();
        QCOMPARE(pref(QStringLiteral("selectFrameLock")), QStringLiteral("unlocked"));
        QVERIFY(mF->app->myFramewick.get() != locked);
        QVERIFY(!mF->frame().IgnoreMouseClicks());
        QCOMPARE(mF->frame().Alpha(), 0.85);
        QVERIFY(mF->frame().Visible());
        // Locking and unlocking stay local: neither sends a command.
        QVERIFY(mF->ipc.frames.isEmpty());
    }

    void defaultPlaceThenSavedPlaceFixedSizeAndClose()
    {
        mF->open();
        // Content 724 x 62 on 1920 x 1080: bottom-right corner 100 in from the screen's.
        QCOMPARE(win().geometry().topLeft(), QPoint(1096, 918));

        mF = std::make_unique<FramewickFixture>();
        // The saved place must be written before Event_Open(), which reads it while placing the
        // window.
        PrefManager::InitPrefs(QStringLiteral("com.vorlo.framewick"));
        PrefManager::SetPref(QStringLiteral("Framewick-win-top"), QStringLiteral("300"));
        PrefManager::SetPref(QStringLiteral("Framewick-win-left"), QStringLiteral("200"));
        PrefManager::SetPref(QStringLiteral("Framewick-win-width"), QStringLiteral("900"));
        PrefManager::SetPref(QStringLiteral("Framewick-win-height"), QStringLiteral("90"));
        PrefManager::SetPref(QStringLiteral("Framewick-win-screen"), QStringLiteral("0"));
        mF->app->Event_Open();
        // The saved numbers are the corner of the outer frame, not of the content, hence
        // frameGeometry() here.
        QCOMPARE(win().frameGeometry().topLeft(), QPoint(200, 300));
        QCOMPARE(win().size(), QSize(724, 62)); // a restored size is undone too

        // Not framed yet: the outer rectangle is only the content, and a move saves nothing.
        win().move(260, 330);
        QCOMPARE(pref(QStringLiteral("Framewick-win-left")), QStringLiteral("200"));
        win().move(200, 300);
        win().show();
        QVERIFY(QTest::qWaitForWindowExposed(&win()));
        // The platform may add its frame some time after the window is exposed, so this is polled;
        // moves are saved only from then on.
        QTRY_VERIFY(win().framed());
        win().resize(800, 100);
        QCOMPARE(win().size(), QSize(724, 62));
        win().move(250, 320);
        // Once framed, a move is saved at once, without waiting for the window to close.
        QCOMPARE(pref(QStringLiteral("Framewick-win-left")), QStringLiteral("250"));
        QVERIFY(win().close());
        QCOMPARE(mF->quits, 1);
        QCOMPARE(mF->quitCode, 0);
        // Read from the window rather than written as numbers, because the thickness of the frame
        // depends on the platform. The saved width and height are the outer ones, so they may
        // exceed 724 x 62.
        const QRect outer = win().frameGeometry();
        QCOMPARE(pref(QStringLiteral("Framewick-win-top")), QString::number(outer.top()));
        QCOMPARE(pref(QStringLiteral("Framewick-win-left")), QString::number(outer.left()));
        QCOMPARE(pref(QStringLiteral("Framewick-win-width")), QString::number(outer.width()));
        QCOMPARE(pref(QStringLiteral("Framewick-win-height")), QString::number(outer.height()));
        QCOMPARE(pref(QStringLiteral("Framewick-win-screen")), QStringLiteral("0"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests.
QTEST_MAIN(TestFramewickControlWindow)
#include "tst_framewick_controlwindow.moc"
