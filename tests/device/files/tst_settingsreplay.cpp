// A settings file saved from an emulated unit and loaded back after the unit's values changed:
// the replay states send every line of the file, in file order, and the unit ends with the
// saved values.

#include "FilesTestSupport.h"
#include "device/files/SettingsFile.h"
#include "support/StateFixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace FilesTest;
using namespace StateTest;

class TestSettingsReplay : public QObject {
    Q_OBJECT
private slots:
    void restoresEveryValueInFileOrder();
    void unitThatStopsAnsweringEndsTheReplay();
    void onlyTimeOutsInARowEndIt_data();
    void onlyTimeOutsInARowEndIt();
};

namespace {

// A unit past its download, with a settings file of its values saved beside it.
struct SavedUnit {
    QTemporaryDir dir;
    StateFixture f;
    ScriptedDialogs dialogs{f.services()};
    std::shared_ptr<GlintarTest::UnitEmulator> emu;
    std::shared_ptr<Glintar> unit;
    SettingsFile::Contents saved;

    bool ready()
    {
        f.host.cache = dir.path();
        unit = f.plugIn(GlintarTest::sampleUnit(), &emu);
        if (!unit || StateFixture::stepUntilState(*unit, CommState::Refresh) < 0)
            return false;
        dialogs.savePath = dir.filePath(QStringLiteral("unit.glm"));
        unit->files().SettingsSave();
        // Longer than the unit's own: control 0 set again and again.
        QByteArray bytes = readAll(dialogs.savePath);
        for (int i = 0; i < 20; ++i)
            bytes += "0," + QByteArray::number(i) + "\r\n";
        if (!writeAll(dialogs.savePath, bytes))
            return false;
        saved = SettingsFile::read(bytes);
        dialogs.openPath = dialogs.savePath;
        return !saved.controlLines.isEmpty();
    }
    [[nodiscard]] const QStringList &notices() const { return f.panel.last->notices; }
};

} // namespace

void TestSettingsReplay::restoresEveryValueInFileOrder()
{
    QTemporaryDir dir;
    StateFixture f;
    f.host.cache = dir.path();
    ScriptedDialogs dialogs{f.services()};
    std::shared_ptr<GlintarTest::UnitEmulator> emu;
    auto unit = f.plugIn(GlintarTest::sampleUnit(), &emu);
    QVERIFY(unit);
    QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);

    dialogs.savePath = dir.filePath(QStringLiteral("unit.glm"));
    unit->files().SettingsSave();
    const SettingsFile::Contents saved = SettingsFile::read(readAll(dialogs.savePath));
    QVERIFY(!saved.controlLines.isEmpty());

    // The unit's values change behind the program's back.
    std::map<int, int> savedValues;
    std::map<int, QByteArray> savedTexts;
    for (auto &c : emu->description().controls) {
        savedValues[c.number] = c.value;
        savedTexts[c.number] = c.text;
        c.value = c.value == c.minimum ? c.maximum : c.minimum;
        if (!c.text.isEmpty())
            c.text = "changed";
    }

    dialogs.openPath = dialogs.savePath;
    unit->files().SettingsLoad();
    QCOMPARE(unit->stateMachine().commControlState(), CommState::SendQueuedChange);
    emu->clearLogs();
    QVERIFY(StateFixture::stepUntil(*unit, [&] {
                return unit->link().userSetControlQueue().isEmpty() &&
                       unit->stateMachine().commControlState() == CommState::Refresh;
            }) > 0);

    // One set message per line, in the order of the file.
    QStringList sent;
    for (const QString &w : wire(*emu))
        if (w.startsWith(QLatin1String("1a")) || w.startsWith(QLatin1String("1d")))
            sent << w.left(4);
    QStringList expected;
    for (const QString &line : saved.controlLines) {
        const auto entry = SettingsFile::parseControlLine(line);
        expected << QStringLiteral("%1%2")
                        .arg(entry.kind == SettingsFile::ControlLine::Kind::Text ? QStringLiteral("1d")
                                                                                 : QStringLiteral("1a"))
                        .arg(entry.number, 2, 16, QLatin1Char('0'));
    }
    QCOMPARE(sent, expected);
    for (const auto &c : emu->description().controls) {
        if (!savedTexts[c.number].isEmpty())
            QCOMPARE(c.text, savedTexts[c.number]);
        else
            QCOMPARE(c.value, savedValues[c.number]);
    }
    QVERIFY(f.logged(QStringLiteral("DBUG: Changed Value for Control: 0")));
    // The panel showed how far the replay came, and nothing once it was done.
    QVERIFY(f.panel.last->notices.size() > 1);
    QVERIFY(f.panel.last->notices.first().startsWith(QLatin1String("Loading settings: 0 of ")));
    QCOMPARE(f.panel.last->notices.last(), QString());
}

