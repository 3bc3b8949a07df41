// Description, simulated-unit and settings files are outside input: thousands of mutated
// copies of good files (fixed seed) are read without a crash, a hang or a read outside a table
// (run under the sanitizer build as well).

#include "FilesTestSupport.h"
#include "device/files/SettingsFile.h"
#include "device/files/SimTextForm.h"
#include "support/UnitSetup.h"

#include <QRandomGenerator>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace FilesTest;

namespace {

// Takes the bytes by value, so each call damages a new copy of the good file and the damage does
// not pile up from one round to the next.
QByteArray mutate(QByteArray bytes, QRandomGenerator &rng)
{
    // bounded(8) gives 0 to 7, so there are one to eight edits.
    const int edits = 1 + int(rng.bounded(8));
    // Bytes that mean something to the formats: line ends, separators, brackets, quotes, signs,
    // and a zero byte. They reach parser branches that random bytes would seldom hit.
    static const char interesting[] = {'\n', '\r', ',', '{', '}', '[', ']', '"', '-', '9', '\0', ':'};
    // Removals can empty the array; the loop then ends, because there is no position left to pick.
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const auto at = qsizetype(rng.bounded(quint32(bytes.size())));
        switch (rng.bounded(4)) {
        case 0:
            bytes[at] = char(rng.bounded(256));
            break;
        case 1:
            bytes[at] = interesting[rng.bounded(quint32(sizeof interesting))];
            break;
        case 2:
            // Removes up to 15 bytes; QByteArray stops at its end, so a cut near the end takes
            // what is there.
            bytes.remove(at, qsizetype(rng.bounded(16)));
            break;
        default:
            // A random 64-bit number, negative about half the time and up to 20 characters long,
            // makes counts and control numbers fall far outside their ranges.
            bytes.insert(at, QByteArray::number(qint64(rng.generate64())));
            break;
        }
    }
    return bytes;
}

} // namespace

class TestFileMutations : public QObject {
    Q_OBJECT
private slots:
    void textFormSurvives();
    void descriptionSurvives();
    void settingsSurvive();
};

void TestFileMutations::textFormSurvives()
{
    const QByteArray good = readAll(QStringLiteral(FILES_FIXTURES "/Demo.sim"));
    QVERIFY(!good.isEmpty());
    // The fixed seed repeats the same sequence on each run, so a failing round can be reached
    // again.
    QRandomGenerator rng(1234);
    for (int i = 0; i < 3000; ++i) {
        const SimTextForm::Unit unit = SimTextForm::parse(mutate(good, rng));
        // What parse() promises for any input, and what code indexing by these numbers relies on:
        // a bounded menu list, menu entries that name existing controls, and controls stored under
        // their own number.
        QVERIFY(unit.menus.size() <= 255);
        for (const auto &menu : unit.menus)
            for (const int number : menu.controlNumbers)
                QVERIFY(number >= 0 && number <= 255 && unit.controls.at(std::size_t(number)));
        for (std::size_t number = 0; number < unit.controls.size(); ++number)
            if (const auto &c = unit.controls.at(number)) {
                QCOMPARE(std::size_t(c->number), number);
                QVERIFY(c->valueList.size() <= c->valueListCount);
            }
    }
}

void TestFileMutations::descriptionSurvives()
{
    auto source = Glintar::create(GlintarTest::plainContext(), nullptr);
    source->SetGLControl(0, makeControl(0, QStringLiteral("Gain"), 4, 3));
    source->SetGLControl(9, makeControl(9, QStringLiteral("Mode"), 3, 1));
    source->GLControls()[9]->controlValueList = {QStringLiteral("A"), QStringLiteral("B")};
    // Slot 254 has no control, so the unmutated description already holds a menu entry that leads
    // nowhere.
    makeMenu(source, QStringLiteral("Video"), {0, 254, 9});
    const QByteArray good = QByteArray::fromStdString(source->files().JSON().dump());
    QRandomGenerator rng(99);
    LogCapture quiet; // thousands of expected failure lines
    for (int i = 0; i < 3000; ++i) {
        // With exceptions off, text that is not JSON comes back as a discarded value and the round
        // is skipped; the loader gets those copies that still parse.
        const nlohmann::json d = nlohmann::json::parse(mutate(good, rng).toStdString(), nullptr, false);
        if (d.is_discarded())
            continue;
        auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        // Even rounds load into a simulated unit and odd ones into a real one, as the two take
        // different parts of a description.
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = (i % 2) == 0; });
        (void)unit->files().setJSON(d); // a failure keeps what was stored, checked below
        // At 256 menus the positions 0 to 255 still fit the 8-bit menu number; one more would
        // repeat number 0.
        QVERIFY(unit->GLMenus().size() <= 256);
        for (qsizetype k = 0; k < unit->GLMenus().size(); ++k)
            QCOMPARE(unit->GLMenus()[k]->menuNumber, quint8(k));
        (void)unit->files().JSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
}

void TestFileMutations::settingsSurvive()
{
    // Composed by the program's own writer, with a negative value and a text holding a comma among
    // the lines.
    const QByteArray good =
        SettingsFile::compose({SettingsFile::headerLine(QStringLiteral("3.2.2"), 873),
                               QStringLiteral("Studio"), QStringLiteral("GL-100"), QStringLiteral("1.4"),
                               QStringLiteral("0,-3"), QStringLiteral("5,str:a,b"), QStringLiteral("200,7")});
    QRandomGenerator rng(7);
    for (int i = 0; i < 3000; ++i) {
        const SettingsFile::Contents c = SettingsFile::read(mutate(good, rng));
        for (const QString &line : c.controlLines) {
            const SettingsFile::ControlLine entry = SettingsFile::parseControlLine(line);
            // A skipped line has no number to use; for the other kinds it must be a valid index
            // into the 256 slots.
            if (entry.kind != SettingsFile::ControlLine::Kind::Skip)
                QVERIFY(entry.number >= 0 && entry.number <= 255);
        }
    }
}

QTEST_GUILESS_MAIN(TestFileMutations)
#include "tst_filemutations.moc"
