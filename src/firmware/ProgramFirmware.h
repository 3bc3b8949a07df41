#pragma once
// ProgramFirmware: the firmware update of one unit from a software file (".gls"). It reads and
// checks the file, then rides on the device link: while the unit is in the firmware connection
// state (52) every idle tick of it calls Manager, and the link hands the unit's firmware replies
// and its comings and goings to the entry points below. There is one update at a time; its state
// lives in this object, which the program installs as the units' FirmwareHost.
//
// The update never keeps a unit between calls: every unit is the one the caller passes in, and
// the update works from copies of the identity it needs (the unit is closed and found again at
// every change of mode). Everything runs on the GUI thread, inside the polling tick or a button
// handler; nothing is locked, and nothing here runs a nested event loop.

#include "app/AskUser.h"
#include "device/FirmwareHost.h"
#include "firmware/FirmwareServices.h"
#include "firmware/ProgramStep.h"
#include "firmware/SoftwareFileCheck.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class SoftwareLineStream;

struct ProgramFirmwareEnvironment {
    FirmwareRegistry *registry = nullptr;
    std::shared_ptr<AskUser> ask;
    // Makes the software-load window for the update (called by Init when none is open).
    std::function<std::shared_ptr<FirmwareWindow>(class ProgramFirmware &)> makeWindow;
    // The open-file dialog for a software file; the empty text when the user cancels.
    std::function<QString(const QString &title)> chooseSoftwareFile;
    // Opens a web address in the default browser.
    std::function<void(const QUrl &)> openUrl;
    // Runs fn after ms milliseconds, on the GUI thread; empty: a single-shot QTimer.
    std::function<void(int ms, std::function<void()> fn)> defer;
    WrenletProgrammer *programmer = nullptr;
    // The private folder that receives "wrenlet-update.s19"; empty: the program's private
    // temporary folder.
    QString tempFolder;
    // The maker's support page the USB 3.0 caution's "More Information…" opens.
    QUrl supportPage;
};

class ProgramFirmware final : public FirmwareHost {
public:
    explicit ProgramFirmware(ProgramFirmwareEnvironment environment);
    ~ProgramFirmware() override;

    // --- FirmwareHost: what the device link calls ---------------------------------------------
    [[nodiscard]] QString targetSerialNumber() const override { return mTargetSerialNumber; }
    [[nodiscard]] int updateState() const override { return mUpdateState; }
    void Init(Glintar &unit, const QString &file) override;
    void Manager(Glintar &unit) override;
    void KBootReady(Glintar &unit) override;
    void SRecordAckReceived(Glintar &unit, quint8 status) override;
    void GoKernelAckReceived(Glintar &unit) override;
    void GoKBootAckReceived(Glintar &unit) override;
    void ResetAckReceived(Glintar &unit) override;
    void EraseAckReceived(Glintar &unit) override;
    void TargetReacquired(Glintar &unit) override;
    void LostCommunication() override;
    void SetProgressText(const QString &text) override;

    // --- set-up, start and end ----------------------------------------------------------------
    // Starts the state machine; refused (logged) unless an accepted script is loaded.
    void StartUpdate();
    // Ends the update (the window's Cancel / Done button).
    void Cancel();
    void AbortUpdate();
    void NextStep();

    // --- output into the software-load window -------------------------------------------------
    void LogToWindow(const QString &text);
    void SetStatusText(const QString &text);
    void UpdateProgress(int percent);

