// The device description JSON of a unit: what the writer emits, what the loader takes from a
// description (and what it refuses, with which line), and the round trip between the two.

#include "FilesTestSupport.h"
#include "support/UnitSetup.h"

#include <QTest>
#include <nlohmann/json.hpp>

using namespace FilesTest;
using nlohmann::json;

namespace {

// The source unit for the writer and round-trip tests: of its 256 control slots it fills 0, 1 and
// 7, and it has three menus. The mix is chosen for its edges: a control with a text, one with a
// value list, a menu naming slot 255 that holds no control, and a menu with no controls. Changing
// a text or number here changes the literal JSON that writerKeepsKeyOrder expects.
std::shared_ptr<Glintar> threeMenuUnit()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.modelNumber = QStringLiteral("GL-100");
        identity.modelName = QStringLiteral("Glintar");
        identity.name = QStringLiteral("Studio A");
        identity.swVersion = QStringLiteral("1.4");
        identity.hwVersion = QStringLiteral("3");
        identity.serialNumber = QStringLiteral("000042");
    });
    unit->SetGLControl(0, makeControl(0, QStringLiteral("Gain"), 4, -12));
    unit->SetGLControl(1, makeControl(1, QStringLiteral("Label"), 10, 0, QStringLiteral("Cam 1")));
    unit->SetGLControl(7, makeControl(7, QStringLiteral("Mode"), 3, 2));
    // The list is set on the stored control, so SetGLControl(7, ...) has to come first; before it
    // the slot is empty and there is nothing to point at.
    unit->GLControls()[7]->controlValueList = {QStringLiteral("Off"), QStringLiteral("Low"),
                                               QStringLiteral("High")};
    // The numbers are out of order and 255 is an empty slot, so the expected [0,255,1] shows that
    // the writer neither sorts a menu nor drops numbers without a control.
    makeMenu(unit, QStringLiteral("Video"), {0, 255, 1});
    makeMenu(unit, QStringLiteral("Audio"), {7});
    makeMenu(unit, QStringLiteral("Empty"), {});
    return unit;
}

