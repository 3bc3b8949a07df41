#pragma once
// The update engine: checks the maker's update feed at launch (from the second launch on) and
// on demand, hands a good answer to the feed reader, which may open the update window, and
// keeps the failed transfer's trace in "Updater.log". It owns the shared multi-transfer and the
// 20 ms timer that advances it, which the window's installer download uses too.
// Everything runs on the GUI thread.

#include "app/AppSeams.h"
#include "update/HTTPSocket.h"
#include "update/UpdaterEnvironment.h"

#include <QByteArray>
#include <QString>
#include <memory>

class CurlMulti;
class CurlTransfer;
class OfferWindow;
class QTimer;

namespace UpdaterEngine {

class Engine final : public UpdaterSeam {
public:
    explicit Engine(Environment environment);
    // Closes the update window and drops every transfer still running.
    ~Engine() override;
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Texts the engine shows (localizable; the defaults are the program's texts).
    [[nodiscard]] static QString kNoInternetConnection();
    [[nodiscard]] static QString kYouhavethecurrentversion();
    [[nodiscard]] static QString kFailedToFindUpdate();
    [[nodiscard]] static QString kLanguage();

    // Once per run, with the feed address and the application name (empty: the executable's).
    // From the second launch on, and unless "automaticallyChecksForUpdates" is "false", checks
    // at once; then notes "SecondLaunchFlag".
    void Init(const QString &feedURL, const QString &appName) override;
    // "Check for Updates…": a user-initiated check.
    void CheckNow() override;
    void CheckForUpdates(bool userInitiated);
    // The feed host resolves (asked on this thread).
    [[nodiscard]] bool HasInternetConnection();
    void StartFeedRequest();
    void FeedRequestFinished(CurlTransfer &transfer, int result);
    // The feed reader: the offer window for the first newer item, or the user-initiated report.
    void ParseAppcast(const QByteArray &text);

    // The options every transfer of the updater gets.
    void ConfigureCURL(CurlTransfer &transfer) const;
    // Hands the transfer to the shared multi-transfer (made, with its timer, on first use).
    void PerformAsync(std::shared_ptr<CurlTransfer> transfer);
    void PollTimerAction();
    // Stores the system's proxy in the socket.
    void ReadSystemProxy(HTTPSocket &socket) const;
    void SetLastUpdateVersion(const QString &version);
    // Replaces "Updater.log" with the trace (owner read/write only); a failed write is logged.
    void WriteTransferLog(const QByteArray &debugData) const;

    [[nodiscard]] QString GetRegistryValue(const QString &name) const;
    void SetRegistryValue(const QString &name, const QString &value);
    [[nodiscard]] bool GetSecondLaunchFlag() const;
    void SetSecondLaunchFlag(bool b);
    [[nodiscard]] bool GetAutomaticallyChecksForUpdates() const;

    // The single update window: the open one, or a new hidden one (deleted when it closes);
    // nullptr, with a log line, when the environment makes no windows.
    [[nodiscard]] OfferWindow *updateWindow();
    // The open update window, or nullptr.
    [[nodiscard]] OfferWindow *openUpdateWindow() const { return mWindow; }
    // The update window tells the engine it is going (from its destructor).
    void windowGone(const OfferWindow &window);

    [[nodiscard]] const Environment &environment() const { return mEnv; }
    [[nodiscard]] QString transferLogPath() const;

    QString FeedURL;
    QString RegistryKey;
    QString FeedHost;
    QString AppName;
    bool UserInitiated = false;
    std::shared_ptr<CurlTransfer> FeedTransfer;
    std::unique_ptr<CurlMulti> TransferMulti;
    std::unique_ptr<QTimer> TransferPollTimer;
    bool FoundCurrentVersion = false;
    bool FoundNewVersion = false;
    bool FoundOldVersion = false;

private:
    Environment mEnv;
    OfferWindow *mWindow = nullptr;
};

} // namespace UpdaterEngine
