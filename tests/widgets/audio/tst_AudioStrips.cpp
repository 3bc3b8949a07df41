// The three audio level strips on a real (link-less) unit: their drawing, what each assignment
// word lights, the exact entries every fader move, arrow step, Default, typed value and toggle
// queues, the edit guard, the scale ticks, and strips whose assignment control is missing.

#include "support/UnitSetup.h"
#include "support/ValueTextCases.h"
#include "support/ValueWidgetRig.h"

#include "core/gui/VorloCoreGUI.h"
#include "platform/picturebutton/PictureButton.h"
#include "widgets/audio/ControlAudLevel.h"
#include "widgets/audio/ControlAudLevel2.h"
#include "widgets/audio/ControlAudLevel8.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/ToggleButton.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/blocks/glSlider.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

using ValueRig::queued;

namespace {

// Tests the 2, 4 and 8 bus strips without a connection: StripRig builds the records and opens a
// strip, a test edits or reports, and the result is read from the widgets and the unit's queue.
// setValue writes the expected entry, so level -182 on control 40 is 1a28ff4a00. The level sits on
// control n and the word for the toggles on control n + 1. A strip takes its fader range when it
// opens, so tests that change the limits call Event_Open again. Tests that type or use the mouse
// on the fader activate the window first.
QString setValue(int number, int value, int flag = 0)
{
    // Going through qint16 gives the two's complement form: -182 becomes ff4a. Each byte is then
    // padded to two digits, as the entries are compared as text.
    const auto v = quint16(qint16(value));
    return QStringLiteral("1a%1%2%3%4")
        .arg(number, 2, 16, QLatin1Char('0'))
        .arg(v >> 8, 2, 16, QLatin1Char('0'))
        .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(flag, 2, 16, QLatin1Char('0'));
}

// A strip of `buses` buses on control `number` (with its assignment control n + 1 unless
// `withAssignment` is false), level range -600..60 in tenths.
struct StripRig : ValueRig::BareUnit {
    // Set at the end of the constructor, when the records it opens on are complete.
    AudLevelStripBase *strip = nullptr;

