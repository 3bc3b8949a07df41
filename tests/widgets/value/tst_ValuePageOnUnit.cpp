// A demo page with every value widget on an emulated unit: what it shows after the download,
// the one frame each user action puts on the wire with the display following the unit's
// answer, and unit-side changes shown unless the user is editing.

#include "support/ValueWidgetRig.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/value/ControlCheckBox.h"
#include "widgets/value/ControlEditText.h"
#include "widgets/value/ControlMedAdjNumField.h"
#include "widgets/value/ControlNumField.h"
#include "widgets/value/ControlPullDown.h"
#include "widgets/value/ControlSmallAdjNumField.h"

#include <QGroupBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

using ValueRig::setFrames;

namespace {

// Gives every control the range -100 to 100 unless the caller changes it afterwards. The pui
// decides which factory in init() makes the widget.
GlintarTest::EmulatedControl makeControl(int number, const char *name, int pui, int value)
{
    GlintarTest::EmulatedControl c;
    c.number = number;
    c.name = name;
    c.pui = pui;
    c.value = value;
    c.minimum = -100;
    c.maximum = 100;
    return c;
}

// The controls are numbered 0 to 6 in list order. Two check boxes with opposite states let the
// action test tick one and untick the other without preparing either first.
GlintarTest::UnitDescription demoPage()
{
    GlintarTest::UnitDescription d;
    d.menus = {{0, "Demo", {0, 1, 2, 3, 4, 5, 6}}};
    auto on = makeControl(0, "Mute", 2, 1);
    auto off = makeControl(1, "Phantom", 2, 0);
    auto list = makeControl(2, "Input", 3, 1);
    list.valueList = {"HDMI", "SDI", "VGA"};
    list.minimum = 0;
    // The range is narrowed to the indexes of the three texts, 0 to 2.
    list.maximum = 2;
    // Two places divide the raw value by 20, not by 100, so 125 reads as 6.25. It also lies above
    // the maximum of 100 from makeControl(), and the display shows it without limiting it.
    auto number = makeControl(3, "Level", 4, 125);
    number.decimalPlaces = 2;
    number.unitName = "dB";
    auto medium = makeControl(4, "Delay", 6, 50);
    medium.decimalPlaces = 1;
    medium.unitName = "ms";
    auto small = makeControl(5, "Trim", 24, -7);
    auto text = makeControl(6, "Title", 10, 0);
    text.text = "Stage";
    d.controls = {on, off, list, number, medium, small, text};
    return d;
}

} // namespace

// init() links an emulated unit, registers one factory per widget kind and downloads the demo page
// before each test or data row. The tests then work from either end: they act on a widget and
// compare the frames the emulator logged, or they change the emulator's description and step the
// rig until the widget shows it. Widgets raise userInput while the user is editing, and several
// checks turn on when that guard holds back a refresh and when it is released.
class tst_ValuePageOnUnit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { mRig.reset(); }
    void showsTheDownload();
    void eachActionPutsOneFrameOnTheWire_data();
    void eachActionPutsOneFrameOnTheWire();
    void unitChangesShowUnlessEditing();
    void dismissedListFollowsTheUnit();

private:
    // Looks the widget up by control number. The caller names the class, which has to match the
    // factory registered for that control's pui. The pointer is good until cleanup() drops the
    // rig.
    template <class W> W *w(int n) const { return mRig->widget<W>(n); }
    std::unique_ptr<ValueRig::LinkedUnit> mRig;
};

void tst_ValuePageOnUnit::init()
{
    mRig = std::make_unique<ValueRig::LinkedUnit>();
    mRig->builder.factories[2] = [] { return new ControlCheckBox; };
    mRig->builder.factories[3] = [] { return new ControlPullDown; };
    mRig->builder.factories[4] = [] { return new ControlNumField; };
    mRig->builder.factories[6] = [&b = mRig->blocks] { return new ControlMedAdjNumField(nullptr, b); };
    mRig->builder.factories[24] = [&b = mRig->blocks] { return new ControlSmallAdjNumField(nullptr, b); };
    mRig->builder.factories[10] = [] { return new ControlEditText; };
    QVERIFY(mRig->activate());
    QVERIFY(mRig->plugIn(demoPage()));
    // Lets the exchange after the download run on, so that the actions start from a quiet link.
    QVERIFY(mRig->settle(14));
}

