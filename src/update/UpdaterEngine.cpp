/*
 * Runs an update check from request to answer. Init or CheckNow leads to CheckForUpdates, which
 * resolves the feed's host and queues a transfer; the poll timer then drives that transfer until
 * its Finished callback brings the answer to FeedRequestFinished, and a good body goes on to
 * ParseAppcast, which opens the offer window or shows a message. Init has to come first, since it
 * sets the feed address, the host to look up and the registry key that every stored value is filed
 * under. Because the answer arrives in a later timer tick, UserInitiated carries the kind of check
 * across to it.
 */
#include "update/UpdaterEngine.h"

#include "core/UserBaseFolders.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "update/AppcastFeed.h"
#include "update/CurlMulti.h"
#include "update/CurlTransfer.h"
#include "update/MessageSink.h"
#include "update/OfferWindow.h"
#include "update/Resolver.h"
#include "update/SystemProxy.h"
#include "update/UpdaterRules.h"
#include "update/UserRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <utility>

namespace UpdaterEngine {

namespace {
constexpr int kPollPeriodMs = 20;
// A feed behind three redirects is still fetched; a fourth redirect ends the transfer with an
// error result.
constexpr long kMaxRedirects = 3;
// Bounds the connecting alone, not the time the whole transfer may take.
constexpr long kConnectTimeoutSeconds = 10;
// A feed is a few kilobytes; a body past this is not a feed and is not kept whole.
constexpr qint64 kMaxFeedBytes = 8 * 1024 * 1024;

void show(const Environment &env, const QString &text)
{
    if (env.messages)
        env.messages->showMessage(text);
    else
        VorloCore::Log(VorloCore::kError, QStringLiteral("Updater: no message sink for: ") + text);
}
} // namespace

QString Engine::kNoInternetConnection()
{
    return QCoreApplication::translate("UpdaterEngine", "No Internet connection available.");
}

QString Engine::kYouhavethecurrentversion()
{
    return QCoreApplication::translate("UpdaterEngine", "You have the current version of %.");
}

QString Engine::kFailedToFindUpdate()
{
    return QCoreApplication::translate(
        "UpdaterEngine", "An error occurred in retrieving update information. Please try again later.");
}

QString Engine::kLanguage()
{
    return QCoreApplication::translate("UpdaterEngine", "?");
}

Engine::Engine(Environment environment) : mEnv(std::move(environment)) {}

// The window goes first, while the multi-transfer its download uses still exists. mWindow is
// already null when the window's destructor calls windowGone, so that call changes nothing. The
// members follow in reverse order of declaration, the timer before the multi-transfer it polls.
Engine::~Engine()
{
    // The window's destructor cancels its download; the multi-transfer then drops it unraised.
    delete std::exchange(mWindow, nullptr);
    if (TransferPollTimer)
        TransferPollTimer->stop();
}

void Engine::Init(const QString &feedURL, const QString &appName)
{
    FeedURL = feedURL;
    // Set before the flags below are read, as GetRegistryValue looks under this key.
    RegistryKey = RegistryKeyName(feedURL);
    FeedHost = HostOfURL(feedURL);
    AppName = appName;
    if (AppName.isEmpty())
        AppName = AppNameFromExecutable(mEnv.executableName);
    // The flag is read before it is set: on a first launch it reads empty, so no check is made,
    // and the "true" stored afterwards lets the next launch check.
    if (GetSecondLaunchFlag() && GetAutomaticallyChecksForUpdates())
        CheckForUpdates(false);
    SetSecondLaunchFlag(true);
}

void Engine::CheckNow()
{
    CheckForUpdates(true);
}

void Engine::CheckForUpdates(bool userInitiated)
{
    // Kept for ParseAppcast, which stays silent about a missing update unless the user asked.
    UserInitiated = userInitiated;
    if (userInitiated)
        SetLastUpdateVersion(QString());
    if (!HasInternetConnection()) {
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("Update check: the feed host does not resolve."));
        if (userInitiated)
            show(mEnv, kNoInternetConnection());
        return;
    }
    StartFeedRequest();
}