    StripRig(int buses, int number = 40, bool withAssignment = true, int word = 0)
    {
        // The eight-bus strip has a presentation code of its own, 21; the two and four bus strips
        // share 14.
        GLControl &level = addControl(number, buses == 8 ? 21 : 14);
        level.controlName = QStringLiteral("Mic & Line");
        level.controlUnitName = QStringLiteral("dB");
        level.controlString = QStringLiteral("lvl");
        level.controlDecimalPlaces = 1;
        level.controlValueMin = -600;
        level.controlValueMax = 60;
        level.controlValueDefault = -100;
        level.controlValueCurrent = -182;
        // Control 255 has no successor, because a control number takes one byte in an entry.
        if (withAssignment && number < 255) {
            GLControl &bus = addControl(number + 1, 12);
            bus.controlValueMin = 0;
            bus.controlValueMax = 1023;
            // The cast lets a test pass -1 to set all sixteen bits of the word.
            bus.controlValueCurrent = qint16(word);
        }
        switch (buses) {
        case 2:
            strip = place<ControlAudLevel2>(number);
            break;
        case 8:
            strip = place<ControlAudLevel8>(number);
            break;
        // Any other count, 4 in these tests, gives the four-bus strip.
        default:
            strip = place<ControlAudLevel>(number);
            break;
        }
    }
    // Returns the live record, so a test can change it after opening. Ticks and Default use such a
    // change at once; the fader's limits need another Event_Open.
    GLControl &level() { return *unit->GLControls()[std::size_t(strip->controlNumber)]; }
    // Clicks into the field and replaces its text but does not commit. The caller ends the edit
    // with Return or by taking the focus away.
    void type(const QString &text)
    {
        QTest::mouseClick(strip->ValueField(), Qt::LeftButton, {}, QPoint(5, 5));
        strip->ValueField()->selectAll();
        QTest::keyClicks(strip->ValueField(), text);
    }
    // Which toggles are lit: bus digits, then T and I.
    QString lit() const
    {
        QString out;
        // Buses count from 1, as in the captions, and the string's length follows the strip: 4, 6
        // or 10 characters.
        for (int i = 1; i <= strip->busCount(); ++i)
            out += strip->OutputBusAssign(i)->Value() ? QString::number(i) : QStringLiteral("-");
        out += strip->OutputTie()->Value() ? u'T' : u'-';
        out += strip->NewInvertButton()->Value() ? u'I' : u'-';
        return out;
    }
};

// Packs name, position and size into one string, so that a whole list of children can be compared
// at once and a failure names the odd one. Positions are relative to the parent.
QString placeOf(const QWidget *w)
{
    const QRect g = w->geometry();
    return QStringLiteral("%1@%2,%3,%4x%5")
        .arg(w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// Gives the middle of the fader's handle as the current style places it, so that a press there
// grabs the handle and does not step the groove.
QPoint thumbOf(glSlider *s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.upsideDown = !s->invertedAppearance();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

// Grabs the widget anew for each pixel, which suits a few probes but not a scan.
QRgb pixel(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

} // namespace

class tst_AudioStrips : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void drawing_data();
    void drawing();
    void openShowsTheRecord();
    void assignmentWords_data();
    void assignmentWords();
    void toggleMessages_data();
    void toggleMessages();
    void toggleFlipLastsUntilTheRefresh();
    void displayScale_data();
    void displayScale();
    void fieldIsGuardedWhileEditing();
    void typedLevels_data();
    void typedLevels();
    void typedTexts_data();
    void typedTexts();
    void commitRules();
    void arrows_data();
    void arrows();
    void defaultSendsUnclamped();
    void faderSendsOnlyTheUsersMove();
    void faderPressWithoutMoveDisarms();
    void missingAssignmentControl_data();
    void missingAssignmentControl();
    void ticks_data();
    void ticks();
    void toggleFaces();
    void faderMaximumAtTop();
};

// Runs once before the tests. Fusion is drawn by Qt itself, so handle positions and pixels do not
// depend on the desktop's own style.
void tst_AudioStrips::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// The order of the names matters as much as the numbers, since children made later lie on top and
// come later in the Tab order.
void tst_AudioStrips::drawing_data()
{
    QTest::addColumn<int>("buses");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("children"); // in creation order
    const QStringList head{u"DefaultButton@5,206,52x18"_s, u"Slider@21,54,21x139"_s,
                           u"ValueField@8,21,39x22"_s, u"UnitLabel@70,22,41x20"_s};
    const QString tie = QStringLiteral("OutputTie@66,171,43x20");
    const QString text = QStringLiteral("OutputBusAssignText@61,50,53x27");
    const QStringList tail{u"MyUpDownAdj@51,18,15x29"_s, u"NewInvertButton@66,197,43x20"_s};
    QTest::newRow("two buses") << 2 << "AudLevel"
                               << head +
                                      QStringList{u"OutputBusAssign1@70,76,35x20"_s,
                                                  u"OutputBusAssign2@70,99,35x20"_s, tie, text} +
                                      tail;
    // Bus 3 is made before bus 2, although on screen they lie in order at y 76, 99, 122 and 145.
    QTest::newRow("four buses, made 1 3 2 4") << 4 << "AudLevel"
                                              << head +
                                                     QStringList{u"OutputBusAssign1@70,76,35x20"_s,
                                                                 u"OutputBusAssign3@70,122,35x20"_s,
                                                                 u"OutputBusAssign2@70,99,35x20"_s,
                                                                 u"OutputBusAssign4@70,145,35x20"_s,
                                                                 tie,
                                                                 text} +
                                                     tail;
    // The two columns of 20-pixel toggles start at 66 and 89, so they end at 109, level with the
    // 43-pixel Tie button that also starts at 66.
    QTest::newRow("eight buses in two columns") << 8 << "AudLevel8"
                                                << head +
                                                       QStringList{u"OutputBusAssign1@66,76,20x20"_s,
                                                                   tie,
                                                                   text,
                                                                   u"OutputBusAssign2@89,76,20x20"_s,
                                                                   u"OutputBusAssign3@66,99,20x20"_s,
                                                                   u"OutputBusAssign4@89,99,20x20"_s,
                                                                   u"OutputBusAssign5@66,122,20x20"_s,
                                                                   u"OutputBusAssign6@89,122,20x20"_s,
                                                                   u"OutputBusAssign7@66,145,20x20"_s,
                                                                   u"OutputBusAssign8@89,145,20x20"_s} +
                                                       tail;
}

void tst_AudioStrips::drawing()
{
    QFETCH(int, buses);
    QFETCH(QString, caption);
    QFETCH(QStringList, children);
    // Before opening: the placeholders.
    std::unique_ptr<AudLevelStripBase> fresh;
    if (buses == 2)
        fresh = std::make_unique<ControlAudLevel2>();
    else if (buses == 8)
        fresh = std::make_unique<ControlAudLevel8>();
    else
        fresh = std::make_unique<ControlAudLevel>();
    QCOMPARE(fresh->size(), QSize(120, 230));
    QCOMPARE(fresh->ControlBox()->geometry(), QRect(0, 0, 120, 230));
    QCOMPARE(fresh->ControlBox()->title(), caption);
    QCOMPARE(fresh->UnitLabel()->text(), QStringLiteral("Units"));
    QCOMPARE(fresh->ValueField()->text(), QString());
    QCOMPARE(fresh->Slider()->minimum(), 0);
    QCOMPARE(fresh->Slider()->maximum(), 100);
    // Without tracking, the slider's value changes on release and not at each step of a drag,
    // which is what makes one move give one entry.
    QVERIFY(!fresh->Slider()->hasTracking());

    QStringList made;
    QStringList focusable;
    // children() lists objects in the order they were added, so the result can be matched against
    // the creation order in the rows.
    for (QObject *o : fresh->ControlBox()->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // The layer that paints the scale ticks is no control and is left out of the lists.
        if (!w || w->objectName() == QLatin1String("TickLayer"))
            continue;
        made << placeOf(w);
        if (w->focusPolicy() != Qt::NoFocus)
            focusable << w->objectName();
        // Looks inside the children as well, so that a part of a composite, such as an arrow,
        // cannot take the focus unnoticed. Line edits are left out of this inner search.
        for (QWidget *inner : w->findChildren<QWidget *>())
            if (inner->focusPolicy() != Qt::NoFocus && !inner->inherits("QLineEdit"))
                focusable << inner->objectName();
    }
    QCOMPARE(made, children);
    // Only the fader and the field take the focus; Tab goes from the one to the other.
    QCOMPARE(focusable, (QStringList{u"Slider"_s, u"ValueField"_s}));
    QCOMPARE(fresh->Slider()->nextInFocusChain(), static_cast<QWidget *>(fresh->ValueField()));

    const QStringList captions = [&] {
        QStringList out;
        for (int i = 1; i <= buses; ++i)
            out << fresh->OutputBusAssign(i)->Text;
        return out;
    }();
    // The small toggles of the eight-bus strip only have room for the digit.
    QCOMPARE(captions.first(), buses == 8 ? QStringLiteral("1") : QStringLiteral("Ch 1"));
    QCOMPARE(captions.last(), buses == 8 ? QStringLiteral("8") : QStringLiteral("Ch %1").arg(buses));
    // Bus numbers just outside 1 to the bus count give null, so a caller has to check the result.
    QVERIFY(!fresh->OutputBusAssign(0));
    QVERIFY(!fresh->OutputBusAssign(buses + 1));
    QCOMPARE(fresh->DefaultButton()->text(), QStringLiteral("Default"));
    QCOMPARE(fresh->OutputBusAssignText()->text(), QStringLiteral("Output Bus Ch Assign"));
}

// Opening copies name, unit, range and value from the record to the widgets. It sets the fader on
// the way, which must not count as a user's move, so the queue stays empty.
void tst_AudioStrips::openShowsTheRecord()
{
    StripRig rig(4);
    QCOMPARE(rig.strip->ControlBox()->title(), QStringLiteral("Mic && Line"));
    QCOMPARE(rig.strip->UnitLabel()->text(), QStringLiteral("dB"));
    // Plain text keeps a unit name with angle brackets from being read as markup.
    QCOMPARE(rig.strip->UnitLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(rig.strip->Slider()->ActualValue(), qint64(-182));
    // The fader stores levels negated, so the range -600 to 60 turns into -60 to 600: the slider's
    // minimum is the highest level.
    QCOMPARE(rig.strip->Slider()->minimum(), -60);
    QCOMPARE(rig.strip->Slider()->maximum(), 600);
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("-18.2"));
    QCOMPARE(rig.strip->MyUpDownAdj()->repeatRate, qint64(100));
    QVERIFY(queued(*rig.unit).isEmpty());
}

// Buses 1 to 4 are bits 1, 2, 4 and 8, Tie is 16, Invert is 32, and buses 5 to 8 go on at 64, 128,
// 256 and 512. So 21 = 16 + 4 + 1 lights Tie and buses 3 and 1. Bits for buses a strip does not
// have are ignored.
void tst_AudioStrips::assignmentWords_data()
{
    QTest::addColumn<int>("buses");
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("lit");
    QTest::newRow("4: 21 = buses 1 3 and Tie") << 4 << 21 << "1-3-T-";
    QTest::newRow("2: 21 = bus 1 and Tie") << 2 << 21 << "1-T-";
    QTest::newRow("8: 21") << 8 << 21 << "1-3-----T-";
    // The word 12 is 4 + 8, buses 3 and 4, which the two-bus strip lacks.
    QTest::newRow("2: 12 lights nothing") << 2 << 12 << "----";
    QTest::newRow("4: 12 = buses 3 4") << 4 << 12 << "--34--";
    QTest::newRow("8: 64 = bus 5") << 8 << 64 << "----5-----";
    QTest::newRow("4: 64 lights nothing") << 4 << 64 << "------";
    QTest::newRow("2: 64 lights nothing") << 2 << 64 << "----";
    QTest::newRow("8: 512 = bus 8") << 8 << 512 << "-------8--";
    QTest::newRow("8: 32 = Invert") << 8 << 32 << "---------I";
    QTest::newRow("8: 1024 and up: nothing") << 8 << 1024 << "----------";
    QTest::newRow("2: -1 lights all") << 2 << -1 << "12TI";
    QTest::newRow("4: -1 lights all") << 4 << -1 << "1234TI";
    QTest::newRow("8: -1 lights all") << 8 << -1 << "12345678TI";
}

void tst_AudioStrips::assignmentWords()
{
    QFETCH(int, buses);
    QFETCH(int, word);
    QFETCH(QString, lit);
    StripRig rig(buses, 40, true, word);
    QCOMPARE(rig.lit(), lit);
    // A reply for the level refreshes the toggles from the word too.
    rig.unit->GLControls()[41]->controlValueCurrent = 0;
    rig.report(40, -100);
    // As many dashes as the strip has toggles: the cleared word must darken those that were lit.
    QCOMPARE(rig.lit(), QString(lit.size(), u'-'));
    QVERIFY(queued(*rig.unit).isEmpty());
}

// Gives the bit each toggle sends. Bus 5 sends 64, not 16, because Tie and Invert sit between
// buses 4 and 5.
void tst_AudioStrips::toggleMessages_data()
{
    QTest::addColumn<int>("buses");
    QTest::addColumn<QString>("toggle"); // a bus index, "T" or "I"
    QTest::addColumn<int>("value");
    QTest::newRow("2: Ch 2") << 2 << "2" << 2;
    QTest::newRow("2: Tie") << 2 << "T" << 16;
    QTest::newRow("2: Invert") << 2 << "I" << 32;
    QTest::newRow("4: Ch 3") << 4 << "3" << 4;
    QTest::newRow("4: Ch 4") << 4 << "4" << 8;
    QTest::newRow("8: 4") << 8 << "4" << 8;
    QTest::newRow("8: 5") << 8 << "5" << 64;
    QTest::newRow("8: 6") << 8 << "6" << 128;
    QTest::newRow("8: 7") << 8 << "7" << 256;
    QTest::newRow("8: 8") << 8 << "8" << 512;
    QTest::newRow("8: Tie") << 8 << "T" << 16;
}

void tst_AudioStrips::toggleMessages()
{
    QFETCH(int, buses);
    QFETCH(QString, toggle);
    QFETCH(int, value);
    StripRig rig(buses);
    GlintarTest::setUp(*rig.unit, [&](GlintarStateMachine::Connection &connection) {
        connection.glintarStatus = 1;
    }); // no state of the unit is tested
    // Tie and Invert are looked up by letter; any other text is taken as a bus number.
    ToggleButton *t = toggle == QLatin1String("T")   ? rig.strip->OutputTie()
                      : toggle == QLatin1String("I") ? rig.strip->NewInvertButton()
                                                     : rig.strip->OutputBusAssign(toggle.toInt());
    QVERIFY(t);
    // Lighting it and darkening it queue the same bytes: control n + 1, the bit, flag 6.
    QTest::mouseClick(t, Qt::LeftButton);
    // The toggle changes its face at the click, before any answer from the unit.
    QVERIFY(t->Value());
    QTest::mouseClick(t, Qt::LeftButton);
    QVERIFY(!t->Value());
    // Ch 3 gives 1a29000406 each time: 29 is control 41 and 06 the flag. As the message asks for a
    // flip, it does not say whether the toggle is now lit.
    QCOMPARE(queued(*rig.unit), QStringList(2, setValue(41, value, 6)));
}

// The click lights bus 2 on the strip alone, while the record of control 41 keeps the word 1.
void tst_AudioStrips::toggleFlipLastsUntilTheRefresh()
{
    StripRig rig(2, 40, true, 1);
    QTest::mouseClick(rig.strip->OutputBusAssign(2), Qt::LeftButton);
    QCOMPARE(rig.lit(), QStringLiteral("12--"));
    // The unit did not take it: the next refresh (a reply for either control) shows its word.
    rig.report(40, -182);
    QCOMPARE(rig.lit(), QStringLiteral("1---"));
}

void tst_AudioStrips::displayScale_data()
{
    GlintarTest::addValueTextRows();
}

// The limits are opened to the whole 16-bit range, so that the slider does not clamp any of the
// raw values under test.
void tst_AudioStrips::displayScale()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    StripRig rig(4);
    rig.level().controlDecimalPlaces = quint8(decimals);
    rig.level().controlValueMin = -32768;
    rig.level().controlValueMax = 32767;
    rig.strip->Event_Open(); // the fader's range is taken at opening
    rig.report(40, int(raw));
    QCOMPARE(rig.strip->ValueField()->text(), text);
    // The fader takes the raw value whatever d is.
    QCOMPARE(rig.strip->Slider()->ActualValue(), raw);
}

// Sets the guard by hand to show what it covers: the text the user is working on, but neither the
// fader nor the enabled state.
void tst_AudioStrips::fieldIsGuardedWhileEditing()
{
    StripRig rig(4);
    rig.strip->userInput = true;
    rig.report(40, -300, false);
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("-18.2"));
    QCOMPARE(rig.strip->Slider()->ActualValue(), qint64(-300));
    // Disabled on the unit: the box greys, the values still show.
    QVERIFY(!rig.strip->ControlBox()->isEnabled());
    rig.strip->userInput = false;
    rig.report(40, -310);
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("-31"));
    QVERIFY(rig.strip->ControlBox()->isEnabled());
    QVERIFY(queued(*rig.unit).isEmpty());
}