// A small valid description; tests break one piece of it.
json baseDescription()
{
    // The current value 5 lies inside -10..10 and differs from the default 0, so a test can tell a
    // value taken from the description (5) from one left alone (0).
    json control = {{"decimalPlaces", 0},
                    {"enabled", true},
                    {"modifiable", true},
                    {"name", "Gain"},
                    {"number", 0},
                    {"pui", 4},
                    {"string", ""},
                    {"tui", 0},
                    {"type", 0},
                    {"unitName", "dB"},
                    {"valueCurrent", 5},
                    {"valueDefault", 0},
                    {"valueList", json::array()},
                    {"valueMax", 10},
                    {"valueMin", -10}};
    // Built with push_back because braces around a single json value may be read as a copy of it
    // instead of an array of one, depending on the compiler.
    json controls = json::array();
    controls.push_back(control);
    // Name, versions and serial number differ from those the tests put on their units, so a
    // comparison after the load shows which side a field came from.
    return {{"format", 1},
            {"modelNumber", "GL-100"},
            {"modelName", "Glintar"},
            {"name", "From File"},
            {"swVersion", "9.9"},
            {"hwVersion", "7"},
            {"serialNumber", "999"},
            {"menu", json::array({json{{"name", "Video"}, {"controlNumber", {0}}}})},
            {"control", controls}};
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data is called first and the slot of
// the same name then runs once for each row it added.
class TestDeviceDescription : public QObject {
    Q_OBJECT
private slots:
    void writerEmitsEveryMenuAndAll256Slots();
    void writerKeepsKeyOrder();
    void writerNeverThrowsOnDeviceBytes();
    void loaderChecks_data();
    void loaderChecks();
    void failuresPassedToCaller_data();
    void failuresPassedToCaller();
    void realUnitTakesOnlyModel();
    void simulatedUnitTakesIdentity();
    void partialHeaderKeepsEarlierFields();
    void roundTripIntoSimulatedUnit();
};

// An entry's place in the control array is its control number, so the writer has to emit empty
// slots too; leaving them out would shift slot 7 to index 2.
void TestDeviceDescription::writerEmitsEveryMenuAndAll256Slots()
{
    const auto unit = threeMenuUnit();
    const nlohmann::ordered_json d = unit->files().JSON();
    QCOMPARE(d["menu"].size(), std::size_t(3));
    QCOMPARE(d["control"].size(), std::size_t(256));
    for (std::size_t i = 0; i < 256; ++i)
        QCOMPARE(d["control"][i].is_object(), i == 0 || i == 1 || i == 7);
    // The type is checked before the size because a json null also reports size 0. A value nothing
    // was pushed into stays null, so a writer that did not start from an array would pass on the
    // size alone.
    QCOMPARE(d["menu"][2]["controlNumber"].is_array(), true);
    QCOMPARE(d["menu"][2]["controlNumber"].size(), std::size_t(0));
    QCOMPARE(d["control"][0]["valueCurrent"].get<int>(), -12);

    // A unit with no menus at all must still write an array, since the loader refuses a "menu"
    // that is not one.
    auto bare = Glintar::create(GlintarTest::plainContext(), nullptr);
    const nlohmann::ordered_json empty = bare->files().JSON();
    QVERIFY(empty["menu"].is_array());
    QCOMPARE(empty["menu"].size(), std::size_t(0));
}

void TestDeviceDescription::writerKeepsKeyOrder()
{
    // Compared as text because the order of keys is the point: ordered_json keeps the order of
    // insertion, while plain json would sort them by name.
    const std::string text = threeMenuUnit()->files().JSON().dump();
    // rfind with start position 0 can match at index 0 alone, so this asks whether the text starts
    // with the literal, without searching the rest.
    QVERIFY(text.rfind(R"({"format":1,"modelNumber":"GL-100","modelName":"Glintar","name":"Studio A",)"
                       R"("swVersion":"1.4","hwVersion":"3","serialNumber":"000042","menu":[{"name":"Video",)"
                       R"("controlNumber":[0,255,1]})",
                       0) == 0);
    QVERIFY(text.find(R"(,"control":[{"decimalPlaces":0,"enabled":true,"modifiable":true,"name":"Gain",)") !=
            std::string::npos);
}

// Names reach the writer as QString, which can hold UTF-16 that is not well formed. One such text
// goes through the header and one through a control, as the two are written in different places.
void TestDeviceDescription::writerNeverThrowsOnDeviceBytes()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    // A lone surrogate has no UTF-8 form.
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.name = QString(QChar(0xD800)) + QStringLiteral("x");
    });
    // The other half of a pair: 0xDC00 is a low surrogate with no high one before it, where the
    // name above has a high one followed by a plain letter.
    unit->SetGLControl(3, makeControl(3, QString(QChar(0xDC00)), 4));
    std::string text;
    try {
        // The default error handler of dump() throws on invalid UTF-8; replace puts U+FFFD in its
        // place, so bad bytes cannot end the write.
        text = unit->files().JSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // accept() checks the syntax without building a value or throwing, so a malformed result shows
    // up as a plain failure of this line.
    QVERIFY(json::accept(text));
}

// Each row breaks one piece of baseDescription(). The last two columns say what the unit holds
// after the refusal, which depends on how far the loader got.
void TestDeviceDescription::loaderChecks_data()
{
    QTest::addColumn<QByteArray>("patch"); // JSON merge patch over the base description
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("menus");
    QTest::addColumn<int>("controls");
    // In a merge patch null removes the key, so this row tests a missing "format" and not one
    // whose value is null.
    QTest::newRow("no format") << QByteArray(R"({"format":null})") << "_ERR: glJSON() Missing Format!" << 0
                               << 0;
    QTest::newRow("format 2") << QByteArray(R"({"format":2})") << "_ERR: glJSON() Unsupported Format 2" << 0
                              << 0;
    QTest::newRow("no model name") << QByteArray(R"({"modelName":null})")
                                   << "_ERR: glJSON() Missing or broken header" << 0 << 0;
    QTest::newRow("no menu") << QByteArray(R"({"menu":null})") << "_ERR: glJSON() No Menus." << 0 << 0;
    // A merge patch replaces an array by an object as a whole, so "menu" becomes {"a":1} and
    // nothing of the valid menu remains.
    QTest::newRow("menu not array") << QByteArray(R"({"menu":{"a":1}})")
                                    << "_ERR: glJSON() Menus not an array!?" << 0 << 0;
    // One menu stays here: menus are stored before the controls are looked at, and a refusal does
    // not take them back.
    QTest::newRow("control not array")
        << QByteArray(R"({"control":5})") << "_ERR: glJSON() Controls not an array!?" << 1 << 0;
}