// A unit that stops answering in the middle of a replay ends it after a few changes left
// unanswered, not one time-out per change: the changes left are dropped, the pages come back,
// and the panel and the log say so. Until then the panel shows how far the replay has come.
void TestSettingsReplay::unitThatStopsAnsweringEndsTheReplay()
{
    SavedUnit u;
    QVERIFY(u.ready());
    qsizetype total = 0;
    for (auto at = u.saved.controlLines.begin(); at != u.saved.controlLines.end(); ++at)
        ++total;
    QVERIFY(total > 2 * SettingsReplay::kSilentInARow);
    u.unit->files().SettingsLoad();
    QCOMPARE(u.notices().last(), QStringLiteral("Loading settings: 0 of %1 changes sent").arg(total));
    // The first two changes are answered, then nothing more.
    u.emu->clearLogs();
    QVERIFY(StateFixture::stepUntil(*u.unit, [&] { return wire(*u.emu).size() == 2; }) > 0);
    u.emu->injectFault(GlintarTest::Fault::NoAnswer, std::nullopt, GlintarTest::always);
    QVERIFY(StateFixture::stepUntil(*u.unit, [&] {
                return u.unit->stateMachine().commControlState() == CommState::Refresh;
            }) > 0);

    const QString why =
        QStringLiteral("Unit 1 stopped answering: the settings load ended after %1 of %2 changes.")
            .arg(2 + SettingsReplay::kSilentInARow)
            .arg(total);
    QCOMPARE(u.unit->files().replay().state(), SettingsReplay::State::Stopped);
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
    QCOMPARE(u.notices().last(), why);
    QVERIFY(u.notices().contains(QStringLiteral("Loading settings: 2 of %1 changes sent").arg(total)));
    QVERIFY(u.f.logged(QStringLiteral("_ERR: ") + why));
    for (const GLMenuPtr &menu : u.unit->GLMenus())
        QVERIFY(!menu->dirty);
    // What went out: the two answered and the run of unanswered ones, then polling.
    QStringList sets;
    for (const QString &w : wire(*u.emu))
        if (w.startsWith(QLatin1String("1a")) || w.startsWith(QLatin1String("1d")))
            sets << w;
    QCOMPARE(sets.size(), 2 + SettingsReplay::kSilentInARow);
}

void TestSettingsReplay::onlyTimeOutsInARowEndIt_data()
{
    QTest::addColumn<QString>("ends"); // per change gone out: "a" answered, "t" timed out
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("sent");
    QTest::newRow("all answered") << "aaaaaaaaa" << int(SettingsReplay::State::Ended) << 10;
    QTest::newRow("time-outs between answers") << "attattatta" << int(SettingsReplay::State::Ended) << 10;
    QTest::newRow("three in a row") << "aattt" << int(SettingsReplay::State::Stopped) << 5;
    QTest::newRow("three at the start") << "ttt" << int(SettingsReplay::State::Stopped) << 3;
    QTest::newRow("still going") << "aatt" << int(SettingsReplay::State::Running) << 4;
}

// The replay of ten changes, told of each change's end before the next goes out.
void TestSettingsReplay::onlyTimeOutsInARowEndIt()
{
    QFETCH(QString, ends);
    QFETCH(int, state);
    QFETCH(int, sent);
    SettingsReplay replay;
    qint64 timeOuts = 7;
    replay.start(10, timeOuts);
    QCOMPARE(replay.next(10, timeOuts), SettingsReplay::State::Running);
    for (qsizetype i = 0; i < ends.size() && replay.state() == SettingsReplay::State::Running; ++i) {
        if (ends.at(i) == QLatin1Char('t'))
            ++timeOuts;
        replay.next(10 - (i + 1), timeOuts);
    }
    QCOMPARE(int(replay.state()), state);
    QCOMPARE(replay.sent(), qsizetype(sent));
}

QTEST_GUILESS_MAIN(TestSettingsReplay)
#include "tst_settingsreplay.moc"