// A typed number is scaled, cut toward zero, clamped and then written back to the field. For one
// decimal the factor is 10: 2.25 gives 22.5, so 22 is sent and 2.2 shown. Two decimals use 20, so
// 1.5 is sent as 30.
void tst_AudioStrips::typedLevels_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("d 1 truncates") << 1 << -600 << 600 << "2.25" << 22 << "2.2";
    QTest::newRow("d 1 toward zero") << 1 << -600 << 600 << "-2.25" << -22 << "-2.2";
    // The value -0.5 is cut to 0 and must be shown without a minus sign.
    QTest::newRow("d 1 tiny negative") << 1 << -600 << 600 << "-0.05" << 0 << "0";
    QTest::newRow("d 2 factor 20") << 2 << -600 << 600 << "1.5" << 30 << "1.5";
    QTest::newRow("d 0") << 0 << -600 << 600 << "12.9" << 12 << "12";
    QTest::newRow("d 0 negative") << 0 << -600 << 600 << "-7.9" << -7 << "-7";
    // Text that is no number counts as 0, which is then clamped like any other value; in the next
    // row the minimum of 5 lifts it to 5.
    QTest::newRow("letters in range") << 0 << -600 << 600 << "abc" << 0 << "0";
    QTest::newRow("empty, 0 below range") << 0 << 5 << 600 << "" << 5 << "5";
    QTest::newRow("above max") << 1 << -600 << 100 << "20" << 100 << "10";
    // With the limits crossed, the order of the checks shows. The maximum is tested first: 7 is
    // above 5 and becomes 5, and is not raised to 10 afterwards. In the next row 3 passes that
    // test and is then raised to the minimum of 10.
    QTest::newRow("min above max: 7") << 0 << 10 << 5 << "7" << 5 << "5";
    QTest::newRow("min above max: 3") << 0 << 10 << 5 << "3" << 10 << "10";
    // The number is far beyond any integer type, so it has to be limited before it is converted;
    // it ends at the maximum 600, shown as 60.
    QTest::newRow("huge") << 1 << -600 << 600 << "99999999999999999999999" << 600 << "60";
    QTest::newRow("hugely negative") << 1 << -600 << 600 << "-99999999999999999999999" << -600 << "-60";
}

