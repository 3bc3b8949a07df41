// A page with a slider widget and a text box widget on an emulated unit: what it shows after
// the download, how it follows changes made on the unit, and the one frame each user edit puts
// on the wire, with the display following the unit's answer.

#include "support/ValueWidgetRig.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/UltimateSlider.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/value/ControlSlider.h"
#include "widgets/value/ControlTextBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionSlider>

using ValueRig::setFrames;

namespace {

// Describes one menu holding controls 0 and 1. The pui numbers 0 and 1 are the keys init()
// registers its widget factories under. Gain uses raw integers with one decimal place, so -100 to
// 400 reads as -10 to 40 dB, and the starting value 255 reads as 25.5.
GlintarTest::UnitDescription sliderPage()
{
    GlintarTest::UnitDescription d;
    d.menus = {{0, "Video", {0, 1}}};
    GlintarTest::EmulatedControl gain;
    gain.number = 0;
    gain.name = "Gain";
    gain.unitName = "dB";
    gain.pui = 0;
    gain.decimalPlaces = 1;
    gain.minimum = -100;
    gain.maximum = 400;
    gain.defaultValue = 77;
    // One step up from 255 is 256, or 0x0100, so the "up arrow click" row also checks the carry
    // from the low value byte into the high one.
    gain.value = 255;
    GlintarTest::EmulatedControl input;
    input.number = 1;
    input.name = "Input";
    input.pui = 1;
    input.valueList = {"Off", "Low", "High"};
    input.value = 1;
    d.controls = {gain, input};
    return d;
}

// Asks the widget's style where the handle is drawn for the slider's present range and position,
// and returns its centre in the slider's own coordinates. The result goes stale as soon as the
// slider moves, so the drag below calls it again for the release.
QPoint thumbOf(UltimateSlider *s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = Qt::Horizontal;
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every edit
// starts from a newly linked unit with the page freshly downloaded. A test then acts on the
// widgets, lets the rig run the exchange with the emulated unit, and compares the set frames the
// emulator logged with what the widgets show. The two widget pointers are fetched again in init()
// and belong to that rig alone.
class tst_SliderPageOnUnit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheDownloadAndFollowsTheUnit();
    void eachEditPutsOneFrameOnTheWire_data();
    void eachEditPutsOneFrameOnTheWire();

private:
    std::unique_ptr<ValueRig::LinkedUnit> mRig;
    ControlSlider *mSlider = nullptr;
    ControlTextBox *mBox = nullptr;
};

void tst_SliderPageOnUnit::init()
{
    mRig = std::make_unique<ValueRig::LinkedUnit>();
    // The index is the control's pui number. The factories are registered before plugIn(), since
    // the widgets fetched below are made from them during the download. The lambda holds a
    // reference into the rig, so it must not be called once the rig is gone.
    mRig->builder.factories[0] = [&b = mRig->blocks] { return new ControlSlider(nullptr, b); };
    mRig->builder.factories[1] = [] { return new ControlTextBox; };
    QVERIFY(mRig->activate());
    QVERIFY(mRig->plugIn(sliderPage()));
    mSlider = mRig->widget<ControlSlider>(0);
    mBox = mRig->widget<ControlTextBox>(1);
    // A failed check in init() makes Qt Test skip the test function, so the tests can use both
    // pointers without testing them again.
    QVERIFY(mSlider && mBox);
}

void tst_SliderPageOnUnit::cleanup()
{
    mRig.reset();
}

void tst_SliderPageOnUnit::showsTheDownloadAndFollowsTheUnit()
{
    QCOMPARE(mSlider->ControlBox()->title(), QStringLiteral("Gain"));
    QCOMPARE(mSlider->UnitLabel()->text(), QStringLiteral("dB"));
    QCOMPARE(mSlider->ValueField()->text(), QStringLiteral("25.5"));
    QCOMPARE(mSlider->mySlider()->minimum(), -100);
    QCOMPARE(mSlider->mySlider()->maximum(), 400);
    QCOMPARE(mSlider->mySlider()->value(), 255);
    // The default 77 lies 177 raw steps above the minimum in a span of 500. 177 / 500 * 232 is
    // 82.128, cut to 82, which puts the mark at 93 + 82 = 175.
    QCOMPARE(mSlider->defaultMark().mark, 93 + int(177.0 / 500 * 232)); // (77+100)/500 of the way
    QCOMPARE(mBox->ControlBox()->title(), QStringLiteral("Input"));
    QCOMPARE(mBox->ValueField()->text(), QStringLiteral("Low"));

    // Changes made on the unit arrive with the polls.
    mRig->emu->description().control(0)->value = -35;
    // The two values are waited for separately, because nothing here relies on both arriving in
    // the same poll.
    mRig->emu->description().control(1)->value = 2;
    QVERIFY(mRig->stepUntil([&] { return mSlider->ValueField()->text() == QLatin1String("-3.5"); }));
    QVERIFY(mRig->stepUntil([&] { return mBox->ValueField()->text() == QLatin1String("High"); }));
    QCOMPARE(mSlider->mySlider()->value(), -35);
    // Disabled on the unit: the frames follow.
    mRig->emu->description().control(0)->withStatus = true;
    // Status 1 disables the control and takes effect together with withStatus.
    mRig->emu->description().control(0)->status = 1;
    QVERIFY(mRig->stepUntil([&] { return !mSlider->ControlBox()->isEnabled(); }));
    // Taking over the unit's values moved the slider from code. That must not be mistaken for a
    // user's edit and sent back as a set frame.
    QVERIFY(setFrames(*mRig->emu).isEmpty());
}

void tst_SliderPageOnUnit::eachEditPutsOneFrameOnTheWire_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("position");
    // A frame reads as 1a, the control number, the raw value as two bytes with the high one first,
    // and a closing 00. The typed 12.39 gives 123.9, cut to 123, which is 007b, and the field then
    // shows 12.3.
    QTest::newRow("typing and Return") << "return"
                                       << "1a00007b00"
                                       << "12.3" << 123;
    QTest::newRow("typing and leaving the field") << "focusout"
                                                  << "1a00003200"
                                                  << "5" << 50;
    // The typed 99 would be raw 990. It is limited to the maximum of 400 before it is sent, so the
    // frame carries 0190.
    QTest::newRow("typing past the maximum, the unit's range") << "toobig"
                                                               << "1a00019000"
                                                               << "40" << 400;
    QTest::newRow("Default button") << "default"
                                    << "1a00004d00"
                                    << "7.7" << 77;
    QTest::newRow("up arrow click") << "up"
                                    << "1a00010000"
                                    << "25.6" << 256;
    QTest::newRow("down arrow click") << "down"
                                      << "1a0000fe00"
                                      << "25.4" << 254;
    QTest::newRow("dragging the slider") << "drag"
                                         << "1a00012c00"
                                         << "30" << 300;
}

