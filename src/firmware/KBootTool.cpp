/*
 * Programs a device by running blhost once per operation and reading the text each run gives back.
 * Small builders pair the argument list of an operation with the echo shown for it, and RunBlhost
 * turns a failed start, a time-out or a non-zero exit into a text that failed() recognises.
 * ProgramWrenlet and Program take the same five operations in the same order and stop at the first
 * failure, the first reporting to the log and the second to the window. Start has to make that
 * window before Program can show anything. Runs and pauses block the calling thread.
 */
#include "firmware/KBootTool.h"

#include "core/VorloCore.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QThread>

using VorloCore::Log;

namespace {

const QString kDevice = QStringLiteral("0x15a2,0x0073");

// Puts the device selection in front of the given words, so {"reset"} becomes -u, 0x15a2,0x0073,
// reset.
QStringList command(std::initializer_list<QString> rest)
{
    QStringList args{QStringLiteral("-u"), kDevice};
    for (const QString &arg : rest)
        args << arg;
    return args;
}

// Joins without quoting, so it suits commands whose arguments hold no spaces; image() builds its
// own echo for that reason.
QString echoOf(const QStringList &args)
{
    return args.join(QLatin1Char(' '));
}

// args is what runs and echo is what the console shows; a change to one needs the same change in
// the other.
struct Step {
    QStringList args;
    QString echo;
};

Step erase()
{
    const QStringList args = command({QStringLiteral("flash-erase-all-unsecure")});
    return {args, echoOf(args)};
}

Step image(const QString &path)
{
    // The image path is one argument whatever it holds; the echo shows it in double quotes.
    return {command({QStringLiteral("flash-image"), path}),
            QStringLiteral("-u ") + kDevice + QStringLiteral(" flash-image \"") + path + QLatin1Char('"')};
}

// The text is sent as hexadecimal bytes: "A1" goes out as {{413100}}, two characters and the
// closing 0 byte.
Step writeMemory(const char *address, const QString &text)
{
    const QStringList args =
        command({QStringLiteral("write-memory"), QLatin1String(address), KBootTool::identityArgument(text)});
    return {args, echoOf(args)};
}

Step reset()
{
    const QStringList args = command({QStringLiteral("reset")});
    return {args, echoOf(args)};
}

// Counts UTF-8 bytes, not characters: eight two-byte letters make 16 and are refused. With its 0
// byte, a longer text would run into the hardware version at 0x0001FF10.
bool serialTooLong(const QString &serial)
{
    return serial.toUtf8().size() > KBootTool::kMaxSerialBytes;
}

} // namespace

KBootTool::KBootTool(KBootToolEnvironment environment) : mEnv(std::move(environment))
{
    // Filled in here so that RunBlhost can use the runner without testing for an empty one.
    if (!mEnv.runner)
        mEnv.runner = std::make_shared<QProcessToolRunner>();
}

KBootTool::~KBootTool()
{
    // The window goes first: a download it still waits on is aborted while the network is there.
    mKbootWin.reset();
}

// Made on first use. mNet is declared after mKbootWin and would be destroyed before it, which is
// why the destructor resets the window by hand.
QNetworkAccessManager &KBootTool::network()
{
    if (!mNet)
        mNet = std::make_unique<QNetworkAccessManager>();
    return *mNet;
}

QString KBootTool::toolPath() const
{
    if (!mEnv.toolPath.isEmpty())
        return mEnv.toolPath;
    return QDir(VorloCore::GetResourcesFolder()).filePath(QStringLiteral("blhost"));
}