void tst_AudioStrips::typedLevels()
{
    QFETCH(int, decimals);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, typed);
    QFETCH(int, sent);
    QFETCH(QString, shown);
    StripRig rig(2);
    // The field needs the keyboard focus to take the edit, and that requires an active window.
    QVERIFY(rig.activate());
    rig.level().controlDecimalPlaces = quint8(decimals);
    rig.level().controlValueMin = qint16(min);
    rig.level().controlValueMax = qint16(max);
    rig.strip->Event_Open(); // the fader's range is taken at opening
    rig.type(typed);
    // Typing has armed the guard, and the commit below has to release it again.
    QVERIFY(rig.strip->userInput);
    QTest::keyClick(rig.strip->ValueField(), Qt::Key_Return);
    QCOMPARE(queued(*rig.unit), QStringList{setValue(40, sent)});
    // The field shows the value that was sent, not the text that was typed.
    QCOMPARE(rig.strip->ValueField()->text(), shown);
    if (min <= max) // a fader with no range cannot show a level
        QCOMPARE(rig.strip->Slider()->ActualValue(), qint64(sent));
    QVERIFY(!rig.strip->userInput);
}

void tst_AudioStrips::typedTexts_data()
{
    GlintarTest::addTypedTextRows();
}

// The full 16-bit limits keep clamping out of the picture, so the shared rows test only how a text
// is read and written back.
void tst_AudioStrips::typedTexts()
{
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(qint64, raw);
    QFETCH(QString, shown);
    StripRig rig(2);
    QVERIFY(rig.activate());
    rig.level().controlDecimalPlaces = quint8(decimals);
    rig.level().controlValueMin = -32768;
    rig.level().controlValueMax = 32767;
    rig.strip->Event_Open();
    rig.type(typed);
    QTest::keyClick(rig.strip->ValueField(), Qt::Key_Return);
    QCOMPARE(queued(*rig.unit), QStringList{setValue(40, int(raw))});
    QCOMPARE(rig.strip->ValueField()->text(), shown);
}

