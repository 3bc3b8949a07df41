#pragma once
// The offer of a newer version: what is offered, the release notes, and the choices Install
// Update, Remind Me Later and Skip This Version. Install downloads the installer through the
// engine's shared multi-transfer, checks its length and MD5 digest, writes it to the temporary
// folder, starts it and quits the program. Deleted when it closes; a download still running is
// cancelled then, and its trace still goes to "Updater.log".

#include "update/HTTPSocket.h"
#include "update/OfferWindow.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

class CurlTransfer;
class QLabel;
class QProgressBar;
class QPushButton;
class ReleaseNotesView;

namespace Blocks {
class BlockTimer;
class TimerSource;
} // namespace Blocks
namespace UpdaterEngine {
class Engine;
}

class UpdateWindow final : public QWidget, public OfferWindow {
    Q_OBJECT
public:
    // A hidden window laid out as built; Init fills and shows it.
    explicit UpdateWindow(UpdaterEngine::Engine &engine);
    // Cancels a download still running.
    ~UpdateWindow() override;
    // A window for the engine, as Environment::makeWindow makes it.
    [[nodiscard]] static OfferWindow *make(UpdaterEngine::Engine &engine);

    // Texts (localizable; the defaults are the program's texts). The language code is ignored.
    [[nodiscard]] static QString kUpdateWindowTitle(const QString &language = {});
    [[nodiscard]] static QString kNewUpdateAvailable(const QString &language = {});
    [[nodiscard]] static QString kXIsAvailable(const QString &language = {});
    [[nodiscard]] static QString kReleaseNotesLabel(const QString &language = {});
    [[nodiscard]] static QString kInstallUpdate(const QString &language = {});
    [[nodiscard]] static QString kRemindMeLater(const QString &language = {});
    [[nodiscard]] static QString kSkipThisVersion(const QString &language = {});
    [[nodiscard]] static QString kCancel(const QString &language = {});
    [[nodiscard]] static QString kDownloadingDots(const QString &language = {});
    [[nodiscard]] static QString kFailedToDownloadFile(const QString &language = {});
    [[nodiscard]] static QString kFailedToDownloadFile2(const QString &language = {});
    [[nodiscard]] static QString kFailedToWriteUpdater(const QString &language = {});
    [[nodiscard]] static QString kFailedToLaunchUpdater(const QString &language = {});

    // --- OfferWindow ---
    void Init(const QString &version, const QString &releaseNotes, const QString &installerURL, qint64 length,
              const QString &md5, const QString &appName) override;

    void InstallButton_Action(QPushButton *button);
    void LaterButton_Action();
    void SkipButton_Action();
    void CancelButton_Action();
    void EnableCancelButtonTimer_Action();

    void CURLStartDownload();
    // Returns true when the window has been closed, which aborts the transfer.
    bool CURLProgress(CurlTransfer &transfer, qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow,
                      double percent);
    void CURLDownloadFinished(CurlTransfer &transfer, int result);
    // The finish handler's body for a result r and HTTP status s.
    void DownloadEnded(int r, long s, const QByteArray &body, const QByteArray &trace);
    void SockPageReceived(const QByteArray &c);

    // Creates the installer file in folder: "install.exe", then install1.exe, install2.exe, ...,
    // each created exclusively (never through an existing entry or a planted link) with mode
    // 0700; at most 10,000 candidates. Returns the path written, or the empty text when folder
    // is not an existing folder given in full, or no file could be created and written whole (a
    // partial file is removed).
    [[nodiscard]] static QString WriteInstallerFile(const QString &folder, const QByteArray &c);

    QString DownloadURL;
    qint64 DownloadLength = 0;
    QString DownloadCheckSum;
    std::shared_ptr<CurlTransfer> CURLForDownload;

    QLabel *Info1 = nullptr;
    QLabel *Info2 = nullptr;
    QLabel *ReleaseNotesLabel = nullptr;
    ReleaseNotesView *web = nullptr;
    QPushButton *SkipButton = nullptr;
    QPushButton *LaterButton = nullptr;
    QPushButton *InstallButton = nullptr;
    QProgressBar *bar = nullptr;
    QPushButton *CancelButton = nullptr;
    // Single shot, 2000 ms, from the engine's timer source; none when the engine has no source.
    std::unique_ptr<Blocks::BlockTimer> EnableCancelButtonTimer;
    HTTPSocket sock;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Event_Close();
    void loadReleaseNotes(const QString &address);
    void releaseNotesLinkClicked(const QUrl &url);
    void placeControls();

    UpdaterEngine::Engine &mEngine;
    // The source of EnableCancelButtonTimer, kept until the timer is gone (the destructor).
    std::shared_ptr<Blocks::TimerSource> mTimers;
    // Set once the window has closed: the transfer handlers then do nothing but the log.
    bool mClosed = false;
    std::shared_ptr<CurlTransfer> mNotesTransfer;
    QUrl mNotesAddress;
};