void KBootTool::pause(int ms)
{
    if (mEnv.pause)
        mEnv.pause(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

QString KBootTool::identityArgument(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Added before the conversion so that the terminator is written too; an empty text gives
    // {{00}}.
    bytes.append('\0');
    return QStringLiteral("{{") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("}}");
}

bool KBootTool::failed(const QString &result)
{
    // The case must be ignored because RunBlhost writes "Error code:" with a small c. An empty
    // result counts as success.
    return result.contains(QLatin1String("Error Code:"), Qt::CaseInsensitive);
}

QString KBootTool::RunBlhost(const QStringList &arguments, const QString &echo)
{
    const QString tool = QDir::toNativeSeparators(toolPath());
    if (mKbootWin)
        mKbootWin->Log2Console(QStringLiteral("> ") + tool + QLatin1Char(' ') + echo + QLatin1Char('\n'));
    const ToolRun run = mEnv.runner->run(tool, arguments, mEnv.timeoutMs);
    QString result;
    switch (run.outcome) {
    case ToolRun::Outcome::NotStarted:
        result = QStringLiteral("Error code: -2 (tool not started)");
        break;
    case ToolRun::Outcome::TimedOut:
        result = QStringLiteral("Error code: -1 (time-out)");
        break;
    case ToolRun::Outcome::Finished:
        // A non-zero exit replaces the tool's output with its number; after exit 0 the output
        // itself is returned, and failed() can still find an error in it.
        result = run.exitCode != 0 ? QStringLiteral("Error code: ") + QString::number(run.exitCode)
                                   : QString::fromUtf8(run.output);
        break;
    }
    if (mKbootWin)
        mKbootWin->Log2Console(result);
    return result;
}

bool KBootTool::ProgramWrenlet(const QString &imagePath, const QString &serial, const QString &hw)
{
    if (serialTooLong(serial)) {
        Log(VorloCore::kError,
            QStringLiteral("write-memory serialNumber @ 0x0001FF00 failed: serial number over 15 "
                           "bytes, nothing erased"));
        return false;
    }
    // pauseMs is waited before its own step, and failure is the start of the log line if that step
    // fails.
    struct Planned {
        int pauseMs;
        Step step;
        const char *failure;
    };
    // The erase has to precede the writes, and the reset comes last because the other steps need
    // the bootloader running.
    const Planned plan[] = {
        {100, erase(), "flash-erase-all-unsecure failed: "},
        {500, image(imagePath), "flash-image failed: "},
        {500, writeMemory("0x0001FF00", serial), "write-memory serialNumber @ 0x0001FF00 failed: "},
        {250, writeMemory("0x0001FF10", hw), "write-memory hwVersion @ 0x0001FF10 failed: "},
        {1000, reset(), "reset failed: "},
    };
    for (const Planned &p : plan) {
        pause(p.pauseMs);
        const QString result = RunBlhost(p.step.args, p.step.echo);
        if (failed(result)) {
            Log(VorloCore::kError, QLatin1String(p.failure) + result);
            return false;
        }
    }
    // Gives the device time after its reset; the pauses of a full run add up to 3350 ms, besides
    // the tool's own time.
    pause(1000);
    return true;
}

bool KBootTool::CheckSingleDevice()
{
    // Without the counting function the count is 0, so the check refuses.
    const int count = mEnv.kbootDeviceCount ? mEnv.kbootDeviceCount() : 0;
    if (count == 1)
        return true;
    const QString text =
        count == 0
            ? QStringLiteral("Error: No KBOOT device connected.")
            : QStringLiteral("Error: Cannot program KBOOT device, more than one KBOOT device is connected.");
    if (mEnv.ask)
        mEnv.ask->showMessage(AskUser::Icon::Stop, text);
    else
        Log(VorloCore::kError, text);
    return false;
}

void KBootTool::Start(const std::shared_ptr<Glintar> &unit)
{
    Q_UNUSED(unit); // every run addresses the bootloader device by its USB ids
    // release() comes first because retire() deletes the window itself later; a pointer still
    // owning it would delete it a second time.
    if (mKbootWin)
        mKbootWin.release()->retire();
    if (mEnv.makeWindow)
        mKbootWin = mEnv.makeWindow(*this);
    if (!mKbootWin) {
        Log(VorloCore::kError,
            QStringLiteral("KBootTool.Start(): no manual programmer window in this build"));
        return;
    }
    // When the check fails, the new window stays owned but is not shown, until the next Start or
    // the destructor removes it.
    if (CheckSingleDevice()) {
        mKbootWin->setStatus(QStringLiteral("Manual"));
        mKbootWin->showModal();
    }
}

void KBootTool::fail(const QString &status, const QString &console)
{
    // Program runs from the window's button, so the window is there to sound and show the failure.
    if (!mKbootWin)
        return;
    mKbootWin->beep();
    mKbootWin->setStatus(status);
    mKbootWin->Log2Console(console);
    mKbootWin->showDone(QStringLiteral("Failed!"));
}

void KBootTool::Program()
{
    const auto status = [this](const QString &text) {
        if (mKbootWin)
            mKbootWin->setStatus(text);
    };
    // Copied once so that a run keeps one set of values even if the public fields change during a
    // pause.
    const QString path = filePath;
    const QString serial = serialNumber;
    const QString hw = hwVersion;
    if (serialTooLong(serial)) {
        // Refused before anything is erased: the area at 0x0001FF00 holds 15 bytes and its 0.
        fail(QStringLiteral("Failed to Serialize"),
             QStringLiteral("Serial number over 15 bytes, nothing erased."));
        return;
    }
    status(QStringLiteral("Erasing"));
    pause(100);
    Step step = erase();
    if (failed(RunBlhost(step.args, step.echo))) {
        fail(QStringLiteral("Failed to Erase!"), QStringLiteral("Failed to Erase!"));
        return;
    }
    status(QStringLiteral("Erased"));
    pause(250);
    status(QStringLiteral("Writing Image"));
    pause(250);
    step = image(path);
    if (failed(RunBlhost(step.args, step.echo))) {
        fail(QStringLiteral("Failed to Write Image"), QStringLiteral("\nFailed to Write Image!"));
        return;
    }
    pause(250);
    status(QStringLiteral("Serializing"));
    pause(250);
    step = writeMemory("0x0001FF00", serial);
    if (failed(RunBlhost(step.args, step.echo))) {
        fail(QStringLiteral("Failed to Serialize"), QStringLiteral("\nFailed to Serialize"));
        return;
    }
    pause(250);
    step = writeMemory("0x0001FF10", hw);
    if (failed(RunBlhost(step.args, step.echo))) {
        fail(QStringLiteral("Failed to Serialize"), QStringLiteral("\nFailed to Serialize"));
        return;
    }
    pause(1000);
    step = reset();
    if (failed(RunBlhost(step.args, step.echo))) {
        fail(QStringLiteral("Failed to Reset"), QStringLiteral("\nFailed to reset!"));
        return;
    }
    pause(1000);
    if (mKbootWin) {
        mKbootWin->clearFocusAll();
        mKbootWin->setStatus(QStringLiteral("Programming Complete"));
        mKbootWin->showDone(QStringLiteral("Done"));
    }
}

void KBootTool::CheckKBOOT()
{
    // The result can be dropped because RunBlhost has already shown it in the console.
    const QStringList args = command({QStringLiteral("get-property"), QStringLiteral("1")});
    (void)RunBlhost(args, echoOf(args));
}

void KBootTool::Reset()
{
    const Step step = reset();
    (void)RunBlhost(step.args, step.echo);
}