void tst_ValuePageOnUnit::showsTheDownload()
{
    QVERIFY(w<ControlCheckBox>(0)->CheckBox()->isChecked());
    QVERIFY(!w<ControlCheckBox>(1)->CheckBox()->isChecked());
    QCOMPARE(w<ControlCheckBox>(1)->ControlBox()->title(), QStringLiteral("Phantom"));
    QCOMPARE(w<ControlPullDown>(2)->PopupMenu()->count(), 3);
    QCOMPARE(w<ControlPullDown>(2)->PopupMenu()->currentText(), QStringLiteral("SDI"));
    QCOMPARE(w<ControlNumField>(3)->ValueField()->text(), QStringLiteral("6.25"));
    QCOMPARE(w<ControlMedAdjNumField>(4)->ValueField()->text(), QStringLiteral("5"));
    QCOMPARE(w<ControlSmallAdjNumField>(5)->ValueField()->text(), QStringLiteral("-7"));
    QCOMPARE(w<ControlEditText>(6)->ControlStringField()->text(), QStringLiteral("Stage"));
    // Filling seven widgets sets their states and texts from code, and none of that may go out as
    // a user's change.
    QVERIFY(setFrames(*mRig->emu).isEmpty());
}

void tst_ValuePageOnUnit::eachActionPutsOneFrameOnTheWire_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("frame");
    QTest::newRow("tick the unticked box") << "tick"
                                           << "1a01000100";
    QTest::newRow("untick the ticked box") << "untick"
                                           << "1a00000000";
    QTest::newRow("pick a row") << "pick"
                                << "1a02000200";
    // Negative values travel as 16-bit two's complement: -5 at one decimal place is raw -50, sent
    // as ffce, and one step up from -7 is -6, sent as fffa. The typed 3.39 is cut to raw 33, which
    // is 0021.
    QTest::newRow("medium field, typed and Return") << "medium"
                                                    << "1a04002100";
    QTest::newRow("medium field, typed and Tab") << "mediumTab"
                                                 << "1a04ffce00";
    QTest::newRow("small field, up arrow") << "smallUp"
                                           << "1a05fffa00";
    // The column holds just the start of the message: 1d, the control number and the letters
    // "Foy". That the whole word arrived is checked on the unit's side in the test.
    QTest::newRow("text entry, typed and Return") << "text"
                                                  << "1d06466f79";
}

void tst_ValuePageOnUnit::eachActionPutsOneFrameOnTheWire()
{
    QFETCH(QString, action);
    QFETCH(QString, frame);
    mRig->emu->clearLogs();
    const auto typeInto = [](QLineEdit *f, const QString &text) {
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(5, 5));
        f->selectAll();
        QTest::keyClicks(f, text);
    };
    // Each branch stores the condition that shows the unit's answer has arrived, and it is
    // evaluated after the exchange has run. A new data row needs its own branch, since calling an
    // empty std::function throws.
    std::function<bool()> follows;
    if (action == QLatin1String("tick") || action == QLatin1String("untick")) {
        // Control 1 starts unticked and control 0 ticked, so the requested action picks the box
        // that can show it.
        auto *box = w<ControlCheckBox>(action == QLatin1String("tick") ? 1 : 0);
        QTest::mouseClick(box->CheckBox(), Qt::LeftButton, {}, QPoint(5, 5));
        const bool want = action == QLatin1String("tick");
        QCOMPARE(box->CheckBox()->isChecked(), !want); // not before the answer
        follows = [box, want] { return box->CheckBox()->isChecked() == want; };
    } else if (action == QLatin1String("pick")) {
        auto *p = w<ControlPullDown>(2);
        // A changed row counts as the user's pick only after a press, so the press handler is
        // called before the row is set. Closing the list then ends the edit.
        p->PopupMenu_MouseDown(5, 5);
        p->PopupMenu()->setCurrentIndex(2);
        p->PopupMenu()->hidePopup();
        follows = [p] { return p->PopupMenu()->currentIndex() == 2; };
    } else if (action == QLatin1String("medium")) {
        auto *m = w<ControlMedAdjNumField>(4);
        typeInto(m->ValueField(), QStringLiteral("3.39"));
        QTest::keyClick(m->ValueField(), Qt::Key_Return);
        follows = [m] { return m->ValueField()->text() == QLatin1String("3.3"); };
    } else if (action == QLatin1String("mediumTab")) {
        auto *m = w<ControlMedAdjNumField>(4);
        typeInto(m->ValueField(), QStringLiteral("-5"));
        // There is no Return here: Tab moves the focus away, and the field commits because it
        // loses it.
        QTest::keyClick(m->ValueField(), Qt::Key_Tab);
        follows = [m] { return m->ValueField()->text() == QLatin1String("-5"); };
    } else if (action == QLatin1String("smallUp")) {
        auto *s = w<ControlSmallAdjNumField>(5);
        QTest::mouseClick(s->MyUpDown1()->Up(), Qt::LeftButton, {}, QPoint(7, 7));
        QCOMPARE(s->ValueField()->text(), QStringLiteral("-7")); // the answer moves it
        follows = [s] { return s->ValueField()->text() == QLatin1String("-6"); };
    } else if (action == QLatin1String("text")) {
        auto *t = w<ControlEditText>(6);
        typeInto(t->ControlStringField(), QStringLiteral("Foyer"));
        QTest::keyClick(t->ControlStringField(), Qt::Key_Return);
        follows = [this, t] {
            // Both ends are checked. The field already holds the typed word, so its text alone
            // would not prove that the unit received it.
            return t->ControlStringField()->text() == QLatin1String("Foyer") &&
                   mRig->emu->description().control(6)->text == "Foyer";
        };
    }
    QVERIFY(mRig->settle(16));
    QVERIFY(follows());
    QCOMPARE(setFrames(*mRig->emu), QStringList{frame});
    mRig->timers.advance(5000);
    QVERIFY(mRig->settle(16));
    QCOMPARE(setFrames(*mRig->emu).size(), 1);
}

