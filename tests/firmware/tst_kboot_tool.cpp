// The bootloader tool run for real through QProcess against a stand-in script: the command lines
// of the module programming and of the manual programmer, an awkward path kept as one argument,
// the failure rule, the time-out, a missing tool, and the first failed step ending the sequence.

#include "firmware/KBootTool.h"
#include "firmware/window/kbootWindow.h"
#include "support/FirmwareDoubles.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The value after -u in each expected command line; args() puts it in front, so the comparisons
// cover the whole argument list and not just the command.
const QString kDevice = QStringLiteral("0x15a2,0x0073");

// The members' order matters. The log must exist before capture, which is built from it, and kboot
// comes last so that it is destroyed first, while the counters its callbacks write to and the
// folder with the tool are still there. The callbacks hold this fixture's address, so a fixture
// has to stay where it was built.
struct Fixture {
    QTemporaryDir dir;
    QString tool;
    QString logPath;
    QList<int> pauses;
    int kbootDevices = 1;
    int rebuilds = 0;
    std::shared_ptr<FirmwareTest::AnsweringAsk> ask = std::make_shared<FirmwareTest::AnsweringAsk>();
    QStringList log;
    GlintarTest::LogCapture capture{log};
    std::unique_ptr<KBootTool> kboot;

    // A toolName other than "blhost" gives a path with no file behind it, since the script is
    // copied under its fixed name whatever is asked for. With windows false, makeWindow stays
    // unset.
    explicit Fixture(int timeoutMs = 60000, const QString &toolName = QStringLiteral("blhost"),
                     bool windows = true)
    {
        // The resources folder's name has a blank in it, as the real one does.
        const QString folder = dir.filePath(QStringLiteral("Glintar Control Resources"));
        // QFile::copy does not create folders, so the folder has to be there first.
        QDir().mkpath(folder);
        tool = QDir(folder).filePath(toolName);
        QFile::copy(QStringLiteral(GLINTAR_TEST_BLHOST), QDir(folder).filePath(QStringLiteral("blhost")));
        // QProcess can only start the copy if it has the execute permission, whatever permissions
        // the source file came with.
        QFile::setPermissions(QDir(folder).filePath(QStringLiteral("blhost")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        logPath = dir.filePath(QStringLiteral("blhost.log"));
        // The environment belongs to the whole test process and is inherited by the tool, so each
        // fixture sets these variables anew and no plan is left over from an earlier test. For the
        // same reason plan() must be called after the fixture is built; an earlier call would be
        // overwritten here.
        qputenv("BLHOST_LOG", logPath.toUtf8());
        qputenv("BLHOST_PLAN", "");
        qunsetenv("BLHOST_RESET_FILE");
        KBootToolEnvironment env;
        env.toolPath = tool;
        env.timeoutMs = timeoutMs;
        // The pauses are noted instead of slept, which keeps the tests quick and lets them check
        // the lengths and their order.
        env.pause = [this](int ms) { pauses << ms; };
        env.ask = ask;
        // Read at each call, so a test can change the number of devices between two starts.
        env.kbootDeviceCount = [this] { return kbootDevices; };
        env.rebuildList = [this] { ++rebuilds; };
        env.quitting = [] { return false; };
        if (windows)
            env.makeWindow = &kbootWindow::make;
        kboot = std::make_unique<KBootTool>(std::move(env));
    }
    // The manual programmer window the tool made last, or none.
    [[nodiscard]] kbootWindow *window() const { return dynamic_cast<kbootWindow *>(kboot->kbootWin()); }
    // A plan line names a command, then the exit code, the seconds to hang and the text to print:
    // "flash-erase-all-unsecure 0 60 late" makes the erase hang for 60 seconds. Commands that are
    // not named succeed.
    static void plan(const QByteArray &lines) { qputenv("BLHOST_PLAN", lines); }
    // The argument lists the tool was run with, one per run.
    [[nodiscard]] QList<QStringList> runs() const
    {
        QList<QStringList> result;
        QFile f(logPath);
        // The tool writes the log itself, so no file means that it never ran, and the empty list
        // says just that.
        if (!f.open(QIODevice::ReadOnly))
            return result;
        // Each line is one run as a JSON array, so a blank or a quote inside an argument cannot be
        // taken for a boundary between two arguments. The newline at the end leaves an empty last
        // piece, which is skipped.
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList args;
            for (const QJsonValue &v : QJsonDocument::fromJson(line).array())
                args << v.toString();
            result << args;
        }
        return result;
    }
    [[nodiscard]] QStringList errors() const
    {
        QStringList found;
        for (const QString &l : log)
            if (l.startsWith(QLatin1String("_ERR: ")))
                found << l.mid(6);
        return found;
    }
};

QStringList args(std::initializer_list<QString> rest)
{
    QStringList list{QStringLiteral("-u"), kDevice};
    for (const QString &a : rest)
        list << a;
    return list;
}

// The five runs of a full programming, in order. Both hex strings must already end with the 00
// byte: "61626300" becomes "{{61626300}}". The two addresses lie 0x10 apart, which leaves 16 bytes
// for the serial number.
QList<QStringList> programmingRuns(const QString &image, const QString &serialHex, const QString &hwHex)
{
    return {args({QStringLiteral("flash-erase-all-unsecure")}), args({QStringLiteral("flash-image"), image}),
            args({QStringLiteral("write-memory"), QStringLiteral("0x0001FF00"),
                  QStringLiteral("{{") + serialHex + QStringLiteral("}}")}),
            args({QStringLiteral("write-memory"), QStringLiteral("0x0001FF10"),
                  QStringLiteral("{{") + hwHex + QStringLiteral("}}")}),
            args({QStringLiteral("reset")})};
}

} // namespace