// Goes through the ways an edit can end, on one strip, with the queue cleared in between where a
// fresh count is needed.
void tst_AudioStrips::commitRules()
{
    StripRig rig(8);
    QVERIFY(rig.activate());
    ValueTextField *field = rig.strip->ValueField();
    // Leaving the field commits once; the value already held is still sent.
    rig.type(QStringLiteral("-18.2"));
    field->clearFocus();
    // The record already holds -182, yet the entry goes out: a commit does not compare with the
    // current value.
    QCOMPARE(queued(*rig.unit), QStringList{setValue(40, -182)});
    // While a cached menu loads, leaving sends nothing and keeps the text; Return still commits.
    rig.unit->link().ClearUserSetCntlQueue();
    GlintarTest::setUp(*rig.unit,
                       [&](GlintarStateMachine::Connection &connection) { connection.glintarStatus = 1; });
    rig.type(QStringLiteral("3"));
    field->clearFocus();
    QVERIFY(queued(*rig.unit).isEmpty());
    QCOMPARE(field->text(), QStringLiteral("3"));
    rig.type(QStringLiteral("4"));
    // Uses the key of the number pad, which has its own code and must commit just as Return does.
    // The typed 4 goes out as 40 tenths.
    QTest::keyClick(field, Qt::Key_Enter);
    QCOMPARE(queued(*rig.unit), QStringList{setValue(40, 40)});
    // Other keys reach the field and commit nothing; after Return the unit's replies show.
    QTest::keyClicks(field, QStringLiteral("9"));
    QCOMPARE(queued(*rig.unit).size(), 1);
    rig.report(40, -50);
    // The reply replaces the extra 9 in the field, so the keys typed after the commit did not arm
    // the guard again.
    QCOMPARE(field->text(), QStringLiteral("-5"));
}

