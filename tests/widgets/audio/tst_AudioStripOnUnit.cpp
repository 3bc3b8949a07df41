// A four-bus audio level strip on an emulated unit, its assignment word on the next control (the
// shared presentation code 12): the one frame each user edit puts on the wire, none for a
// refresh that moves the fader, and a toggle's bit flipped by the unit coming back as the new
// word on the toggles.

#include "support/ValueWidgetRig.h"

#include "platform/picturebutton/PictureButton.h"
#include "widgets/audio/ControlAudLevel.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/ToggleButton.h"
#include "widgets/blocks/ValueText.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/blocks/glSlider.h"

#include <QStyle>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

using ValueRig::setFrames;

namespace {

// Runs the strip against an emulated unit, so that an edit makes the whole trip: from the widget
// to the wire, into the emulator and back as a reply. mixerPage describes the unit, init plugs it
// in and finds the strip, and a test then acts on the strip or on the emulator's values. The link
// only moves on when the rig is stepped, so each check of the frames follows a settle or stepUntil
// call. Logs are cleared first to keep the start-up traffic out of the count.
GlintarTest::UnitDescription mixerPage()
{
    GlintarTest::UnitDescription d;
    d.modelNumber = "GL 44";
    d.menus = {{0, "Levels", {0, 1}}};
    GlintarTest::EmulatedControl level;
    level.number = 0;
    level.name = "Mic 1";
    level.unitName = "dB";
    level.pui = 14;
    // Levels travel as whole tenths: -182 is shown as -18.2, and the range -600 to 60 means -60 to
    // 6.
    level.decimalPlaces = 1;
    level.minimum = -600;
    level.maximum = 60;
    level.defaultValue = -100;
    level.value = -182;
    GlintarTest::EmulatedControl bus;
    bus.number = 1;
    bus.name = "Mic 1 Bus";
    bus.pui = 12;
    bus.minimum = 0;
    // Six bits are in use: 1, 2, 4 and 8 for the buses, 16 for Tie and 32 for Invert, which add up
    // to 63.
    bus.maximum = 63;
    bus.value = 5; // Ch 1 and Ch 3
    d.controls = {level, bus};
    return d;
}

// Asks the style where the fader's handle is, for a press anywhere else on the groove would not
// start a drag. The option is filled by hand, and upsideDown has to mirror invertedAppearance as
// in a vertical QSlider, or the point would land at the opposite end.
QPoint thumbOf(glSlider *s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = Qt::Vertical;
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.upsideDown = !s->invertedAppearance();
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

// Writes the lit toggles as six characters, four buses and then T and I, with a dash for each dark
// one: word 5 gives 1-3---.
QString lit(const ControlAudLevel *strip)
{
    QString out;
    for (int i = 1; i <= 4; ++i)
        out += strip->OutputBusAssign(i)->Value() ? QString::number(i) : QStringLiteral("-");
    out += strip->OutputTie()->Value() ? u'T' : u'-';
    out += strip->NewInvertButton()->Value() ? u'I' : u'-';
    return out;
}

} // namespace

class tst_AudioStripOnUnit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refreshPutsNothingOnTheWire();
    void eachEditPutsOneFrameOnTheWire_data();
    void eachEditPutsOneFrameOnTheWire();
    void toggleBitIsFlippedByTheUnit();

private:
    std::unique_ptr<ValueRig::LinkedUnit> mRig;
    // Found anew by init for each test and usable only until cleanup drops the rig.
    ControlAudLevel *mStrip = nullptr;
};

// Qt Test calls this before each test function and each data row, so every row starts from the
// same unit values.
void tst_AudioStripOnUnit::init()
{
    mRig = std::make_unique<ValueRig::LinkedUnit>();
    // The factory for code 14 has to be in place before the unit is plugged in, since that is when
    // its page is built. It captures the rig's blocks by reference, which holds because the rig
    // owns both.
    mRig->builder.factories[14] = [&b = mRig->blocks] { return new ControlAudLevel(nullptr, b); };
    QVERIFY(mRig->activate());
    QVERIFY(mRig->plugIn(mixerPage()));
    mStrip = mRig->widget<ControlAudLevel>(0);
    QVERIFY(mStrip);
    // As the panel builder does for code 12: the assignment control lists the strip too.
    mRig->unit->GLControls()[1]->controlInstances.append(mStrip->ref());
    // Brings the toggles in line with the word at once, so that the tests need not wait for a
    // reply.
    mStrip->UpdateDisplay();
}

void tst_AudioStripOnUnit::cleanup()
{
    mRig.reset();
}

