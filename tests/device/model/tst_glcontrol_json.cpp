// The control record's JSON form: what is written, how numbers are cut to the field widths,
// and what a failing assignment leaves behind.

#include "device/model/GLControl.h"

#include <QTest>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

using nlohmann::json;

namespace {

// Holds all 15 members. kSteps tests for exactly these values, so a value changed here has to be
// changed there too.
json fullForm()
{
    return json{{"decimalPlaces", 1},
                {"enabled", true},
                {"modifiable", true},
                {"name", "Gain"},
                {"number", 7},
                {"pui", 3},
                {"string", "abc"},
                {"tui", 5},
                {"type", 1},
                {"unitName", "dB"},
                {"valueCurrent", 12},
                {"valueDefault", 4},
                {"valueList", json::array({"Low", "High"})},
                {"valueMax", 100},
                {"valueMin", -100}};
}

// A record whose every field differs from fullForm(), so each field shows whether it was taken.
GLControl oldRecord(bool simulated)
{
    GLControl c;
    c.simulated = simulated;
    c.controlDecimalPlaces = 9;
    c.controlEnabled = false;
    c.controlModifiable = false;
    c.controlName = QStringLiteral("old");
    c.controlNumber = 99;
    c.controlPUI = 99;
    c.controlTUI = 99;
    c.controlType = 99;
    c.controlUnitName = QStringLiteral("old");
    c.controlValueCurrent = 99;
    c.controlString = QStringLiteral("old");
    c.controlValueDefault = 99;
    c.controlValueList = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    c.controlValueListCount = 3;
    c.controlValueMax = 99;
    c.controlValueMin = 99;
    return c;
}

// The members in the order an assignment reads them, each with a test of "holds the new value".
struct Step {
    // isNew compares with the value in fullForm(). The lambdas capture nothing, which lets them
    // convert to a plain function pointer.
    const char *key;
    bool (*isNew)(const GLControl &);
};
// The order is that of the reads in setJSON, not of the JSON text: string comes after valueCurrent
// here though the object is sorted by key. missingMember and wrongKind depend on it, so reordering
// the reads means reordering this table.
const Step kSteps[] = {
    {"decimalPlaces", [](const GLControl &c) { return c.controlDecimalPlaces == 1; }},
    {"enabled", [](const GLControl &c) { return c.controlEnabled; }},
    {"modifiable", [](const GLControl &c) { return c.controlModifiable; }},
    {"name", [](const GLControl &c) { return c.controlName == QLatin1String("Gain"); }},
    {"number", [](const GLControl &c) { return c.controlNumber == 7; }},
    {"pui", [](const GLControl &c) { return c.controlPUI == 3; }},
    {"tui", [](const GLControl &c) { return c.controlTUI == 5; }},
    {"type", [](const GLControl &c) { return c.controlType == 1; }},
    {"unitName", [](const GLControl &c) { return c.controlUnitName == QLatin1String("dB"); }},
    {"valueCurrent", [](const GLControl &c) { return c.controlValueCurrent == 12; }},
    {"string", [](const GLControl &c) { return c.controlString == QLatin1String("abc"); }},
    {"valueDefault", [](const GLControl &c) { return c.controlValueDefault == 4; }},
    {"valueList",
     [](const GLControl &c) { return c.controlValueList.size() == 2 && c.controlValueListCount == 2; }},
    {"valueMax", [](const GLControl &c) { return c.controlValueMax == 100; }},
    {"valueMin", [](const GLControl &c) { return c.controlValueMin == -100; }},
};

} // namespace

// Covers GLControl in both directions: JSON() writes the record, setJSON() reads it field by
// field. The failure tests start from oldRecord(), damage one member of fullForm(), and use kSteps
// to see how far the assignment got before it threw.
class TestGLControlJson : public QObject {
    Q_OBJECT

private slots:
    void newRecordForm()
    {
        const json form = GLControl().JSON();
        QCOMPARE(form.size(), size_t(15));
        // A JSON false is not equal to 0, so this checks the kind of the member as well as its
        // value.
        for (const char *key : {"decimalPlaces", "number", "pui", "tui", "type", "valueCurrent",
                                "valueDefault", "valueMax", "valueMin"})
            QVERIFY2(form.at(key) == 0, key);
        for (const char *key : {"enabled", "modifiable"})
            QVERIFY2(form.at(key) == false, key);
        for (const char *key : {"name", "string", "unitName"})
            QVERIFY2(form.at(key) == "", key);
        QVERIFY(form.at("valueList").is_array() && form.at("valueList").empty());
    }