// An arrow steps from the number in the field, not from the record, which holds -182 throughout.
// So -12.5 is read as -125 and goes up to -124, and 2.97 is cut to 29 and goes down to 28. The
// result is clamped to -600 to 60.
void tst_AudioStrips::arrows_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("sent");
    QTest::newRow("d 1, -12.5 up") << 1 << "-12.5" << true << -124;
    QTest::newRow("d 1, 2.97 down") << 1 << "2.97" << false << 28;
    QTest::newRow("d 2 multiplies by 20") << 2 << "1.5" << true << 31;
    QTest::newRow("at max, up sends max") << 1 << "6" << true << 60;
    QTest::newRow("at min, down sends min") << 1 << "-60" << false << -600;
    // Unreadable text counts as 0, so one step from it is 1 or -1.
    QTest::newRow("not a number, up") << 0 << "x" << true << 1;
    QTest::newRow("not a number, down") << 0 << "x" << false << -1;
}

void tst_AudioStrips::arrows()
{
    QFETCH(int, decimals);
    QFETCH(QString, field);
    QFETCH(bool, up);
    QFETCH(int, sent);
    StripRig rig(4);
    rig.level().controlDecimalPlaces = quint8(decimals);
    // Puts the text in directly, without an edit, so the guard is off from the start and must
    // still be off at the end.
    rig.strip->ValueField()->setText(field);
    MyUpDown *arrows = rig.strip->MyUpDownAdj();
    QTest::mouseClick(up ? arrows->Up() : arrows->Down(), Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(queued(*rig.unit), QStringList{setValue(40, sent)});
    // Neither the fader nor the field moves before the unit answers.
    QCOMPARE(rig.strip->ValueField()->text(), field);
    QCOMPARE(rig.strip->Slider()->ActualValue(), qint64(-182));
    QVERIFY(!rig.strip->userInput);
}

// Default passes on the record's default value as it stands, although 100 lies above the maximum.
// A typed value or an arrow step would have been limited to 60.
void tst_AudioStrips::defaultSendsUnclamped()
{
    StripRig rig(2);
    rig.level().controlValueDefault = 100; // beyond the maximum 60
    QTest::mouseClick(rig.strip->DefaultButton(), Qt::LeftButton);
    QTest::mouseClick(rig.strip->DefaultButton(), Qt::LeftButton);
    QCOMPARE(queued(*rig.unit), QStringList(2, setValue(40, 100)));
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("10"));
    // A release off the button is no click.
    QTest::mousePress(rig.strip->DefaultButton(), Qt::LeftButton);
    // The point 80, 5 lies outside the 52 x 18 button, so the press is given up.
    QTest::mouseRelease(rig.strip->DefaultButton(), Qt::LeftButton, {}, QPoint(80, 5));
    QCOMPARE(queued(*rig.unit).size(), 2);
}

// The fader is moved in turn by the unit, the mouse and the keys; only the last two may add
// entries.
void tst_AudioStrips::faderSendsOnlyTheUsersMove()
{
    StripRig rig(4);
    QVERIFY(rig.activate());
    glSlider *s = rig.strip->Slider();
    // The unit moves the fader: nothing goes out.
    rig.report(40, -250);
    QVERIFY(queued(*rig.unit).isEmpty());
    // The user drags it: one entry, on release.
    QTest::mousePress(s, Qt::LeftButton, {}, thumbOf(s));
    QVERIFY(s->isSliderDown());
    // Both flags go up at the press: the slider's own, which lets its change be sent, and the
    // strip's, which keeps replies out of the field.
    QVERIFY(s->userInput && rig.strip->userInput);
    s->setSliderPosition(-40); // the level 40
    // The handle has moved, but the value changes only on release, so nothing is queued yet.
    QVERIFY(queued(*rig.unit).isEmpty());
    QTest::mouseRelease(s, Qt::LeftButton, {}, thumbOf(s));
    QCOMPARE(queued(*rig.unit), QStringList{setValue(40, 40)});
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("4"));
    QVERIFY(!s->userInput);
    // The field follows the unit again after the move.
    QVERIFY(!rig.strip->userInput);
    rig.report(40, 30);
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("3"));
    QCOMPARE(queued(*rig.unit).size(), 1);
    // The focused fader moved by key: Up raises the level, and the move is sent.
    s->setFocus();
    // The last report left the level at 30, so one step up sends 31.
    QTest::keyClick(s, Qt::Key_Up);
    QCOMPARE(queued(*rig.unit).last(), setValue(40, 31));
    QTest::keyClick(s, Qt::Key_PageDown);
    // A page step is 20 levels here: 31 - 20 = 11.
    QCOMPARE(queued(*rig.unit).last(), setValue(40, 11));
    QCOMPARE(s->ActualValue(), qint64(11));
    // Three user moves, three entries: 40, 31 and 11.
    QCOMPARE(queued(*rig.unit).size(), 3);
}