// The level and the word are changed on the emulator's side only. The strip has to pick both up,
// and a fader moved by a refresh must not be mistaken for one moved by the user.
void tst_AudioStripOnUnit::refreshPutsNothingOnTheWire()
{
    QCOMPARE(mStrip->ValueField()->text(), QStringLiteral("-18.2"));
    QCOMPARE(lit(mStrip), QStringLiteral("1-3---"));
    mRig->emu->clearLogs();
    mRig->emu->description().control(0)->value = -300;
    mRig->emu->description().control(1)->value = 24; // Ch 4 and Tie
    QVERIFY(mRig->stepUntil([&] { return mStrip->Slider()->ActualValue() == -300; }));
    // The word 24 is 8 + 16, hence Ch 4 and Tie.
    QVERIFY(mRig->stepUntil([&] { return lit(mStrip) == QLatin1String("---4T-"); }));
    // Steps on for a while after the values have arrived, to give an unwanted frame the time to
    // show up.
    QVERIFY(mRig->settle(12));
    QCOMPARE(mStrip->ValueField()->text(), QStringLiteral("-30"));
    QVERIFY(setFrames(*mRig->emu).isEmpty());
}

// A frame is 1a, the control number, the value as 16-bit two's complement and a last byte of 0. So
// ff4b is -181, one step up from the starting -182, and ffec is the typed -2 as -20 tenths.
void tst_AudioStripOnUnit::eachEditPutsOneFrameOnTheWire_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("level"); // the unit's level afterwards, shown on fader and field
    QTest::newRow("fader drag") << "drag"
                                << "1a00ff0000" << -256;
    QTest::newRow("up arrow") << "up"
                              << "1a00ff4b00" << -181;
    QTest::newRow("down arrow") << "down"
                                << "1a00ff4900" << -183;
    QTest::newRow("Default") << "default"
                             << "1a00ff9c00" << -100;
    QTest::newRow("typed and Return") << "return"
                                      << "1a00ffec00" << -20;
}

void tst_AudioStripOnUnit::eachEditPutsOneFrameOnTheWire()
{
    QFETCH(QString, edit);
    QFETCH(QString, frame);
    QFETCH(int, level);
    mRig->emu->clearLogs();
    glSlider *s = mStrip->Slider();
    if (edit == QLatin1String("drag")) {
        QTest::mousePress(s, Qt::LeftButton, {}, thumbOf(s));
        // Confirms that the press really caught the handle; otherwise the move below would not be
        // a drag.
        QVERIFY(s->isSliderDown());
        s->setSliderPosition(256); // stored negated: the level -256
        QTest::mouseRelease(s, Qt::LeftButton, {}, thumbOf(s));
    } else if (edit == QLatin1String("up") || edit == QLatin1String("down")) {
        MyUpDown *arrows = mStrip->MyUpDownAdj();
        QTest::mouseClick(edit == QLatin1String("up") ? arrows->Up() : arrows->Down(), Qt::LeftButton, {},
                          QPoint(7, 7));
    } else if (edit == QLatin1String("default")) {
        QTest::mouseClick(mStrip->DefaultButton(), Qt::LeftButton);
    } else {
        QTest::mouseClick(mStrip->ValueField(), Qt::LeftButton, {}, QPoint(5, 5));
        // Selecting the old text makes the typed characters replace it instead of adding to -18.2.
        mStrip->ValueField()->selectAll();
        QTest::keyClicks(mStrip->ValueField(), QStringLiteral("-2"));
        QTest::keyClick(mStrip->ValueField(), Qt::Key_Return);
    }
    QVERIFY(mRig->settle(12));
    QCOMPARE(setFrames(*mRig->emu), QStringList{frame});
    // Read from the unit's record, this shows that the emulator took the frame and its answer came
    // back.
    QCOMPARE(mRig->unit->GLControls()[0]->controlValueCurrent, qint16(level));
    QCOMPARE(s->ActualValue(), qint64(level));
    QCOMPARE(mStrip->ValueField()->text(), ValueText::FormatRaw(level, 1));
    // The edit guard has to be lifted after each kind of edit, or the field would stop following
    // the unit.
    QVERIFY(!mStrip->userInput);
    // Nothing further goes out on its own.
    QVERIFY(mRig->settle(12));
    // The answer moves the fader too. If that were sent again, a second frame would have turned up
    // by now.
    QCOMPARE(setFrames(*mRig->emu).size(), 1);
}

// A toggle sends just its own bit with the last byte 6, not the new word; the unit does the
// flipping. From 5, flipping 4 leaves 1, and flipping 32 then gives 33.
void tst_AudioStripOnUnit::toggleBitIsFlippedByTheUnit()
{
    mRig->emu->clearLogs();
    QTest::mouseClick(mStrip->OutputBusAssign(3), Qt::LeftButton); // Ch 3, lit: flipped off
    // Lets the first flip come back before the second click, so that the toggles already show the
    // word 1 by then.
    QVERIFY(mRig->settle(12));
    QTest::mouseClick(mStrip->NewInvertButton(), Qt::LeftButton); // Invert on
    QVERIFY(mRig->settle(12));
    QCOMPARE(setFrames(*mRig->emu), (QStringList{u"1a01000406"_s, u"1a01002006"_s}));
    QCOMPARE(mRig->emu->description().control(1)->value, 1 | 32);
    QCOMPARE(lit(mStrip), QStringLiteral("1----I"));
    QCOMPARE(mStrip->ValueField()->text(), QStringLiteral("-18.2"));
}

QTEST_MAIN(tst_AudioStripOnUnit)
#include "tst_AudioStripOnUnit.moc"