// Without a resolver the answer is no, so the check ends before any request is made.
bool Engine::HasInternetConnection()
{
    if (!mEnv.resolver) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Update check: no resolver."));
        return false;
    }
    // FeedHost keeps a written port and user info; the lookup is for the name alone.
    return !mEnv.resolver->resolve(LookupName(FeedHost)).isEmpty();
}

void Engine::StartFeedRequest()
{
    auto t = std::make_shared<CurlTransfer>();
    t->OptionURL = FeedURL;
    t->CollectOutputData = true;
    t->CollectDebugData = true;
    t->CollectHeaderData = true;
    // 8 * 1024 * 1024 is 8,388,608 bytes; a longer body ends with kResultCut, which
    // FeedRequestFinished handles on its own.
    t->maxOutputBytes = kMaxFeedBytes;
    // Captures the engine alone and gets the transfer as an argument: a shared pointer to the
    // transfer held in its own callback would keep it alive for good.
    t->Finished = [this](CurlTransfer &transfer, int result) { FeedRequestFinished(transfer, result); };
    HTTPSocket socket;
    ReadSystemProxy(socket);
    // An empty address means no proxy was found, and the transfer's proxy options stay untouched.
    if (!socket.HTTPProxyAddress.isEmpty()) {
        t->OptionProxy = socket.proxyOption();
        t->proxyUserName = socket.proxyUserName;
        t->proxyPassword = socket.proxyPassword;
    }
    ConfigureCURL(*t);
    PerformAsync(t);
    FeedTransfer = t;
}

void Engine::FeedRequestFinished(CurlTransfer &transfer, int result)
{
    // The transfer stays alive through this call: the multi-transfer holds it until we return.
    FeedTransfer.reset();
    const long code = transfer.GetInfoResponseCode();
    // Both tests are needed: a server's 404 page can arrive whole with result 0, and its body is
    // no feed.
    if (result == 0 && code == 200) {
        ParseAppcast(transfer.OutputData);
        return;
    }
    if (result == CurlTransfer::kResultCut && code == 200) {
        // No feed is that long: the part kept is not read, and the user hears what a feed that
        // cannot be read tells.
        VorloCore::Log(VorloCore::kInfo,
                       QStringLiteral("Update check failed: the feed is longer than %1 bytes.")
                           .arg(transfer.maxOutputBytes));
        show(mEnv, kFailedToFindUpdate());
        return;
    }
    VorloCore::Log(VorloCore::kInfo,
                   QStringLiteral("Update check failed: result %1, response %2.").arg(result).arg(code));
    WriteTransferLog(transfer.DebugData);
}

void Engine::ParseAppcast(const QByteArray &text)
{
    // Cleared first, so that a feed that cannot be parsed leaves no finding of an earlier check
    // behind.
    FoundCurrentVersion = FoundNewVersion = FoundOldVersion = false;
    const AppcastResult result = ReadAppcast(text, mEnv.shortVersion, kLanguage());
    if (!result.parsed) {
        show(mEnv, kFailedToFindUpdate());
        return;
    }
    FoundCurrentVersion = result.FoundCurrentVersion;
    FoundOldVersion = result.FoundOldVersion;
    FoundNewVersion = result.FoundNewVersion;
    // A newer version outranks the other findings, and is offered in automatic checks too.
    if (FoundNewVersion) {
        const AppcastOffer &offer = result.offer;
        SetLastUpdateVersion(offer.version);
        if (OfferWindow *window = updateWindow())
            window->Init(offer.version, offer.releaseNotes, offer.installerURL, offer.installerLength,
                         offer.installerMD5, AppName);
        return;
    }
    if (!UserInitiated)
        return;
    // An older version in the feed counts as being up to date. With the AppName "Demo" the text
    // reads "You have the current version of Demo."
    if (FoundCurrentVersion || FoundOldVersion)
        show(mEnv, ReplaceFirst(kYouhavethecurrentversion(), QStringLiteral("%"), AppName));
    else
        show(mEnv, kFailedToFindUpdate());
}

void Engine::ConfigureCURL(CurlTransfer &transfer) const
{
    // libcurl hands out its trace only when verbose, and that trace is what WriteTransferLog saves
    // after a failure.
    transfer.OptionVerbose = true;
    transfer.OptionFollowLocation = true;
    transfer.OptionFreshConnect = true;
    transfer.OptionMaxRedirs = kMaxRedirects;
    transfer.OptionConnectionTimeout = kConnectTimeoutSeconds;
    transfer.caFile = mEnv.caFile;
}

