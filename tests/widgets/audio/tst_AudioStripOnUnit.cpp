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
    bus.maximum = 63;
    bus.value = 5; // Ch 1 and Ch 3
    d.controls = {level, bus};
    return d;
}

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
    std::unique_ptr<ValueRig::LinkedUnit> rig;
    ControlAudLevel *strip = nullptr;
};

void tst_AudioStripOnUnit::init()
{
    rig = std::make_unique<ValueRig::LinkedUnit>();
    rig->builder.factories[14] = [&b = rig->blocks] { return new ControlAudLevel(nullptr, b); };
    QVERIFY(rig->activate());
    QVERIFY(rig->plugIn(mixerPage()));
    strip = rig->widget<ControlAudLevel>(0);
    QVERIFY(strip);
    // As the panel builder does for code 12: the assignment control lists the strip too.
    rig->unit->GLControls[1]->controlInstances.append(strip->ref());
    strip->UpdateDisplay();
}

void tst_AudioStripOnUnit::cleanup()
{
    rig.reset();
}

void tst_AudioStripOnUnit::refreshPutsNothingOnTheWire()
{
    QCOMPARE(strip->ValueField()->text(), QStringLiteral("-18.2"));
    QCOMPARE(lit(strip), QStringLiteral("1-3---"));
    rig->emu->clearLogs();
    rig->emu->description().control(0)->value = -300;
    rig->emu->description().control(1)->value = 24; // Ch 4 and Tie
    QVERIFY(rig->stepUntil([&] { return strip->Slider()->ActualValue() == -300; }));
    QVERIFY(rig->stepUntil([&] { return lit(strip) == QLatin1String("---4T-"); }));
    QVERIFY(rig->settle(12));
    QCOMPARE(strip->ValueField()->text(), QStringLiteral("-30"));
    QVERIFY(setFrames(*rig->emu).isEmpty());
}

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
    rig->emu->clearLogs();
    glSlider *s = strip->Slider();
    if (edit == QLatin1String("drag")) {
        QTest::mousePress(s, Qt::LeftButton, {}, thumbOf(s));
        QVERIFY(s->isSliderDown());
        s->setSliderPosition(256); // stored negated: the level -256
        QTest::mouseRelease(s, Qt::LeftButton, {}, thumbOf(s));
    } else if (edit == QLatin1String("up") || edit == QLatin1String("down")) {
        MyUpDown *arrows = strip->MyUpDownAdj();
        QTest::mouseClick(edit == QLatin1String("up") ? arrows->Up() : arrows->Down(), Qt::LeftButton, {},
                          QPoint(7, 7));
    } else if (edit == QLatin1String("default")) {
        QTest::mouseClick(strip->DefaultButton(), Qt::LeftButton);
    } else {
        QTest::mouseClick(strip->ValueField(), Qt::LeftButton, {}, QPoint(5, 5));
        strip->ValueField()->selectAll();
        QTest::keyClicks(strip->ValueField(), QStringLiteral("-2"));
        QTest::keyClick(strip->ValueField(), Qt::Key_Return);
    }
    QVERIFY(rig->settle(12));
    QCOMPARE(setFrames(*rig->emu), QStringList{frame});
    QCOMPARE(rig->unit->GLControls[0]->controlValueCurrent, qint16(level));
    QCOMPARE(s->ActualValue(), qint64(level));
    QCOMPARE(strip->ValueField()->text(), ValueText::FormatRaw(level, 1));
    QVERIFY(!strip->userInput);
    // Nothing further goes out on its own.
    QVERIFY(rig->settle(12));
    QCOMPARE(setFrames(*rig->emu).size(), 1);
}

void tst_AudioStripOnUnit::toggleBitIsFlippedByTheUnit()
{
    rig->emu->clearLogs();
    QTest::mouseClick(strip->OutputBusAssign(3), Qt::LeftButton); // Ch 3, lit: flipped off
    QVERIFY(rig->settle(12));
    QTest::mouseClick(strip->NewInvertButton(), Qt::LeftButton); // Invert on
    QVERIFY(rig->settle(12));
    QCOMPARE(setFrames(*rig->emu), (QStringList{u"1a01000406"_s, u"1a01002006"_s}));
    QCOMPARE(rig->emu->description().control(1)->value, 1 | 32);
    QCOMPARE(lit(strip), QStringLiteral("1----I"));
    QCOMPARE(strip->ValueField()->text(), QStringLiteral("-18.2"));
}

QTEST_MAIN(tst_AudioStripOnUnit)
#include "tst_AudioStripOnUnit.moc"