void tst_SliderPageOnUnit::eachEditPutsOneFrameOnTheWire()
{
    QFETCH(QString, edit);
    QFETCH(QString, frame);
    QFETCH(QString, shown);
    QFETCH(int, position);
    ValueTextField *field = mSlider->ValueField();
    // Empties the emulator's logs after the download, so the frame list compared below holds what
    // this edit caused.
    mRig->emu->clearLogs();
    // The click starts the edit, and selecting all makes the keys replace the old text. Nothing is
    // committed yet: the caller still has to send Return or take the focus away.
    const auto type = [&](const QString &text) {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        field->selectAll();
        QTest::keyClicks(field, text);
    };
    if (edit == QLatin1String("return")) {
        type(QStringLiteral("12.39"));
        QTest::keyClick(field, Qt::Key_Return);
    } else if (edit == QLatin1String("focusout")) {
        type(QStringLiteral("5"));
        field->clearFocus();
    } else if (edit == QLatin1String("toobig")) {
        type(QStringLiteral("99"));
        QTest::keyClick(field, Qt::Key_Return);
    } else if (edit == QLatin1String("default")) {
        QTest::mouseClick(mSlider->DefaultButton(), Qt::LeftButton);
    } else if (edit == QLatin1String("up") || edit == QLatin1String("down")) {
        PictureButton *b =
            edit == QLatin1String("up") ? mSlider->MyUpDownAdj()->Up() : mSlider->MyUpDownAdj()->Down();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(7, 7));
    } else if (edit == QLatin1String("drag")) {
        UltimateSlider *s = mSlider->mySlider();
        // The rig keeps its own button state and cursor position beside the events QTest sends.
        // Both are set by hand in step with the press and the release, so the two accounts of the
        // mouse agree.
        mRig->input.buttonDown = true;
        QTest::mousePress(s, Qt::LeftButton, {}, thumbOf(s));
        // Setting the position directly lands on exactly 300. Moving the mouse would go through a
        // pixel-to-value conversion that depends on the style.
        s->setSliderPosition(300);
        mRig->input.buttonDown = false;
        mRig->input.cursor = s->mapToGlobal(QPoint(5, 5));
        QTest::mouseRelease(s, Qt::LeftButton, {}, thumbOf(s));
        mRig->timers.advance(200);
    }
    QVERIFY(mRig->settle(12));
    // Comparing the whole list checks the number of frames as well as the content, so a second
    // identical frame would fail here.
    QCOMPARE(setFrames(*mRig->emu), QStringList{frame});
    QCOMPARE(field->text(), shown);
    QCOMPARE(mSlider->mySlider()->value(), position);
    // The unit's model must hold the new value too, not just the widgets, and the guard checked
    // next must be down again so that later polls can show.
    QCOMPARE(mRig->unit->GLControls()[0]->controlValueCurrent, qint16(position));
    QVERIFY(!mSlider->userInput);
    // Nothing further goes out on its own, also once the entry timers have run out.
    mRig->timers.advance(5000);
    QVERIFY(mRig->settle(12));
    QCOMPARE(setFrames(*mRig->emu).size(), 1);
}

QTEST_MAIN(tst_SliderPageOnUnit)
#include "tst_SliderPageOnUnit.moc"
