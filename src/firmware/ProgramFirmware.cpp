// The update's set-up and end, its state machine, the entry points of the device link and the
// output into the software-load window. The software file's reading is in ProgramFirmwareFile.cpp.

#include "firmware/ProgramFirmware.h"

#include "core/VorloCore.h"
#include "device/GLProtocol.h"
#include "device/Glintar.h"

#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

using VorloCore::Log;

namespace {

QString num(qint64 value)
{
    return QString::number(value);
}

QByteArray oneByte(quint8 value)
{
    return QByteArray(1, static_cast<char>(value));
}

// Messages for the module are two bytes, kModule and then the sub-code that says what it should
// do.
QByteArray moduleMessage(quint8 subCode)
{
    return oneByte(GLProtocol::kModule) + oneByte(subCode);
}

// Script commands are compared without regard to case, so "GoKernel" matches "gokernel".
bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The framework's text-to-number conversion: the leading decimal number of the text, 0 when it
// has none ("2.5" is 2.5, "5 sec" is 5, "soon" is 0). A number past a double's range ("1e400")
// is the largest finite one with its sign, for the caller to clamp like any other large number;
// one too small for a double ("1e-400") is 0.
double textValue(const QString &text)
{
    // Anchored at the start, so a number later in the text is not found; "5." and ".5" both count
    // as numbers.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    // The match is a well-formed number, so a failed conversion is one out of range: an overflow
    // gives an infinity, an underflow 0.
    const double value = match.captured(0).trimmed().toDouble(&ok);
    if (std::isinf(value))
        return std::copysign(std::numeric_limits<double>::max(), value);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The tick a pause of seconds from start ends on, cut towards zero. The file's number can be far
// past any tick count ("pause 1e18" is 6e19 ticks): it is held to +-2^62 ticks first, which
// still waits for ever, keeps end - start and now - start in range, and never wraps round.
qint64 pauseEnd(double seconds, qint64 start)
{
    constexpr double bound = 4611686018427387904.0; // 2^62, exact in a double
    // A second is 60 ticks: 2.5 seconds from tick 1000 end at tick 1150.
    const double end = std::trunc(seconds * 60.0 + static_cast<double>(start));
    return static_cast<qint64>(std::clamp(end, -bound, bound));
}

// Whole percent of part in whole, cut towards zero; 0 when whole is 0.
int percentOf(double part, double whole)
{
    // A pause of zero or negative length also ends up here, so the division below has a positive
    // divisor.
    if (whole <= 0.0)
        return 0;
    return static_cast<int>(std::trunc(part / whole * 100.0));
}

} // namespace

ProgramFirmware::ProgramFirmware(ProgramFirmwareEnvironment environment) : mEnv(std::move(environment)) {}

ProgramFirmware::~ProgramFirmware() = default;

// The function runs later, after the present caller has returned. Callers capture the registry
// pointer and not this object, so a waiting call does not depend on the update object; the
// registry must outlive the delay.
void ProgramFirmware::defer(int ms, std::function<void()> fn)
{
    if (mEnv.defer)
        mEnv.defer(ms, std::move(fn));
    else
        QTimer::singleShot(ms, std::move(fn));
}

// --- set-up, start and end --------------------------------------------------------------------

void ProgramFirmware::Init(Glintar &unit, const QString &file)
{
    Q_UNUSED(file);
    // Checked before any question or change, because the steps below use the registry without
    // testing it again.
    if (!mEnv.registry) {
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.Init(): no application to update with."));
        return;
    }
    if (!unit.variant().hasWrenlet) {
        if (unit.identity().kernelFast != QLatin1String("fs"))
            (void)unit.KernelVersionGood(); // logged only: the update goes on whatever it says
        const QString explanation =
            QStringLiteral("If your computer has USB 3.0 (or higher), updating this Glintar (") +
            unit.identity().modelNumber + QStringLiteral(", ") + unit.identity().serialNumber +
            QStringLiteral(") may fail, leaving it inoperable.") + QStringLiteral("\n\n") +
            QStringLiteral("A USB Enhancement Upgrade is available to address this issue. Please contact "
                           "Corvane support for details.");
        // With nobody to ask, the answer is Cancel, so the update does not begin without consent.
        // The question comes before clearTarget, so refusing leaves the target data as it was.
        const AskUser::CautionAnswer answer =
            mEnv.ask
                ? mEnv.ask->askCaution(QStringLiteral("Caution"), explanation, QStringLiteral("Continue"),
                                       QStringLiteral("More Information\u2026"))
                : AskUser::CautionAnswer::Cancel;
        // Asking for more information also ends the set-up; the user has to start the update again
        // afterwards.
        if (answer == AskUser::CautionAnswer::Alternate) {
            if (mEnv.openUrl)
                mEnv.openUrl(mEnv.supportPage);
            return;
        }
        if (answer != AskUser::CautionAnswer::Action)
            return;
    }

    // A new update starts from nothing left over by an earlier one.
    clearTarget();
    // The identity is copied because the unit object is closed and removed when the device changes
    // mode, while programModule still needs the module's serial number and hardware version after
    // that.
    mTargetSerialNumber = unit.identity().serialNumber;
    mEnv.registry->SelectGlintar(unit);
    unit.stateMachine().EnterFirmwareUpdate();
    if (unit.menuContainer())
        unit.menuContainer()->setEnabled(false);
    targetHasWrenlet = unit.variant().hasWrenlet;
    targetHWVersion = unit.identity().hwVersion;
    targetWrenletSerialNumber = unit.identity().wrenletSerialNumber;
    targetWrenletHWVersion = unit.identity().wrenletHWVersion;

    // A window left from an earlier Init is used again; AbortUpdate gives it up, and the next Init
    // then makes a new one.
    if (!mWindow && mEnv.makeWindow)
        mWindow = mEnv.makeWindow(*this);
    if (mWindow) {
        mWindow->SetStatusText(QString());
        mWindow->showUnit(QStringLiteral("Update Software for ") + unit.identity().name,
                          unit.identity().modelNumber, unit.identity().serialNumber,
                          unit.identity().hwVersion, unit.identity().swVersion);
        mWindow->SetStatusText(QString());
    } else {
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.Init(): no software-load window."));
    }
    // In state 0 Manager does nothing, so the update rests here until StartUpdate is called.
    mUpdateState = 0;
    mEnv.registry->hideMainWindow();
    if (mWindow)
        mWindow->open();
}

void ProgramFirmware::StartUpdate()
{
    // Init does not clear the script, so a file accepted earlier still counts here; AbortUpdate
    // does clear it.
    if (Script.isEmpty()) {
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.StartUpdate(): no accepted software file."));
        return;
    }
    Log(VorloCore::kInfo, QStringLiteral("Programming Glintar with SN: ") + mTargetSerialNumber);
    if (mWindow)
        mWindow->updateStarted();
    UpdateProgress(-1);
    SetStatusText(QStringLiteral("Starting"));
    LogToWindow(QStringLiteral("Update started."));
    CurrentStep = 0;
    sRecordIndex = 0;
    // Nothing is sent from here. The next Manager call finds state 1 and decides whether the
    // module is updated before the unit itself.
    mUpdateState = 1;
}

void ProgramFirmware::Cancel()
{
    AbortUpdate();
}

// Forgets the target and the position, but leaves the script, the hex lines and the window, which
// AbortUpdate handles itself. CurrentStep -1 lies outside the script, so executeStep would refuse
// it.
void ProgramFirmware::clearTarget()
{
    mTargetSerialNumber.clear();
    mUpdateState = 0;
    CurrentStep = -1;
    sRecordIndex = 0;
    pauseCount = 0;
    targetHasWrenlet = false;
    targetHWVersion.clear();
    targetWrenletSerialNumber.clear();
    targetWrenletHWVersion.clear();
    wrenletImageFile.clear();
}

void ProgramFirmware::AbortUpdate()
{
    // Everything of this update goes, the state included, so that no bootloader device that
    // appears later is taken for the module under update and given a stale image.
    clearTarget();
    Script.clear();
    HexLines.clear();
    HexLastIndex = 0;
    softwareFile.clear();
    mFileAsRead = {};
    if (mWindow) {
        // The member is emptied before close(), so a call that comes back into this object while
        // the window closes finds no window and cannot close it twice. The local pointer keeps the
        // window alive until close() has returned.
        const std::shared_ptr<FirmwareWindow> closing = std::move(mWindow);
        closing->close();
    }
    if (!mEnv.registry)
        return;
    // An update can be broken off while detection is disabled, for instance in state 13 or 17, so
    // it is switched on again here, before the main window returns.
    mEnv.registry->RebuildList();
    mEnv.registry->GLDetectionEnable();
    mEnv.registry->showMainWindow();
}

// Moves the position only; the caller sets the state that goes with it. The position may pass the
// last step, which executeStep checks for.
void ProgramFirmware::NextStep()
{
    Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.NextStep()"));
    ++CurrentStep;
}

// --- output -----------------------------------------------------------------------------------

void ProgramFirmware::LogToWindow(const QString &text)
{
    // Text for the window goes to the log when there is no window; status and progress are simply
    // dropped.
    if (mWindow)
        mWindow->LogToWindow(text);
    else
        Log(VorloCore::kWarning, QStringLiteral("No software-load window for: ") + text);
}

void ProgramFirmware::SetStatusText(const QString &text)
{
    if (mWindow)
        mWindow->SetStatusText(text);
}

void ProgramFirmware::SetProgressText(const QString &text)
{
    if (mWindow)
        mWindow->SetProgressText(text);
}

void ProgramFirmware::UpdateProgress(int percent)
{
    if (mWindow)
        mWindow->UpdateProgress(percent);
}

// --- the state machine ------------------------------------------------------------------------

void ProgramFirmware::Manager(Glintar &unit)
{
    if (!mEnv.registry)
        return;
    // A mismatch does not stop the update: the given unit becomes the selected one and the work
    // goes on with it.
    if (!mEnv.registry->isSelected(unit)) {
        Log(VorloCore::kError, QStringLiteral("GL Wasn't selected!"));
        mEnv.registry->setSelectedGL(unit);
    }
    // Each call does one piece of work and returns. An update usually runs 1, 2, 3, 5, 7; each
    // script command then leaves 7 for 6, 8, 9 and 10, or 13 and 14, and comes back to 7 until
    // "endscript" sets 0. A module that needs new firmware puts 16, 18, 17 and 19 between 1 and 2.
    switch (mUpdateState) {
    // These states wait for an outside event: 3, 14 and 19 for TargetReacquired, 8 for
    // EraseAckReceived, 10 for SRecordAckReceived and 18 for KBootReady. 0 is idle.
    case 0:
    case 3:
    case 8:
    case 10:
    case 14:
    case 18:
    case 19:
        break;
    case 1:
        // The versions are compared only for a unit that had the module at Init.
        if (targetHasWrenlet && CheckWrenletUpdate(unit.identity().wrenletSWVersion)) {
            LogToWindow(QStringLiteral("USB Enhancement Module Firmware Needs Update."));
            mUpdateState = 16;
        } else {
            mUpdateState = 2;
        }
        break;
    case 2:
        enterKernel(unit);
        break;
    case 16:
        LogToWindow(QStringLiteral("Entering USB Enhancement Bootloader."));
        SetStatusText(QStringLiteral("Updating USB Enhancement Module"));
        UpdateProgress(-1);
        unit.link().SendGLMsg(0, moduleMessage(GLProtocol::kModuleGoBoot));
        // State 18 covers the disconnect that follows, where LostCommunication enables detection,
        // and then the wait for KBootReady, which sets 17.
        mUpdateState = 18;
        break;
    case 17:
        programModule();
        break;
    case 5:
        Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.Manager(): Ready in Kernel."));
        mUpdateState = 7;
        break;
    case 7:
        executeStep(unit);
        break;
    case 6:
        pauseTick(unit);
        break;
    case 9:
        sendSRecord(unit);
        break;
    case 13:
        resetPauseTick(unit);
        break;
    default:
        Log(VorloCore::kCritical,
            QStringLiteral("ProgramFirmware.Manager(): Unknown state! ") + num(mUpdateState));
        break;
    }
}

void ProgramFirmware::enterKernel(Glintar &unit)
{
    // A "gokernel" at the current position is carried out by this method and not by executeStep,
    // so the position moves past it even if the unit is already in its kernel.
    if (CurrentStep >= 0 && CurrentStep < Script.size() && same(Script.at(CurrentStep).command, "gokernel")) {
        Log(VorloCore::kError,
            QStringLiteral("ProgramFirmware.Manager(): Skip ") + Script.at(CurrentStep).command);
        NextStep();
        if (CurrentStep < Script.size() &&
            Script.at(CurrentStep).command.startsWith(QLatin1String("pause"), Qt::CaseInsensitive)) {
            Log(VorloCore::kInfo,
                QStringLiteral("ProgramFirmware.Manager(): Kernel wait pause only needs to be 5 sec."));
            // Replaces the length in the loaded script, whether it was longer or shorter. With
            // "gokernel", "pause 20", "erase", the erase follows after 300 ticks instead of 1200.
            Script[CurrentStep].argument = QStringLiteral("5");
        }
    }
    if (!unit.variant().inKernel) {
        // Set before the call, so that a disconnect reported while it runs meets state 3, in which
        // LostCommunication expects one.
        mUpdateState = 3;
        LogToWindow(QStringLiteral("Sending Glintar to Kernel."));
        unit.GoToKernel();
    } else {
        mUpdateState = 5;
    }
}

void ProgramFirmware::executeStep(Glintar &unit)
{
    if (CurrentStep < 0 || CurrentStep >= Script.size()) {
        // The script always ends with "endscript"; a step past it means the script is gone.
        Log(VorloCore::kCritical,
            QStringLiteral("ProgramFirmware.Manager(): No script step ") + num(CurrentStep));
        mUpdateState = 0;
        return;
    }
    // A copy, so the command and its argument stay valid even if the script is cleared while the
    // step runs.
    const ProgramStep step = Script.at(CurrentStep);
    const QString &command = step.command;
    if (same(command, "gokernel")) {
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.Manager(): Unexpected gokernel."));
    } else if (same(command, "pause")) {
        pauseCount = 0;
        pauseStartTicks = unit.currentTicks();
        // "pause 5" at tick 1000 ends at tick 1300. An argument without a number gives a pause of
        // 0, which ends at the next pauseTick.
        pauseEndTicks = pauseEnd(textValue(step.argument), pauseStartTicks);
        SetStatusText(QStringLiteral("Waiting for ") + step.argument + QStringLiteral(" seconds"));
        LogToWindow(QStringLiteral("Waiting for ") + step.argument + QStringLiteral(" seconds."));
        mUpdateState = 6;
    } else if (same(command, "erase")) {
        Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.Manager(): erase"));
        LogToWindow(QStringLiteral("Erasing Glintar."));
        SetStatusText(QStringLiteral("Erasing"));
        UpdateProgress(-1);
        unit.link().SendGLMsg(0, oneByte(GLProtocol::kErase));
        // The position stays on "erase" until EraseAckReceived moves it on.
        mUpdateState = 8;
    } else if (same(command, "hexdump")) {
        Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.Manager(): hexdump"));
        // Each "hexdump" starts with the first line of its section, whatever an earlier download
        // left in the index.
        sRecordIndex = 0;
        if (!GetHexSection(QStringLiteral("hex"))) {
            // Nothing would be sent, or the progress would divide by zero: the script ends here.
            Log(VorloCore::kError, QStringLiteral("Hex file is FAIL"));
            LogToWindow(QStringLiteral("Software file incorrectly formatted."));
            SetStatusText(QStringLiteral("Failed"));
            UpdateProgress(0);
            mUpdateState = 0;
            return;
        }
        Log(VorloCore::kInfo, QStringLiteral("Hex file is OK"));
        LogToWindow(QStringLiteral("Code download started."));
        SetStatusText(QStringLiteral("Downloading"));
        // From here states 9 and 10 alternate, one line sent and one acknowledgement awaited,
        // until the unit reports the end of the data.
        mUpdateState = 9;
    } else if (same(command, "reset")) {
        Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.Manager(): reset"));
        LogToWindow(QStringLiteral("Glintar reset."));
        LogToWindow(QStringLiteral("Glintar starting up."));
        SetStatusText(QStringLiteral("Glintar Starting Up"));
        UpdateProgress(-1);
        // Detection stays off while the unit restarts. resetPauseTick enables it after the wait,
        // or LostCommunication does so earlier if the connection goes first.
        mEnv.registry->GLDetectionDisable();
        pauseCount = 0;
        pauseStartTicks = unit.currentTicks();
        // 120 ticks are two seconds at the 60 ticks a second that pauseEnd uses.
        pauseEndTicks = pauseStartTicks + 120;
        // Set before the reset message goes out, so that a connection lost at once is handled as a
        // reset and not as an unexpected loss.
        mUpdateState = 13;
        if (unit.variant().hasWrenlet) {
            Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.Manager(): Wrenlet Reset"));
            unit.link().SendGLMsg(0, moduleMessage(GLProtocol::kModuleReset));
        } else {
            unit.link().SendGLMsg(0, oneByte(GLProtocol::kReset));
        }
    } else if (same(command, "endscript")) {
        Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.Manager(): endscript"));
        LogToWindow(QStringLiteral("Done."));
        SetStatusText(QStringLiteral("Done"));
        UpdateProgress(0);
        if (mWindow)
            mWindow->scriptEnded();
        mUpdateState = 0;
    } else {
        const QString quoted = QLatin1Char('"') + command + QStringLiteral("\".");
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.Manager(): Unknown command ") + quoted);
        LogToWindow(QStringLiteral("Error, unknown command ") + quoted);
        // An unknown command ends the run instead of being passed over, so no later command is
        // carried out.
        mUpdateState = 0;
    }
}

void ProgramFirmware::pauseTick(Glintar &unit)
{
    // The count grows by the communication period on each call. It serves the progress display and
    // the log; the end of the pause depends on the ticks alone.
    pauseCount += unit.stateMachine().connection().commPeriod;
    const qint64 now = unit.currentTicks();
    // Thins out the window updates: with a period of 1 or 3 every tenth call shows progress, with
    // 4 every fifth. In a pause from tick 1000 to 1300, tick 1150 shows 50 percent.
    if (pauseCount % 10 == 0)
        UpdateProgress(percentOf(static_cast<double>(now - pauseStartTicks),
                                 static_cast<double>(pauseEndTicks - pauseStartTicks)));
    // Not a test for equality, because the tick count can jump past the end between two calls.
    if (now >= pauseEndTicks) {
        Log(VorloCore::kInfo, QStringLiteral("Resuming, after pausing for: ") + num(now - pauseStartTicks) +
                                  QStringLiteral(" ticks (") + num(pauseCount) + QLatin1Char(')'));
        NextStep();
        mUpdateState = 7;
        UpdateProgress(-1);
    }
}

void ProgramFirmware::resetPauseTick(Glintar &unit)
{
    pauseCount += unit.stateMachine().connection().commPeriod;
    const qint64 now = unit.currentTicks();
    // Until the wait is over the old unit object stays in place, even though the device behind it
    // is restarting.
    if (now < pauseEndTicks)
        return;
    Log(VorloCore::kInfo, QStringLiteral("Resuming, after pausing for reset: ") + num(now - pauseStartTicks) +
                              QStringLiteral(" ticks (") + num(pauseCount) + QLatin1Char(')'));
    unit.Close(false); // LostCommunication runs from here while the state is still 13
    // The old object leaves the list before detection is enabled, so the device can be found again
    // as a new one. The unit is not used after this call.
    mEnv.registry->RemoveGlintar(unit);
    mEnv.registry->GLDetectionEnable();
    // Set after Close, which relies on state 13. The "reset" step is not finished yet:
    // TargetReacquired moves the position on when the device is back.
    mUpdateState = 14;
}

void ProgramFirmware::sendSRecord(Glintar &unit)
{
    // Protects the list access below; without a line to send, the download stops in state 0.
    if (sRecordIndex < 0 || sRecordIndex >= HexLines.size()) {
        Log(VorloCore::kError,
            QStringLiteral("ProgramFirmware.Manager(): No S-record line ") + num(sRecordIndex));
        mUpdateState = 0;
        return;
    }
    const QByteArray line = HexLines.at(sRecordIndex).toLatin1();
    // The 60-byte message buffer: type byte, the line, the zero byte (lines are at most 58).
    QByteArray message(60, '\0');
    message[0] = static_cast<char>(GLProtocol::kSRecord);
    const qsizetype n = std::min<qsizetype>(line.size(), kMaxHexLineLength);
    for (qsizetype i = 0; i < n; ++i)
        message[1 + i] = line.at(i);
    // The length counts the type byte and the zero byte: a line of 44 characters gives 46, and the
    // longest, 58, fills all 60.
    unit.link().SendGLMsg(static_cast<int>(n + 2), message);
    // One line is under way at a time. The index moves on in SRecordAckReceived, not here, so it
    // still names the line just sent when the answer arrives.
    mUpdateState = 10;
}

void ProgramFirmware::programModule()
{
    // Uses the identity that Init stored, not the unit now in the bootloader. The call returns
    // once the whole programming sequence has ended, and without a programmer the result is false.
    const bool programmed =
        mEnv.programmer &&
        mEnv.programmer->ProgramWrenlet(wrenletImageFile, targetWrenletSerialNumber, targetWrenletHWVersion);
    if (!mEnv.programmer)
        Log(VorloCore::kError,
            QStringLiteral("ProgramFirmware.Manager(): no bootloader tool to program the module."));
    if (!programmed) {
        // The module kept its old image or is left half-written: this is no success, and the
        // unit is not sent on into its kernel. Cancel brings every device back.
        LogToWindow(QStringLiteral("USB Enhancement Module Update Failed."));
        SetStatusText(QStringLiteral("Failed"));
        UpdateProgress(0);
        mUpdateState = 0;
        return;
    }
    LogToWindow(QStringLiteral("USB Enhancement Module Update Complete."));
    UpdateProgress(0);
    // The list is emptied with detection off, so that nothing is added meanwhile. State 19 then
    // waits for the restarted unit, which can be found once detection returns a second later.
    mEnv.registry->GLDetectionDisable();
    mEnv.registry->DestroyGLList();
    mUpdateState = 19;
    // Not null here, because Manager returns early without a registry.
    FirmwareRegistry *registry = mEnv.registry;
    defer(1000, [registry] { registry->GLDetectionEnable(); });
}

// --- entry points -----------------------------------------------------------------------------

void ProgramFirmware::SRecordAckReceived(Glintar &unit, quint8 status)
{
    Q_UNUSED(unit);
    // 0 asks for the next line, 1 to 4 name an error in the line, and 255 ends the download;
    // another value is malformed and stops the update.
    switch (status) {
    case 0:
        // The index still names the line just acknowledged, so at HexLastIndex there is no next
        // one.
        if (sRecordIndex >= HexLastIndex) {
            // The unit should answer the end record with 255; a 0 there would leave nothing to send.
            Log(VorloCore::kWarning, QStringLiteral("S Record Ack 0 on the last line, taken as end of data"));
            SRecordAckReceived(unit, 255);
            return;
        }
        // The window is updated on every tenth line: index 120 with a last index of 480 shows 25
        // percent and "120 of 480 complete".
        if (sRecordIndex % 10 == 0) {
            UpdateProgress(percentOf(sRecordIndex, HexLastIndex));
            SetProgressText(num(sRecordIndex) + QStringLiteral(" of ") + num(HexLastIndex) +
                            QStringLiteral(" complete"));
        }
        ++sRecordIndex;
        // The next Manager call sends the line the index now names.
        mUpdateState = 9;
        break;
    case 1:
    case 2:
    case 3:
    case 4: {
        static const char *const texts[] = {
            "S Record Bad Ack Format Error", "S Record Bad Ack Checksum Error",
            "S Record Bad Ack Target Adr Error", "S Record Bad Ack Target Write Error"};
        // The order of the texts must follow the status codes: status 1 takes the first entry and
        // 4 the last.
        Log(VorloCore::kError, QLatin1String(texts[status - 1]));
        SetProgressText(QString());
        break;
    }
    case 255:
        Log(VorloCore::kInfo, QStringLiteral("Glintar Ack'd EOF"));
        LogToWindow(QStringLiteral("Code Download Complete."));
        SetProgressText(QString());
        sRecordIndex = 0;
        // Leaves the "hexdump" step; state 7 then lets Manager run the command after it.
        NextStep();
        mUpdateState = 7;
        break;
    default:
        Log(VorloCore::kError, QStringLiteral("Malformed S Record Ack Received"));
        SetProgressText(QString());
        mUpdateState = 0;
        break;
    }
}

void ProgramFirmware::EraseAckReceived(Glintar &unit)
{
    Q_UNUSED(unit);
    Log(VorloCore::kInfo,
        QStringLiteral("ProgramFirmware.EraseAckReceived(): Glintar is now erased or erasing."));
    // Ends the "erase" step that executeStep left waiting in state 8.
    NextStep();
    mUpdateState = 7;
}

// Lets go of a device that is about to change mode and come back as a new one. Detection is off
// while the old object is closed and removed, and a second later it is enabled to find the device
// again. The update state is left alone, because LostCommunication, TargetReacquired and
// KBootReady read from it what is being waited for.
void ProgramFirmware::dropUnit(Glintar &unit, const QString &logText)
{
    Log(VorloCore::kInfo, logText);
    if (!mEnv.registry)
        return;
    mEnv.registry->GLDetectionDisable();
    unit.Close(false); // the unit is the target: LostCommunication runs from inside Close
    mEnv.registry->RemoveGlintar(unit);
    FirmwareRegistry *registry = mEnv.registry;
    defer(1000, [registry] { registry->GLDetectionEnable(); });
}

void ProgramFirmware::GoKernelAckReceived(Glintar &unit)
{
    dropUnit(unit, QStringLiteral("Go Kernel Ack received."));
}

void ProgramFirmware::GoKBootAckReceived(Glintar &unit)
{
    dropUnit(unit, QStringLiteral("Go KBoot Ack received."));
}

void ProgramFirmware::ResetAckReceived(Glintar &unit)
{
    Q_UNUSED(unit);
    // Logged and nothing more: the reset wait runs by ticks, so a missing acknowledgement does not
    // hold the update up.
    Log(VorloCore::kInfo, QStringLiteral("Reset Ack Received"));
}

void ProgramFirmware::TargetReacquired(Glintar &unit)
{
    Q_UNUSED(unit);
    switch (mUpdateState) {
    case 14:
        Log(VorloCore::kInfo,
            QStringLiteral("ProgramFirmware.TargetReacquired(): Target reaquired while in ResetWait."));
        // The "reset" step ends here, once the device has really come back.
        NextStep();
        mUpdateState = 7;
        break;
    case 3:
    case 4:
        Log(VorloCore::kInfo,
            QStringLiteral("ProgramFirmware.TargetReacquired(): Target reaquired while waiting for kernel."));
        // No NextStep here, because enterKernel has already moved past "gokernel".
        mUpdateState = 5;
        break;
    case 19:
        Log(VorloCore::kInfo,
            QStringLiteral("ProgramFirmware.TargetReacquired(): Target reacquired while waiting "
                           "for boot after KBoot Update."));
        // Goes on to the kernel and not back to state 1, so the module is not checked a second
        // time in the same update.
        mUpdateState = 2;
        break;
    default:
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.TargetReacquired():Unhandled Reacquisition."));
        break;
    }
}

void ProgramFirmware::LostCommunication()
{
    Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.LostCommunication()"));
    switch (mUpdateState) {
    // The connection is expected to drop in these states, and dropUnit or resetPauseTick takes
    // care of detection.
    case 3:
    case 14:
        break;
    case 13:
        Log(VorloCore::kError,
            QStringLiteral("ProgramFirmware.LostCommunication(): Lost comms during ResetPause, "
                           "turn GL Detection on."));
        // The "reset" step disabled detection, and the restarted device could not be found without
        // it.
        if (mEnv.registry)
            mEnv.registry->GLDetectionEnable();
        break;
    case 18:
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.LostCommunication(): Lost comms during "
                                              "WrenletUpdateKBootWait, turn GL Detection on."));
        if (mEnv.registry)
            mEnv.registry->GLDetectionEnable();
        break;
    default:
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.LostCommunication(): Bad!?"));
        break;
    }
}

void ProgramFirmware::KBootReady(Glintar &unit)
{
    Q_UNUSED(unit);
    // A bootloader device is accepted only after this update has sent its module there. In another
    // state, such as 0 after an abort, it must not be programmed with this update's image.
    if (mUpdateState != 18) {
        Log(VorloCore::kError, QStringLiteral("ProgramFirmware.TargetReacquired():Unhandled Reacquisition."));
        return;
    }
    Log(VorloCore::kInfo, QStringLiteral("ProgramFirmware.KBootReady(): GL Ready in KBoot."));
    mUpdateState = 17;
    // Keeps detection off while programModule works on the device. After a success programModule
    // enables it again a second later; after a failure AbortUpdate does.
    if (mEnv.registry)
        mEnv.registry->GLDetectionDisable();
}