// Leaves the medium field in the middle of an edit, changes several controls on the unit, and
// checks that the guard holds back that one field's text and nothing else.
void tst_ValuePageOnUnit::unitChangesShowUnlessEditing()
{
    auto &desc = mRig->emu->description();
    auto *medium = w<ControlMedAdjNumField>(4);
    // The user is editing the medium field.
    QTest::mouseClick(medium->ValueField(), Qt::LeftButton, {}, QPoint(5, 5));
    medium->ValueField()->selectAll();
    QTest::keyClicks(medium->ValueField(), QStringLiteral("9"));
    mRig->emu->clearLogs();

    desc.control(3)->value = -40;       // number display
    desc.control(0)->withStatus = true; // check box disabled
    desc.control(0)->status = 1;
    // Without the guard, raw 20 would appear as "2" and wipe out the "9" being typed.
    desc.control(4)->value = 20; // the field being edited
    desc.control(4)->withStatus = true;
    desc.control(4)->status = 1;
    QVERIFY(
        mRig->stepUntil([&] { return w<ControlNumField>(3)->ValueField()->text() == QLatin1String("-2"); }));
    QVERIFY(mRig->stepUntil([&] { return !w<ControlCheckBox>(0)->ControlBox()->isEnabled(); }));
    // The enabled state is let through during an edit, and the next line shows that only the text
    // is held back.
    QVERIFY(mRig->stepUntil([&] { return !medium->ControlBox()->isEnabled(); }));
    QCOMPARE(medium->ValueField()->text(), QStringLiteral("9"));
    QVERIFY(setFrames(*mRig->emu).isEmpty()); // the disabled field's edit was not sent
    // Once the edit ends (the unit enables it again and the user steps), it follows again.
    desc.control(4)->status = 0;
    QVERIFY(mRig->stepUntil([&] { return medium->ControlBox()->isEnabled(); }));
    // An argument of 0 is a step down. It starts from the text in the field, "9", and not from the
    // unit's 20, so raw 90 becomes 89, or 0x59. The step also ends the edit, which is why the
    // field can follow the unit's answer.
    medium->MyUpDown1_ValueChange(0);
    QVERIFY(mRig->settle(16));
    QCOMPARE(setFrames(*mRig->emu), QStringList{u"1a04005900"_s}); // 9 -> 90 raw, one step down
    QVERIFY(mRig->stepUntil([&] { return medium->ValueField()->text() == QLatin1String("8.9"); }));
}

void tst_ValuePageOnUnit::dismissedListFollowsTheUnit()
{
    auto *p = w<ControlPullDown>(2);
    // A real click opens the list and raises the guard. Closing it without a pick has to lower the
    // guard again, or the changes made on the unit below would never show.
    QTest::mouseClick(p->PopupMenu(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(p->userInput);
    p->PopupMenu()->hidePopup();
    mRig->emu->description().control(2)->value = 0;
    QVERIFY(mRig->stepUntil([&] { return p->PopupMenu()->currentText() == QLatin1String("HDMI"); }));
    mRig->emu->description().control(2)->withStatus = true;
    mRig->emu->description().control(2)->status = 1;
    QVERIFY(mRig->stepUntil([&] { return !p->ControlBox()->isEnabled(); }));
    QVERIFY(setFrames(*mRig->emu).isEmpty());
}

QTEST_MAIN(tst_ValuePageOnUnit)
#include "tst_ValuePageOnUnit.moc"