void TestDeviceDescription::loaderChecks()
{
    QFETCH(QByteArray, patch);
    QFETCH(QString, line);
    QFETCH(int, menus);
    QFETCH(int, controls);
    json d = baseDescription();
    // merge_patch changes its target in place, so every row starts from a new base description.
    d.merge_patch(json::parse(patch.toStdString()));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    LogCapture log;
    QCOMPARE(unit->files().setJSON(d), false);
    QVERIFY2(log.has(line), qPrintable(log.lines.join(QLatin1Char('\n'))));
    QCOMPARE(unit->GLMenus().size(), menus);
    // The table has a slot for every number, filled or not, so its size says nothing; the filled
    // slots are counted. The cast gives QCOMPARE the same type on both sides.
    QCOMPARE(int(std::count_if(unit->GLControls().begin(), unit->GLControls().end(),
                               [](auto &c) { return bool(c); })),
             controls);
}

// Descriptions that break below the top level or by a wrong type. These rows pin the result false
// and no log line, so the wording may change freely; an exception leaving setJSON would fail them.
void TestDeviceDescription::failuresPassedToCaller_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::newRow("no control key") << QByteArray(R"({"control":null})");
    // Merge patches do not merge arrays item by item: [3] replaces the whole menu list, so the bad
    // entry is its sole entry.
    QTest::newRow("menu entry not object") << QByteArray(R"({"menu":[3]})");
    QTest::newRow("control entry not object") << QByteArray(R"({"control":["x"]})");
    QTest::newRow("control misses unitName") << QByteArray(R"({"control":[{"decimalPlaces":0}]})");
    QTest::newRow("format is text") << QByteArray(R"({"format":"1"})");
}

void TestDeviceDescription::failuresPassedToCaller()
{
    QFETCH(QByteArray, patch);
    json d = baseDescription();
    d.merge_patch(json::parse(patch.toStdString()));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    QCOMPARE(unit->files().setJSON(d), false);
}

// Without the simulated flag the unit is a real one, which knows its own name, versions and serial
// number. The description may give it the model number and model name, and must not overwrite the
// rest.
void TestDeviceDescription::realUnitTakesOnlyModel()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.name = QStringLiteral("Mine");
        identity.swVersion = QStringLiteral("1.0");
        identity.hwVersion = QStringLiteral("3");
        identity.serialNumber = QStringLiteral("S1");
    });
    QVERIFY(unit->files().setJSON(baseDescription()));
    // The set-up above leaves both model fields unset, so these two values can have come from the
    // description alone.
    QCOMPARE(unit->identity().modelNumber, QStringLiteral("GL-100"));
    QCOMPARE(unit->identity().modelName, QStringLiteral("Glintar"));
    QCOMPARE(unit->identity().name, QStringLiteral("Mine"));
    QCOMPARE(unit->identity().swVersion, QStringLiteral("1.0"));
    QCOMPARE(unit->identity().hwVersion, QStringLiteral("3"));
    QCOMPARE(unit->identity().serialNumber, QStringLiteral("S1"));
    // A real unit's values come from polling: the control stays dirty with no value.
    QVERIFY(unit->GLControls()[0]->dirty);
    // The description says 5 for this control; 0 shows that the number was not taken over as if
    // the unit had reported it.
    QCOMPARE(unit->GLControls()[0]->controlValueCurrent, qint16(0));
}