// QTest runs each private slot as a test and takes a slot ending in _data as the rows for the one
// it is named after. Each test that runs the tool builds its own Fixture.
class TestKBootTool : public QObject {
    Q_OBJECT

private slots:
    void identityArgument();
    void programWrenletRunsTheFiveSteps();
    void awkwardPathIsOneArgument();
    void failedStepEndsTheSequence_data();
    void failedStepEndsTheSequence();
    void timeOutKillsTheTool();
    void missingToolFails();
    void longSerialRefusedBeforeErasing();
    void manualProgrammer();
    void manualProgrammerFailure();
    void startNeedsExactlyOneDevice();
    void startWithoutWindowSaysSo();
};

void TestKBootTool::identityArgument()
{
    // The text goes out as the hex of its UTF-8 bytes with a 0 byte behind: a, b, c are 61, 62,
    // 63. Empty text still gives the 0 byte, and one accented letter takes two bytes, C3 and A9.
    QCOMPARE(KBootTool::identityArgument(QStringLiteral("abc")), QStringLiteral("{{61626300}}"));
    QCOMPARE(KBootTool::identityArgument(QString()), QStringLiteral("{{00}}"));
    QCOMPARE(KBootTool::identityArgument(QStringLiteral("\u00e9")), QStringLiteral("{{C3A900}}"));
}

void TestKBootTool::programWrenletRunsTheFiveSteps()
{
    Fixture fx;
    QVERIFY(fx.kboot->ProgramWrenlet(QStringLiteral("/tmp/x/wrenlet-update.s19"), QStringLiteral("abc"),
                                     QStringLiteral("1")));
    QCOMPARE(fx.runs(), programmingRuns(QStringLiteral("/tmp/x/wrenlet-update.s19"),
                                        QStringLiteral("61626300"), QStringLiteral("3100")));
    // Six pauses for five runs, 3350 ms in all if they were really slept.
    QCOMPARE(fx.pauses, (QList<int>{100, 500, 500, 250, 1000, 1000}));
    QVERIFY(fx.errors().isEmpty());
}

void TestKBootTool::awkwardPathIsOneArgument()
{
    Fixture fx;
    // Would a shell read the path, either the part after the semicolon or the one in $( ) would
    // create this file. Its absence shows that none did.
    const QString canary = fx.dir.filePath(QStringLiteral("canary"));
    const QString image = fx.dir.filePath(QStringLiteral("my image \"v2\"; touch ") + canary +
                                          QStringLiteral(" $(touch ") + canary + QStringLiteral(").s19"));
    QVERIFY(fx.kboot->ProgramWrenlet(image, QStringLiteral("S1"), QStringLiteral("2")));
    // The second run is the image step. value() gives an empty list if there were fewer runs, so
    // the comparison fails instead of the test crashing.
    QCOMPARE(fx.runs().value(1), args({QStringLiteral("flash-image"), image}));
    QVERIFY(!QFile::exists(canary));
}