    // --- the software file ----------------------------------------------------------------------
    // Asks for the file; True when one was chosen (softwareFile holds it).
    [[nodiscard]] bool LoadSoftwareFile();
    // A chosen file read and checked, as a worker thread can do it: its bytes (bounded) and the
    // readers' findings, for the unit of this update.
    struct CheckedFile {
        QString path;
        bool read = false;
        QByteArray bytes;
        SoftwareFile::Check check;
    };
    [[nodiscard]] static CheckedFile readAndCheck(const QString &path, const QString &hwVersion,
                                                  bool hasWrenlet);
    // The window's Choose File in two halves, so that the file is read and checked off the GUI
    // thread: the open-file dialog (the empty text when cancelled; nothing changes), then a
    // worker's readAndCheck of the chosen file, taken as ParseSoftwareFile takes its own, with its
    // log lines and boxes; True when accepted. A refused file leaves the file accepted before in
    // force, with its script and its bytes.
    [[nodiscard]] QString askForSoftwareFile() const;
    [[nodiscard]] bool acceptCheckedFile(CheckedFile file);
    // Reads softwareFile, fills Script and checks the file against the unit; on False the reason
    // has been logged and shown, and Script is empty. The bytes it read are kept: the two
    // readers below read them, never the file again, so that what the check accepted is what
    // the update sends and writes, whatever stands at the file's name by then.
    [[nodiscard]] bool ParseSoftwareFile();
    // Fills HexLines and HexLastIndex from the section "start " + name; True when it was found
    // whole with at least two lines and at most FirmwareSectionReader::kMaxLines, none over the 58
    // characters an S-record message holds.
    [[nodiscard]] bool GetHexSection(const QString &name);
    // True when the file holds a module image newer than deviceVersion and it has been written
    // whole to wrenletImageFile.
    [[nodiscard]] bool CheckWrenletUpdate(const QString &deviceVersion);
    // Reads lines up to and including marker (compared without regard to case); False at the end
    // of the file.
    [[nodiscard]] static bool AdvanceToLine(SoftwareLineStream &stream, const QString &marker);
    // The lines before marker, each followed by CR LF; the empty text when the file ends first.
    [[nodiscard]] static QString ReadUntil(SoftwareLineStream &stream, const QString &marker);
    // The chosen file's name with its extension, without its folder.
    [[nodiscard]] QString softwareFileName() const;

    // The longest S-record line a firmware message holds (type byte, line, zero byte in 60).
    static constexpr int kMaxHexLineLength = SoftwareFile::kMaxHexLineLength;

    // --- properties -----------------------------------------------------------------------------
    int CurrentStep = -1;
    int sRecordIndex = 0;
    qint64 pauseCount = 0;
    qint64 pauseStartTicks = 0;
    qint64 pauseEndTicks = 0;
    bool targetHasWrenlet = false;
    QString targetHWVersion;
    QString targetWrenletSerialNumber;
    QString targetWrenletHWVersion;
    QString softwareFile; // empty until a file is chosen
    QList<ProgramStep> Script;
    QStringList HexLines;
    int HexLastIndex = 0;
    QString wrenletImageFile; // path of "wrenlet-update.s19"; empty until written

    // For the window's Load Software button: an accepted script is loaded.
    [[nodiscard]] bool scriptAccepted() const { return !Script.isEmpty(); }
    [[nodiscard]] FirmwareWindow *window() const { return mWindow.get(); }
    void setUpdateState(int state) { mUpdateState = state; }

private:
    void enterKernel(Glintar &unit);
    void executeStep(Glintar &unit);
    void pauseTick(Glintar &unit);
    void resetPauseTick(Glintar &unit);
    void sendSRecord(Glintar &unit);
    void programModule();
    void dropUnit(Glintar &unit, const QString &logText);
    void defer(int ms, std::function<void()> fn);
    void rejectFormat();
    // Refuses the file for the bound it went past, saying which, in the log and in a box.
    void rejectTooLarge(SoftwareFile::Bound bound);
    // Takes the reading and check of softwareFile: logs and shows a refusal, or keeps its
    // script; the bytes are kept either way.
    [[nodiscard]] bool takeCheckedFile(CheckedFile file);
    [[nodiscard]] bool takeCheck(SoftwareFile::Check found);
    void clearTarget();
    [[nodiscard]] QString imageFolder() const;
    // The bytes of softwareFile as they were read: those of the last check of this file, or read
    // now when no check has read it (nothing when it cannot be read).
    [[nodiscard]] const QByteArray *fileBytes();

    // A software file's name and the bytes read from it.
    struct FileAsRead {
        QString path;
        QByteArray bytes;
    };

    ProgramFirmwareEnvironment mEnv;
    FileAsRead mFileAsRead;
    std::shared_ptr<FirmwareWindow> mWindow;
    int mUpdateState = 0;
    QString mTargetSerialNumber;
};