// The timer repeats every 20 ms, about 50 times a second, and once started runs until the engine
// is destroyed. It is also the context of its own connection, so the callback cannot outlive it.
void Engine::PerformAsync(std::shared_ptr<CurlTransfer> transfer)
{
    if (!TransferMulti) {
        TransferMulti = std::make_unique<CurlMulti>();
        TransferPollTimer = std::make_unique<QTimer>();
        TransferPollTimer->setInterval(kPollPeriodMs);
        TransferPollTimer->setSingleShot(false);
        QObject::connect(TransferPollTimer.get(), &QTimer::timeout, TransferPollTimer.get(),
                         [this] { PollTimerAction(); });
        TransferPollTimer->start();
    }
    TransferMulti->AddCURL(std::move(transfer));
}

void Engine::PollTimerAction()
{
    if (TransferMulti)
        TransferMulti->Perform();
}

void Engine::ReadSystemProxy(HTTPSocket &socket) const
{
    if (!mEnv.proxy)
        return;
    const SystemProxySetting setting = mEnv.proxy->query();
    ReadWindowsProxy(socket, setting.UsingProxy, setting.Proxy);
    // Credentials are taken over only along with a proxy address.
    if (!socket.HTTPProxyAddress.isEmpty()) {
        socket.proxyUserName = setting.userName;
        socket.proxyPassword = setting.password;
    }
}

void Engine::SetLastUpdateVersion(const QString &version)
{
    SetRegistryValue(QStringLiteral("LastUpdateVersion"), version);
}

QString Engine::transferLogPath() const
{
    const QString folder =
        mEnv.preferencesFolder.isEmpty() ? UserBaseFolders::configHome() : mEnv.preferencesFolder;
    // No folder is no log: a bare name would land in the working folder.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Updater.log"));
}

void Engine::WriteTransferLog(const QByteArray &debugData) const
{
    const QString path = transferLogPath();
    if (path.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Updater.log not written: no preferences folder."));
        return;
    }
    // The folder may not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const WholeFile::Result written =
        WholeFile::write(path, TransferLogText(debugData), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!written)
        VorloCore::Log(VorloCore::kError, QStringLiteral("Updater.log not written: ") + written.error);
}

QString Engine::GetRegistryValue(const QString &name) const
{
    if (!mEnv.registry) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Updater: no registry; ") + name + QStringLiteral(" reads empty."));
        return {};
    }
    return mEnv.registry->value(RegistryKey, name);
}

void Engine::SetRegistryValue(const QString &name, const QString &value)
{
    if (!mEnv.registry) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Updater: no registry; ") + name + QStringLiteral(" not written."));
        return;
    }
    mEnv.registry->setValue(RegistryKey, name, value);
}

// Only "true", in any case, counts as set; a missing value or registry reads empty and so gives
// false.
bool Engine::GetSecondLaunchFlag() const
{
    return GetRegistryValue(QStringLiteral("SecondLaunchFlag"))
               .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void Engine::SetSecondLaunchFlag(bool b)
{
    SetRegistryValue(QStringLiteral("SecondLaunchFlag"),
                     b ? QStringLiteral("true") : QStringLiteral("false"));
}

// The test is the reverse of the one above: only "false" turns checks off, so a missing value
// leaves them on.
bool Engine::GetAutomaticallyChecksForUpdates() const
{
    return GetRegistryValue(QStringLiteral("automaticallyChecksForUpdates"))
               .compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// A window already open is handed out again, so a second offer reuses it.
OfferWindow *Engine::updateWindow()
{
    if (!mWindow && mEnv.makeWindow)
        mWindow = mEnv.makeWindow(*this);
    if (!mWindow)
        VorloCore::Log(VorloCore::kError, QStringLiteral("Updater: no update window in this build"));
    return mWindow;
}

// Clears the pointer before it can dangle, so the next updateWindow makes a new window; a window
// other than the current one leaves it alone.
void Engine::windowGone(const OfferWindow &window)
{
    if (mWindow == &window)
        mWindow = nullptr;
}

} // namespace UpdaterEngine