// A simulated unit has no device to ask, so name, software version and control values come from
// the description, and the control is clean at once.
void TestDeviceDescription::simulatedUnitTakesIdentity()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = true; });
    QVERIFY(unit->files().setJSON(baseDescription()));
    QCOMPARE(unit->identity().name, QStringLiteral("From File"));
    QCOMPARE(unit->identity().swVersion, QStringLiteral("9.9"));
    // The description holds "7" and "999"; a simulated unit reports fixed texts in place of both.
    QCOMPARE(unit->identity().hwVersion, QStringLiteral("Simulated"));
    QCOMPARE(unit->identity().serialNumber, QStringLiteral("N/A"));
    QVERIFY(!unit->GLControls()[0]->dirty);
    QCOMPARE(unit->GLControls()[0]->controlValueCurrent, qint16(5));
}

// The header is taken field by field with no roll-back. With swVersion gone, model number and name
// are already stored when the loader stops, while the fields after the gap keep their old texts,
// not even becoming "Simulated" and "N/A".
void TestDeviceDescription::partialHeaderKeepsEarlierFields()
{
    json d = baseDescription();
    d.erase("swVersion");
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = true; });
    // setUp picks the part of the unit to change by the parameter type of the lambda, so the
    // variant and the identity take two calls.
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.hwVersion = QStringLiteral("old hw");
        identity.serialNumber = QStringLiteral("old sn");
    });
    LogCapture log;
    QCOMPARE(unit->files().setJSON(d), false);
    QVERIFY(log.has(QStringLiteral("_ERR: glJSON() Missing or broken header")));
    QCOMPARE(unit->identity().modelNumber, QStringLiteral("GL-100"));
    QCOMPARE(unit->identity().name, QStringLiteral("From File"));
    QCOMPARE(unit->identity().hwVersion, QStringLiteral("old hw"));
    QCOMPARE(unit->identity().serialNumber, QStringLiteral("old sn"));
    // Menus are read after the header, so a broken header leaves the unit without any.
    QVERIFY(unit->GLMenus().isEmpty());
}

void TestDeviceDescription::roundTripIntoSimulatedUnit()
{
    const auto source = threeMenuUnit();
    // 257 entries: the slots 0..255 load, then the first index past the table is refused.
    nlohmann::ordered_json written = source->files().JSON();
    written["control"].push_back(written["control"][0]);
    auto copy = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*copy, [&](GlintarVariant &variant) { variant.simulated = true; });
    LogCapture log;
    // Going through text and plain json sorts the keys, so the load also shows that the loader
    // does not depend on their order. The result is false because of entry 256 alone; what was
    // loaded before it stays and is compared below.
    QCOMPARE(copy->files().setJSON(json::parse(written.dump())), false);
    QVERIFY(log.has(QStringLiteral("_ERR: glJSON() Invalid controlnumber! 256")));

    QCOMPARE(copy->GLMenus().size(), 3);
    for (int k = 0; k < 3; ++k) {
        // The description carries no menu numbers; a menu's number is its position in the list.
        QCOMPARE(copy->GLMenus()[k]->menuNumber, quint8(k));
        QCOMPARE(copy->GLMenus()[k]->menuName, source->GLMenus()[k]->menuName);
        QCOMPARE(copy->GLMenus()[k]->controlNumbers, source->GLMenus()[k]->controlNumbers);
        QCOMPARE(copy->GLMenus()[k]->owner(), copy);
    }
    for (std::size_t i = 0; i < 256; ++i) {
        QCOMPARE(bool(copy->GLControls()[i]), bool(source->GLControls()[i]));
        // Both sides agree on which slots are empty by now, so one test guards both pointers.
        // Comparing the JSON of the controls covers every field the writer emits.
        if (source->GLControls()[i])
            QVERIFY(copy->GLControls()[i]->JSON() == source->GLControls()[i]->JSON());
    }
    // Written back, the copy describes the same unit apart from what a simulated unit reports.
    nlohmann::ordered_json again = copy->files().JSON();
    // Written anew because the first one carries the extra entry 256. Assigning to a key that
    // exists keeps its place in ordered_json, so the two dumps can be compared as text, order
    // included.
    written = source->files().JSON();
    written["hwVersion"] = "Simulated";
    written["serialNumber"] = "N/A";
    QCOMPARE(again.dump(), written.dump());
}

// The guiless main gives the tests a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestDeviceDescription)
#include "tst_devicedescription.moc"
