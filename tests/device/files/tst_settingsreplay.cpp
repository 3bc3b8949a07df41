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
};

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
}

QTEST_GUILESS_MAIN(TestSettingsReplay)
#include "tst_settingsreplay.moc"