// A press arms the flags, but with no change of value there is nothing to send, so the release
// itself has to clear them. If they stayed up, the next refresh would look like a user's move.
void tst_AudioStrips::faderPressWithoutMoveDisarms()
{
    StripRig rig(4);
    QVERIFY(rig.activate());
    glSlider *s = rig.strip->Slider();
    QTest::mousePress(s, Qt::LeftButton, {}, thumbOf(s));
    QTest::mouseRelease(s, Qt::LeftButton, {}, thumbOf(s));
    QVERIFY(!s->userInput);
    QVERIFY(!rig.strip->userInput);
    // A later refresh that moves the fader is not echoed back.
    rig.report(40, -20);
    QVERIFY(queued(*rig.unit).isEmpty());
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("-2"));
}

// Covers the two ways in which control n + 1 can be absent: the number is valid but has no record,
// or n is already the highest one.
void tst_AudioStrips::missingAssignmentControl_data()
{
    QTest::addColumn<int>("buses");
    QTest::addColumn<int>("number");
    QTest::newRow("n + 1 undefined, 2 buses") << 2 << 40;
    QTest::newRow("n + 1 undefined, 8 buses") << 8 << 40;
    QTest::newRow("n = 255") << 4 << 255;
}

void tst_AudioStrips::missingAssignmentControl()
{
    QFETCH(int, buses);
    QFETCH(int, number);
    StripRig rig(buses, number, false);
    QVERIFY(rig.activate());
    rig.report(number, -100);
    QCOMPARE(rig.strip->ValueField()->text(), QStringLiteral("-10"));
    // Gathers each toggle of the strip, since all of them depend on the missing word.
    QList<ToggleButton *> toggles{rig.strip->OutputTie(), rig.strip->NewInvertButton()};
    for (int i = 1; i <= buses; ++i)
        toggles << rig.strip->OutputBusAssign(i);
    for (ToggleButton *t : toggles) {
        QVERIFY(!t->Value());
        // The toggles are disabled, so a click on them does nothing; the actions are called
        // directly below because they have to hold without that protection too.
        QVERIFY(!t->isEnabled());
        QTest::mouseClick(t, Qt::LeftButton);
    }
    // The handlers themselves refuse too (a bit would land on an unrelated control).
    rig.strip->OutputBusAssign_Action(1);
    rig.strip->OutputTie_Action();
    rig.strip->NewInvertButton_Action();
    QVERIFY(queued(*rig.unit).isEmpty());
    // The level part works as ever.
    QTest::mouseClick(rig.strip->DefaultButton(), Qt::LeftButton);
    QCOMPARE(queued(*rig.unit), QStringList{setValue(number, -100)});
}

// The tick's row is 246 - int(65 + 116 x share), where share is the default's place between
// minimum and maximum. Share 0 gives 181 and share 1 gives 65. For -100 the share is 500/660, so
// 65 + 87.9 is cut to 152 and the row is 94.
void tst_AudioStrips::ticks_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("def");
    QTest::addColumn<int>("y"); // -1: no default tick
    QTest::newRow("default at the minimum") << -600 << 60 << -600 << 181;
    QTest::newRow("default at the maximum") << -600 << 60 << 60 << 65;
    QTest::newRow("default in between") << -600 << 60 << -100 << 246 - int(65 + 116 * (500.0 / 660));
    // The span of 65535 does not fit in 16 bits, so the subtraction needs a wider type.
    QTest::newRow("beyond the 16-bit span")
        << -32768 << 32767 << 0 << 246 - int(65 + 116 * (32768.0 / 65535));
    // A share of 1.05 gives 186.8, cut to 186, so the tick lands at 60, above the top grey tick at
    // 65.
    QTest::newRow("default above the range, not clamped") << 0 << 100 << 105 << 60;
    // A span of 0 would mean dividing by zero, so no default tick is made.
    QTest::newRow("max equals min: no default tick") << 20 << 20 << 20 << -1;
}