void TestKBootTool::failedStepEndsTheSequence_data()
{
    QTest::addColumn<QByteArray>("plan");
    // The number of runs counts the failed step too, as it was started.
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("error");
    // With an exit code other than 0 the message gives the code and leaves out the printed text.
    QTest::newRow("erase exits 3") << QByteArray("flash-erase-all-unsecure 3 0 ignored") << 1
                                   << "flash-erase-all-unsecure failed: Error code: 3";
    // An exit code of 0 is not enough: "error code:" in the output fails the step as well. The
    // message then quotes the output, with its newline written as a backslash and an n.
    QTest::newRow("image output says error")
        << QByteArray("flash-image 0 0 ERROR CODE: 10004") << 2 << "flash-image failed: ERROR CODE: 10004\\n";
    // The plan fits both write-memory steps, but the serial number comes first and ends the
    // sequence at the third run. The search for the error text ignores case.
    QTest::newRow("serial in mixed case")
        << QByteArray("write-memory 0 0 eRRor cODe: 1") << 3
        << "write-memory serialNumber @ 0x0001FF00 failed: eRRor cODe: 1\\n";
    // All five steps run here, yet the result is still a failure.
    QTest::newRow("reset exits 1") << QByteArray("reset 1 0 x") << 5 << "reset failed: Error code: 1";
}

void TestKBootTool::failedStepEndsTheSequence()
{
    QFETCH(QByteArray, plan);
    QFETCH(int, runs);
    QFETCH(QString, error);
    Fixture fx;
    Fixture::plan(plan);
    QVERIFY(!fx.kboot->ProgramWrenlet(QStringLiteral("/i.s19"), QStringLiteral("S"), QStringLiteral("H")));
    QCOMPARE(fx.runs().size(), runs);
    QCOMPARE(fx.errors(), QStringList{error});
}

void TestKBootTool::timeOutKillsTheTool()
{
    // A real process is timed: the stand-in runs a few programs of its own before it logs its
    // run and starts to hang, so the time-out leaves it room for that on a loaded machine, and
    // the hang is far longer than both.
    Fixture fx(3000);
    Fixture::plan("flash-erase-all-unsecure 0 60 late");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!fx.kboot->ProgramWrenlet(QStringLiteral("/i.s19"), QStringLiteral("S"), QStringLiteral("H")));
    // The limit lies between the 3 second time-out and the 60 second hang, so waiting for the tool
    // to end by itself would not pass.
    QVERIFY2(timer.elapsed() < 30000, "the tool was not killed at its time-out");
    QCOMPARE(fx.errors(),
             QStringList{QStringLiteral("flash-erase-all-unsecure failed: Error code: -1 (time-out)")});
    QCOMPARE(fx.runs().size(), 1);
}

void TestKBootTool::missingToolFails()
{
    Fixture fx(60000, QStringLiteral("no-such-tool"));
    QVERIFY(!fx.kboot->ProgramWrenlet(QStringLiteral("/i.s19"), QStringLiteral("S"), QStringLiteral("H")));
    QCOMPARE(fx.errors(), QStringList{QStringLiteral(
                              "flash-erase-all-unsecure failed: Error code: -2 (tool not started)")});
}

void TestKBootTool::longSerialRefusedBeforeErasing()
{
    Fixture fx;
    // Sixteen characters and the 0 byte make 17 bytes, one too many: the last would land on
    // 0x0001FF10, where the hardware version goes.
    QVERIFY(!fx.kboot->ProgramWrenlet(QStringLiteral("/i.s19"), QStringLiteral("0123456789abcdef"),
                                      QStringLiteral("1")));
    // No run at all, so the refusal comes before the erase and the module keeps what it holds.
    QVERIFY(fx.runs().isEmpty());
    QCOMPARE(fx.errors().size(), 1);
    // Fifteen bytes fit with the 0 byte in the 16 before the hardware version.
    QVERIFY(fx.kboot->ProgramWrenlet(QStringLiteral("/i.s19"), QStringLiteral("0123456789abcde"),
                                     QStringLiteral("1")));
}

