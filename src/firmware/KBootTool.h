#pragma once
// KBootTool: programs a device in the chip's USB bootloader (vendor 0x15a2, product 0x0073,
// "Kinetis Bootloader") by running the vendor's command-line tool `blhost` once per step, and
// judges each run by the text it returns. Two sequences: ProgramWrenlet for the module during a
// firmware update (logs, returns a result) and Program for the manual programmer window (shows
// its progress there). Both: erase, image, serial number at 0x0001FF00, hardware version at
// 0x0001FF10, reset; the first failed step ends the sequence.
//
// Runs and pauses hold the caller until they end (no event loop runs meanwhile). Everything on
// the GUI thread. The tool draws nothing: the window it shows is made by the windows' library
// (KBootToolEnvironment::makeWindow) and written through KBootConsole.

#include "app/AskUser.h"
#include "firmware/FirmwareServices.h"
#include "firmware/KBootConsole.h"
#include "firmware/ToolRunner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class KBootTool;
class QNetworkAccessManager;

struct KBootToolEnvironment {
    std::shared_ptr<ToolRunner> runner; // empty: a QProcess runner
    QString toolPath;                   // empty: "blhost" in the resources folder
    int timeoutMs = 60000;
    std::function<void(int ms)> pause; // empty: the thread sleeps
    std::shared_ptr<AskUser> ask;
    // How many connected devices are in bootloader mode (App.connectedGlintars with kboot set).
    std::function<int()> kbootDeviceCount;
    // App.RebuildList, for the window's Done button.
    std::function<void()> rebuildList;
    // The open-file dialog for an image (".s19"); the empty text when the user cancels.
    std::function<QString()> chooseImageFile;
    // The private folder that receives "temp-file.s19"; empty: the program's private folder.
    QString tempFolder;
    // Whether the application is quitting (the window then really closes).
    std::function<bool()> quitting;
    // Makes the manual programmer window for Start; empty: Start logs that there is none.
    std::function<std::unique_ptr<KBootConsole>(KBootTool &)> makeWindow;
};

class KBootTool final : public WrenletProgrammer {
public:
    explicit KBootTool(KBootToolEnvironment environment);
    ~KBootTool() override;

    // Runs the tool once with the arguments; echo is the same command line as one text, for the
    // console only. Returns the tool's output, or "Error code: " and its exit status when that is
    // not 0 ("-1 (time-out)" when killed at the time-out, "-2 (tool not started)").
    QString RunBlhost(const QStringList &arguments, const QString &echo);
    // The shared failure test: the text holds "Error Code:" in any case.
    [[nodiscard]] static bool failed(const QString &result);
    [[nodiscard]] bool ProgramWrenlet(const QString &imagePath, const QString &serialNumber,
                                      const QString &hwVersion) override;
    [[nodiscard]] bool CheckSingleDevice();
    // The manual programmer window for a unit in bootloader mode: a fresh window each time, shown
    // when exactly one such device is connected.
    void Start(const std::shared_ptr<Glintar> &unit);
    void Program();
    // The two single commands of the window.
    void CheckKBOOT();
    void Reset();

    // "{{" + the text's UTF-8 bytes and a 0 byte as upper-case hexadecimal + "}}".
    [[nodiscard]] static QString identityArgument(const QString &text);
    // The longest serial number the 16-byte area at 0x0001FF00 holds with its 0 byte.
    static constexpr int kMaxSerialBytes = 15;

    [[nodiscard]] QString toolPath() const;
    // The window Start made last (hidden or shown), or none; owned by the tool.
    [[nodiscard]] KBootConsole *kbootWin() const { return mKbootWin.get(); }
    [[nodiscard]] const KBootToolEnvironment &environment() const { return mEnv; }
    QNetworkAccessManager &network();

    QString filePath;
    QString fileURL;
    QString serialNumber;
    QString hwVersion;

private:
    void pause(int ms);
    void fail(const QString &status, const QString &console);

    KBootToolEnvironment mEnv;
    std::unique_ptr<KBootConsole> mKbootWin;
    std::unique_ptr<QNetworkAccessManager> mNet;
};