void tst_AudioStrips::ticks()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, def);
    QFETCH(int, y);
    StripRig rig(4);
    rig.level().controlValueMin = qint16(min);
    rig.level().controlValueMax = qint16(max);
    rig.level().controlValueDefault = qint16(def);
    // The records were changed after opening and the strip was not opened again, so the ticks have
    // to be worked out from the current record.
    const AudLevelStripBase::Ticks t = rig.strip->ticks();
    QCOMPARE(t.top, 65);
    QCOMPARE(t.bottom, 181);
    QCOMPARE(t.hasDefault, y >= 0);
    if (y >= 0)
        QCOMPARE(t.y, y);

    const QImage img = rig.strip->grab().toImage();
    const auto at = [&](int px, int py) { return img.pixel(px, py) & 0xFFFFFF; };
    for (const int gy : {65, 181}) {
        // Where the default tick shares a row with a grey one, the colours differ, and the check
        // further down takes over.
        if (gy == y)
            continue;
        QCOMPARE(at(42, gy), 0x777777u);
        QCOMPARE(at(48, gy), 0x777777u);
        // The grey ticks cover columns 42 to 48; the black one goes on to column 50, which is how
        // they are told apart.
        QVERIFY(at(49, gy) != 0x777777u);
    }
    if (y >= 0 && y < img.height()) {
        // The bottom grey tick is drawn last and covers the black one up to x 48.
        QCOMPARE(at(y == 181 ? 49 : 42, y), 0x000000u);
        QCOMPARE(at(50, y), 0x000000u);
        QVERIFY(at(51, y) != 0x000000u);
    } else {
        // Without a default tick, column 50 must be free of black over the whole scale and some
        // rows beyond both its ends.
        for (int py = 55; py < 192; ++py)
            QVERIFY2(at(50, py) != 0x000000u, qPrintable(QString::number(py)));
    }
}

void tst_AudioStrips::toggleFaces()
{
    StripRig rig(4, 40, true, 1);
    QVERIFY(rig.activate());
    // This is a global that the toggles consult when they paint, so it is set before the first
    // grab.
    VorloCoreGUI::appIsActive = true; // in front: the toggles' full colours
    QWidget *on = rig.strip->OutputBusAssign(1);
    QWidget *off = rig.strip->OutputBusAssign(2);
    // Face corners inside the frame: green on, light grey off; the frame one dark grey.
    QCOMPARE(pixel(on, 2, 2), 0x009701u);
    QCOMPARE(pixel(off, 2, 2), 0xD8D8D8u);
    QCOMPARE(pixel(on, 0, 0), 0x555555u);
    // The toggle is 35 x 20, so this is its last pixel, at the corner opposite to 0, 0.
    QCOMPARE(pixel(on, 34, 19), 0x555555u);
    // The captions: white on the lit face, black on the dark one.
    const auto hasInk = [](QWidget *w, QRgb ink) {
        const QImage img = w->grab().toImage();
        // Leaves out the outermost pixels, so that only the face and its caption are searched, not
        // the frame.
        for (int y = 1; y < img.height() - 1; ++y)
            for (int x = 1; x < img.width() - 1; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == ink)
                    return true;
        return false;
    };
    QVERIFY(hasInk(on, 0xFFFFFF));
    QVERIFY(hasInk(off, 0x000000));
}

void tst_AudioStrips::faderMaximumAtTop()
{
    // The fader's thumb at the control's maximum is drawn where a plain upright slider draws its
    // thumb at its maximum, which Qt puts at the top; at the minimum, at the bottom. (The groove
    // fill differs, and shows through the thumb's rim: the plain slider fills below its thumb.)
    StripRig rig(2);
    glSlider *s = rig.strip->Slider();
    QSlider plain(Qt::Vertical);
    plain.resize(s->size());
    plain.setRange(0, 100);
    // Returns the top of the handle and a picture of it for either slider. Three pixels are
    // trimmed on each side to drop the rim, and both pictures get the same format so that they can
    // be compared directly.
    const auto thumbImage = [](QSlider *w) {
        QStyleOptionSlider opt;
        opt.initFrom(w);
        opt.orientation = Qt::Vertical;
        opt.minimum = w->minimum();
        opt.maximum = w->maximum();
        opt.sliderPosition = opt.sliderValue = w->value();
        // Follows the slider's own setting, because the fader and the plain slider run in opposite
        // directions.
        opt.upsideDown = !w->invertedAppearance();
        const QRect thumb = w->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, w);
        return std::make_pair(
            thumb.y(),
            w->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(thumb.adjusted(3, 3, -3, -3)));
    };
    // Level 60 is the fader's lowest stored value, -60, while the plain slider stands at its
    // highest, 100; both handles still have to be at the top.
    rig.report(40, 60);
    plain.setValue(100);
    const auto [fadertop, faderThumb] = thumbImage(s);
    const auto [plainTop, plainThumb] = thumbImage(&plain);
    QCOMPARE(fadertop, plainTop);
    QVERIFY(fadertop < 5);
    QCOMPARE(faderThumb, plainThumb);
    rig.report(40, -600);
    plain.setValue(0);
    const auto [faderBottom, faderLow] = thumbImage(s);
    const auto [plainBottom, plainLow] = thumbImage(&plain);
    QCOMPARE(faderBottom, plainBottom);
    // The fader is 139 pixels tall, so a handle below row 100 is clearly at the lower end. This
    // keeps the test from passing when both handles stay put.
    QVERIFY(faderBottom > 100);
    QCOMPARE(faderLow, plainLow);
    // And Up raises the level.
    QVERIFY(s->invertedControls());
}

QTEST_MAIN(tst_AudioStrips)
#include "tst_AudioStrips.moc"