void TestKBootTool::manualProgrammer()
{
    Fixture fx;
    fx.kboot->Start(nullptr);
    kbootWindow *window = fx.window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("Manual"));
    QVERIFY(!window->DoneButton->isVisible());
    QTest::keyRelease(window, Qt::Key_Return); // no Done button yet: stays open
    QVERIFY(window->isVisible());

    const QString image = fx.dir.filePath(QStringLiteral("image one.s19"));
    // Typing alone hands the value to the tool, before any button is pressed.
    QTest::keyClicks(window->SerialNumberField, QStringLiteral("abc"));
    QCOMPARE(fx.kboot->serialNumber, QStringLiteral("abc"));
    window->HWVersionField->setText(QStringLiteral("2"));
    window->FilePathField->setText(image);
    QTest::mouseClick(window->ProgramBtn, Qt::LeftButton);

    QCOMPARE(fx.runs(), programmingRuns(image, QStringLiteral("61626300"), QStringLiteral("3200")));
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("Programming Complete"));
    QVERIFY(window->DoneButton->isVisible());
    QCOMPARE(window->DoneButton->text(), QStringLiteral("Done"));
    const QString console = window->ConsoleText->toPlainText();
    QVERIFY(console.startsWith(
        QStringLiteral("> ") + fx.tool +
        QStringLiteral(" -u 0x15a2,0x0073 flash-erase-all-unsecure\nResponse status = 0")));
    // The quotes around the path with a blank are only for display; the logged runs above show the
    // argument without them.
    QVERIFY(console.contains(QStringLiteral(" -u 0x15a2,0x0073 flash-image \"") + image +
                             QStringLiteral("\"\n")));

    // The single commands, and the console's clearing.
    QTest::mouseClick(window->ClearBtn, Qt::LeftButton);
    QVERIFY(window->ConsoleText->toPlainText().isEmpty());
    QTest::mouseClick(window->CheckKBOOT, Qt::LeftButton);
    QTest::mouseClick(window->ProgramBtn1, Qt::LeftButton);
    // The first five runs belong to the full programming above.
    QCOMPARE(fx.runs().mid(5),
             (QList<QStringList>{args({QStringLiteral("get-property"), QStringLiteral("1")}),
                                 args({QStringLiteral("reset")})}));

    // Return closes the window once Done shows; Done also rebuilds the list; the close box
    // only hides.
    QTest::keyRelease(window, Qt::Key_Return);
    QVERIFY(!window->isVisible());
    QCOMPARE(fx.rebuilds, 0);
    // A closed window is only hidden, so the same one can be shown again for the next way of
    // closing it.
    window->show();
    QTest::mouseClick(window->DoneButton, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(fx.rebuilds, 1);
    window->show();
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(fx.rebuilds, 1);

    // A second start makes a fresh window with empty fields; the earlier values still hold.
    fx.kboot->Start(nullptr);
    QVERIFY(fx.window() != window);
    QVERIFY(fx.window()->SerialNumberField->text().isEmpty());
    // The values live in the tool and not in the window, so they outlast it.
    QCOMPARE(fx.kboot->serialNumber, QStringLiteral("abc"));
}

void TestKBootTool::manualProgrammerFailure()
{
    Fixture fx;
    Fixture::plan("write-memory 4 0 x");
    fx.kboot->Start(nullptr);
    kbootWindow *window = fx.window();
    QTest::mouseClick(window->ProgramBtn, Qt::LeftButton);
    QCOMPARE(fx.runs().size(), 3); // erase, image, serial number: nothing after the failed step
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("Failed to Serialize"));
    QCOMPARE(window->DoneButton->text(), QStringLiteral("Failed!"));
    QVERIFY(window->DoneButton->isVisible());
    QVERIFY(
        window->ConsoleText->toPlainText().endsWith(QStringLiteral("Error code: 4\nFailed to Serialize")));
}

void TestKBootTool::startNeedsExactlyOneDevice()
{
    Fixture fx;
    fx.kbootDevices = 0;
    fx.kboot->Start(nullptr);
    fx.kbootDevices = 2;
    fx.kboot->Start(nullptr);
    QCOMPARE(
        fx.ask->messages,
        (QStringList{u"Error: No KBOOT device connected."_s,
                     u"Error: Cannot program KBOOT device, more than one KBOOT device is connected."_s}));
    // Both starts were refused, yet the window has been made; it just was not shown.
    QVERIFY(fx.window());
    QVERIFY(!fx.window()->isVisible());
    // The hidden window still shows later runs.
    fx.kboot->CheckKBOOT();
    QVERIFY(fx.window()->ConsoleText->toPlainText().contains(QStringLiteral("get-property 1")));
}

void TestKBootTool::startWithoutWindowSaysSo()
{
    // The one device of the fixture passes the device check, so the missing window is what stops
    // the start. That goes to the log, and the user is not asked anything.
    Fixture fx(60000, QStringLiteral("blhost"), false);
    fx.kboot->Start(nullptr);
    QVERIFY(!fx.kboot->kbootWin());
    QCOMPARE(fx.errors(), QStringList{u"KBootTool.Start(): no manual programmer window in this build"_s});
    QVERIFY(fx.ask->messages.isEmpty());
}

QTEST_MAIN(TestKBootTool)
#include "tst_kboot_tool.moc"