    void roundTripKeepsSignsAndText()
    {
        // Both records are simulated, because the current value and the string are otherwise not
        // read back.
        GLControl a = oldRecord(true);
        a.controlValueMin = -100;
        a.controlValueCurrent = -32768;
        // The letter outside ASCII has to be written as UTF-8; dump() throws on a byte sequence
        // that is not valid UTF-8.
        a.controlName = QStringLiteral("Pegel \u00c4 & <b>");
        const json form = a.JSON();
        QCOMPARE(form.at("valueMin").get<int>(), -100);

        GLControl b;
        b.simulated = true;
        b.setJSON(json::parse(form.dump()));
        QCOMPARE(b.controlValueMin, qint16(-100));
        QCOMPARE(b.controlValueCurrent, qint16(-32768));
        QCOMPARE(b.controlName, a.controlName);
        QCOMPARE(b.controlValueList, a.controlValueList);
        QVERIFY(b.JSON() == form);
    }

    void widthCut_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value"); // JSON numbers; integers below 2^53 are exact
        QTest::addColumn<bool>("asFloat");
        QTest::addColumn<int>("expected");
        // Sixteen-bit signed fields wrap by 65536: 70000 - 65536 = 4464, 40000 - 65536 = -25536
        // and -40000 + 65536 = 25536.
        QTest::newRow("valueDefault 70000") << "valueDefault" << 70000.0 << false << 4464;
        QTest::newRow("valueDefault 40000") << "valueDefault" << 40000.0 << false << -25536;
        QTest::newRow("valueMax -40000") << "valueMax" << -40000.0 << false << 25536;
        // Byte fields keep the value modulo 256: 258 gives 2, -1 gives 255, 300 gives 44. There is
        // no clamping and no error.
        QTest::newRow("decimalPlaces 258") << "decimalPlaces" << 258.0 << false << 2;
        QTest::newRow("number -1") << "number" << -1.0 << false << 255;
        QTest::newRow("pui 300") << "pui" << 300.0 << false << 44;
        QTest::newRow("tui 2^40+3") << "tui" << 1099511627779.0 << false << 3;
        // Fractions are dropped toward zero, so -3.7 gives -3 and not -4.
        QTest::newRow("valueMin fraction -3.7") << "valueMin" << -3.7 << true << -3;
        QTest::newRow("number fraction 2.9") << "number" << 2.9 << true << 2;
    }
    void widthCut()
    {
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(bool, asFloat);
        QFETCH(int, expected);
        json form = fullForm();
        // The column is a double in every row, so whole numbers are turned back into JSON
        // integers; without that the integer rows would test the float path.
        if (asFloat)
            form[key.toStdString()] = value;
        else
            form[key.toStdString()] = static_cast<std::int64_t>(value);
        GLControl c;
        c.setJSON(form);
        const json back = c.JSON();
        QCOMPARE(back.at(key.toStdString()).get<int>(), expected);
    }

    void currentValueOnlyForSimulated()
    {
        // A simulated unit takes 12 and abc from the form. A real one keeps 5 and its old text,
        // and must also accept a form without the two members.
        for (bool simulated : {false, true}) {
            GLControl c;
            c.simulated = simulated;
            c.controlValueCurrent = 5;
            c.controlString = QStringLiteral("kept");
            json form = fullForm();
            if (!simulated) {
                // A real unit's description needs neither member.
                form.erase("valueCurrent");
                form.erase("string");
            }
            c.setJSON(form);
            QCOMPARE(c.controlValueCurrent, qint16(simulated ? 12 : 5));
            QCOMPARE(c.controlString, simulated ? QStringLiteral("abc") : QStringLiteral("kept"));
        }
    }

    void valueListReplacesOldList()
    {
        GLControl c = oldRecord(false);
        json form = fullForm();
        // Entries that are not text are taken over in their JSON spelling, so 3 becomes the text 3
        // and true the text true.
        form["valueList"] = json::array({"Off", 3, true});
        c.setJSON(form);
        QCOMPARE(c.controlValueList, (QStringList{u"Off"_s, u"3"_s, u"true"_s}));
        QCOMPARE(c.controlValueListCount, quint8(3));

        // An empty object is accepted and clears the list, whereas wrongKind shows a number, a
        // text and null being refused.
        form["valueList"] = json::object();
        c.setJSON(form);
        QVERIFY(c.controlValueList.isEmpty());
        QCOMPARE(c.controlValueListCount, quint8(0));

        // The count field is one byte: 300 entries are kept but the count reads 300 - 256 = 44, so
        // loops should go by the list's own size.
        json big = json::array();
        for (int i = 0; i < 300; ++i)
            big.push_back(std::to_string(i));
        form["valueList"] = big;
        c.setJSON(form);
        QCOMPARE(c.controlValueList.size(), 300);
        QCOMPARE(c.controlValueListCount, quint8(300 & 0xFF));
    }

    // Removing the member at each position: everything read before it is new, the rest old.
    void missingMember_data()
    {
        QTest::addColumn<int>("position");
        for (int i = 0; i < int(std::size(kSteps)); ++i)
            QTest::newRow(kSteps[i].key) << i;
    }
    void missingMember()
    {
        QFETCH(int, position);
        // Simulated, so that valueCurrent and string are required too and their steps can fail.
        GLControl c = oldRecord(true);
        // Neither of these two is a JSON member; a failed assignment must leave them as they are.
        c.dirty = false;
        c.controlDisplay = 2;
        json form = fullForm();
        form.erase(kSteps[position].key);
        QVERIFY_THROWS_EXCEPTION(json::out_of_range, c.setJSON(form));
        // Checks both sides of the break. With name removed, position 3, decimalPlaces, enabled
        // and modifiable are new and the rest is old. A failed setJSON therefore leaves a mixed
        // record, and a caller that wants all or nothing has to assign to a copy.
        for (int i = 0; i < int(std::size(kSteps)); ++i)
            QVERIFY2(kSteps[i].isNew(c) == (i < position), kSteps[i].key);
        QCOMPARE(c.dirty, false);
        QCOMPARE(c.controlDisplay, qint64(2));
    }

    // Members of the wrong kind fail at that member, after the ones before it.
    void wrongKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // JSON text of the replacement
        QTest::newRow("decimalPlaces text") << "decimalPlaces"
                                            << "\"2\"";
        QTest::newRow("enabled number") << "enabled"
                                        << "1";
        QTest::newRow("name number") << "name"
                                     << "5";
        QTest::newRow("number null") << "number"
                                     << "null";
        QTest::newRow("type array") << "type"
                                    << "[1]";
        // This is a number, but too large for the integer it is converted to, so it is an error
        // and not a wrapped value.
        QTest::newRow("valueDefault huge float") << "valueDefault"
                                                 << "1e30";
        QTest::newRow("valueList number") << "valueList"
                                          << "3";
        QTest::newRow("valueList text") << "valueList"
                                        << "\"Low\"";
        QTest::newRow("valueList null") << "valueList"
                                        << "null";
        QTest::newRow("valueMin object") << "valueMin"
                                         << "{}";
    }
    void wrongKind()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const std::string k = key.toStdString();
        int position = 0;
        // The key has to be one of those in kSteps, since just a match ends the search.
        while (std::string(kSteps[position].key) != k)
            ++position;
        GLControl c = oldRecord(true);
        json form = fullForm();
        form[k] = json::parse(value.toStdString());
        QVERIFY_THROWS_EXCEPTION(std::exception, c.setJSON(form));
        for (int i = 0; i < int(std::size(kSteps)); ++i)
            QVERIFY2(kSteps[i].isNew(c) == (i < position), kSteps[i].key);
        // The step for valueList tests size and count together and would report old if one of them
        // had changed; this makes sure the count was not cleared before the throw.
        if (k == "valueList")
            QCOMPARE(c.controlValueListCount, quint8(3));
    }

    void notAnObject()
    {
        GLControl c = oldRecord(false);
        // Neither an array nor null has members by name, so the first read fails and decimalPlaces
        // keeps 9.
        QVERIFY_THROWS_EXCEPTION(std::exception, c.setJSON(json::array({1, 2})));
        QVERIFY_THROWS_EXCEPTION(std::exception, c.setJSON(json()));
        QCOMPARE(c.controlDecimalPlaces, quint8(9));
    }
};

QTEST_GUILESS_MAIN(TestGLControlJson)
#include "tst_glcontrol_json.moc"
