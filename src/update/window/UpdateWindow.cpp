/*
 * Offers an update in a window and carries it through from the notes to the running installer.
 * Init fills in the offer and starts a transfer for the release notes; the Install button starts a
 * second one for the installer, whose end passes through CURLDownloadFinished, DownloadEnded and
 * SockPageReceived, which checks the body, has it written and launches it. Init must come before a
 * download, for it stores the address, length and checksum the later steps read. A transfer can
 * end after its window: the callbacks hold a QPointer for a window deleted, and mClosed marks one
 * closed but not yet deleted.
 */
#include "update/window/UpdateWindow.h"

#include "core/VorloCore.h"
#include "core/gui/PlainText.h"
#include "platform/window/FrameHints.h"
#include "update/CurlTransfer.h"
#include "update/MessageSink.h"
#include "update/UpdaterEngine.h"
#include "update/UpdaterRules.h"
#include "update/window/ReleaseNotesView.h"
#include "widgets/blocks/BlockTimer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
// The window as laid out: 600 x 400; controls keep their distance to the edges they are
// anchored to.
constexpr int kBaseWidth = 600;
// placeControls measures the window's growth against this size, so its coordinates hold only
// together with these two numbers.
constexpr int kBaseHeight = 400;
constexpr int kCancelDelayMs = 2000;
// Bounds the search for a free file name: install.exe, then install1.exe up to install9999.exe.
constexpr int kMaxInstallerCandidates = 10000;
// A release-notes page is text; a body past this is not kept whole.
constexpr qint64 kMaxNotesBytes = 4 * 1024 * 1024;

// The English text is itself the key of the lookup, under the context "UpdateWindow": changing a
// text's wording here parts it from its translations, and one without a translation comes back in
// English.
QString localized(const char *text)
{
    return QCoreApplication::translate("UpdateWindow", text);
}

// The engine's environment may have no message sink; the text then goes to the error log, so a
// failure still leaves a trace.
void tell(UpdaterEngine::Engine &engine, const QString &text)
{
    if (engine.environment().messages)
        engine.environment().messages->showMessage(text);
    else
        VorloCore::Log(VorloCore::kError, QStringLiteral("Update window: no message sink for: ") + text);
}
} // namespace

// The language argument is ignored here and in the texts below: the translators installed in the
// application decide. Each call looks the text up anew.
QString UpdateWindow::kUpdateWindowTitle(const QString &)
{
    return localized("Software Update");
}
// Init puts the application's name in place of the single %, so a translation must keep it.
QString UpdateWindow::kNewUpdateAvailable(const QString &)
{
    return localized("A new version of % is available!");
}
QString UpdateWindow::kXIsAvailable(const QString &)
{
    return localized("%1 %2 is now available\u2014you have %3. Would you like to download it now?");
}
QString UpdateWindow::kReleaseNotesLabel(const QString &)
{
    return localized("Release notes:");
}
QString UpdateWindow::kInstallUpdate(const QString &)
{
    return localized("Install Update");
}
QString UpdateWindow::kRemindMeLater(const QString &)
{
    return localized("Remind Me Later");
}
QString UpdateWindow::kSkipThisVersion(const QString &)
{
    return localized("Skip This Version");
}
QString UpdateWindow::kCancel(const QString &)
{
    return localized("Cancel");
}
QString UpdateWindow::kDownloadingDots(const QString &)
{
    return localized("Downloading...");
}
// Serves for any body of the wrong length, also one cut for being longer than the feed said.
QString UpdateWindow::kFailedToDownloadFile(const QString &)
{
    return localized("Failed to download file. We got less bytes than we should.");
}
QString UpdateWindow::kFailedToDownloadFile2(const QString &)
{
    return localized("Failed to download file. The file does not match the checksum.");
}
QString UpdateWindow::kFailedToWriteUpdater(const QString &)
{
    return localized("Failed to write the updater to disc. No update was installed. ");
}
QString UpdateWindow::kFailedToLaunchUpdater(const QString &)
{
    return localized("Failed to launch the updater. Error %");
}

UpdateWindow::UpdateWindow(UpdaterEngine::Engine &updater) : QWidget(nullptr), mEngine(updater)
{
    // close() leads to the deletion of this object, which has no parent to do it. Whatever may run
    // later must therefore check that the window is still there.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(kUpdateWindowTitle());
    resize(kBaseWidth, kBaseHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    Info1 = new QLabel(this);
    QFont bold = Info1->font();
    bold.setBold(true);
    Info1->setFont(bold);
    PlainText::setLabel(Info1, kNewUpdateAvailable());
    Info2 = new QLabel(this);
    Info2->setWordWrap(true);
    QFont small = Info2->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Info2->setFont(small);
    Info2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The placeholders stay in the label until Init fills them, which it does before it shows the
    // window.
    PlainText::setLabel(Info2, kXIsAvailable());
    ReleaseNotesLabel = new QLabel(this);
    ReleaseNotesLabel->setFont(small);
    PlainText::setLabel(ReleaseNotesLabel, kReleaseNotesLabel());
    web = new ReleaseNotesView(mEngine.environment().releaseNotes, this);
    // The view opens no link on its own, so this signal is the one way a click on a link has an
    // effect.
    connect(web, &QTextBrowser::anchorClicked, this, &UpdateWindow::releaseNotesLinkClicked);
    SkipButton = new QPushButton(kSkipThisVersion(), this);
    LaterButton = new QPushButton(kRemindMeLater(), this);
    InstallButton = new QPushButton(kInstallUpdate(), this);
    InstallButton->setDefault(true);
    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->hide();
    CancelButton = new QPushButton(kCancel(), this);
    CancelButton->hide();
    // A precise timer: a coarse one may fire up to 5 % early, and Cancel must wait the 2000 ms.
    mTimers = mEngine.environment().timers;
    // Without a timer source EnableCancelButtonTimer stays null, which InstallButton_Action checks
    // before it starts the timer.
    if (mTimers) {
        EnableCancelButtonTimer = mTimers->createTimer();
        EnableCancelButtonTimer->setInterval(kCancelDelayMs);
        EnableCancelButtonTimer->onTimeout = [this] { EnableCancelButtonTimer_Action(); };
    } else {
        VorloCore::Log(
            VorloCore::kError,
            QStringLiteral("Update window: no timer source; Cancel stays disabled during a download."));
    }

    // Focus order of the table: Install, Later, Skip, then the download row, then the labels.
    setTabOrder(InstallButton, LaterButton);
    setTabOrder(LaterButton, SkipButton);
    setTabOrder(SkipButton, CancelButton);

    connect(InstallButton, &QPushButton::clicked, this, [this] { InstallButton_Action(InstallButton); });
    connect(LaterButton, &QPushButton::clicked, this, &UpdateWindow::LaterButton_Action);
    connect(SkipButton, &QPushButton::clicked, this, &UpdateWindow::SkipButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &UpdateWindow::CancelButton_Action);
    // bar_Open and CancelButton_Open: both start on the buttons' row (placeControls).
    placeControls();
    // No full-screen mode (maximise stays with the resizing) in any window manager.
    FrameHints::withoutFullScreen(this);
}

// Covers a window destroyed without a close, where Event_Close has not run. The transfers are
// shared with the engine and may live on, so they are told to stop rather than deleted.
UpdateWindow::~UpdateWindow()
{
    mEngine.windowGone(*this);
    EnableCancelButtonTimer.reset();
    if (CURLForDownload)
        CURLForDownload->Cancel = true;
    if (mNotesTransfer)
        mNotesTransfer->Cancel = true;
}

// The caller gets a bare pointer to a window that deletes itself when closed, so it must not be
// used past that.
OfferWindow *UpdateWindow::make(UpdaterEngine::Engine &engine)
{
    return new UpdateWindow(engine);
}

// Widths grow by dw and the right-hand buttons move by it, while the bottom row moves by dh. At
// 700 x 500 both are 100: the notes become 660 x 338 and Install moves from 402, 360 to 502, 460,
// still 20 from the right edge.
void UpdateWindow::placeControls()
{
    const int dw = width() - kBaseWidth;
    const int dh = height() - kBaseHeight;
    Info1->setGeometry(20, 14, 560 + dw, 20);
    Info2->setGeometry(20, 46, 560 + dw, 30);
    ReleaseNotesLabel->setGeometry(20, 82, 263 + dw, 16);
    web->setGeometry(20, 110, 560 + dw, 238 + dh);
    SkipButton->setGeometry(26 + dw, 360 + dh, 202, 20);
    LaterButton->setGeometry(240 + dw, 360 + dh, 150, 20);
    InstallButton->setGeometry(402 + dw, 360 + dh, 178, 20);
    // Laid out at 415, below the window, and moved to the buttons' row when opened.
    bar->setGeometry(20, 360 + dh, 398 + dw, 20);
    CancelButton->setGeometry(430 + dw, 360 + dh, 150, 20);
}

void UpdateWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt holds back the resize event of a hidden widget until it is shown, so the constructor's
    // own resize does not come here before the controls exist.
    placeControls();
}

void UpdateWindow::keyPressEvent(QKeyEvent *event)
{
    // Return is the Install button's, Escape the visible cancel button's.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A hidden or disabled button is not clicked, yet the key is used up all the same: during
        // a download Return does nothing.
        if (InstallButton->isVisible() && InstallButton->isEnabled())
            InstallButton->click();
        return;
    }
    // Escape means Later while the offer stands and Cancel once the download runs. In the first
    // two seconds of a download neither can be clicked, so the key has no effect.
    if (event->key() == Qt::Key_Escape) {
        if (LaterButton->isVisible() && LaterButton->isEnabled())
            LaterButton->click();
        else if (CancelButton->isVisible() && CancelButton->isEnabled())
            CancelButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpdateWindow::Init(const QString &version, const QString &releaseNotes, const QString &installerURL,
                        qint64 length, const QString &md5, const QString &appName)
{
    setWindowTitle(kUpdateWindowTitle());
    // Kept until Install is clicked: CURLStartDownload reads the address and the length,
    // SockPageReceived the length and the checksum.
    DownloadURL = installerURL;
    DownloadLength = length;
    DownloadCheckSum = md5;
    PlainText::setLabel(Info1,
                        UpdaterEngine::ReplaceFirst(kNewUpdateAvailable(), QStringLiteral("%"), appName));
    // Filled from %3 down to %1. In the English text each value then lands behind the placeholders
    // still open, so a "%1" inside a version is not the first one found when the name is put in.
    QString info = kXIsAvailable();
    info = UpdaterEngine::ReplaceFirst(info, QStringLiteral("%3"), mEngine.environment().shortVersion);
    info = UpdaterEngine::ReplaceFirst(info, QStringLiteral("%2"), version);
    info = UpdaterEngine::ReplaceFirst(info, QStringLiteral("%1"), appName);
    PlainText::setLabel(Info2, info);
    loadReleaseNotes(releaseNotes);
    // Centred only before the first show. An Init on a window already shown, or hidden again,
    // leaves it where the user put it.
    if (!isVisible() && !testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void UpdateWindow::loadReleaseNotes(const QString &address)
{
    // Dropping the pointer matters as much as the cancel: should the old transfer still finish, it
    // no longer matches mNotesTransfer and its page is ignored.
    if (mNotesTransfer)
        mNotesTransfer->Cancel = true;
    mNotesTransfer.reset();
    web->clearPage();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        // An empty address means an offer without notes and is passed over silently; any other
        // address refused here is logged.
        if (!address.isEmpty())
            VorloCore::Log(VorloCore::kInfo,
                           QStringLiteral("Release notes not loaded (https only): ") + address);
        return;
    }
    auto t = std::make_shared<CurlTransfer>();
    t->OptionURL = address;
    t->CollectOutputData = true;
    t->maxOutputBytes = kMaxNotesBytes;
    HTTPSocket proxy;
    mEngine.ReadSystemProxy(proxy);
    t->OptionProxy = proxy.proxyOption();
    t->proxyUserName = proxy.proxyUserName;
    t->proxyPassword = proxy.proxyPassword;
    mEngine.ConfigureCURL(*t);
    // Set after ConfigureCURL, so this value stands whatever that call sets.
    t->OptionVerbose = false; // the notes leave no log
    QPointer<UpdateWindow> self(this);
    t->Finished = [self](CurlTransfer &transfer, int result) {
        // Three cases end here: the window is deleted, it is closed and waits for deletion, or a
        // newer notes transfer has taken this one's place.
        if (!self || self->mClosed || self->mNotesTransfer.get() != &transfer)
            return;
        self->mNotesTransfer.reset();
        const long code = transfer.GetInfoResponseCode();
        // Notes past the bound are shown as far as they were kept: they are only read.
        const bool cut = result == CurlTransfer::kResultCut && code == 200;
        // Only a cut page with response 200 is shown. A cut body with another response, such as a
        // long 404 page, falls to the branch below.
        if (cut) {
            VorloCore::Log(VorloCore::kInfo,
                           QStringLiteral("Release notes shown up to %1 bytes of a longer page.")
                               .arg(transfer.maxOutputBytes));
        } else if (result != 0 || code != 200) {
            // Missing notes are logged without a message to the user: the view stays empty and the
            // update can still be installed.
            VorloCore::Log(
                VorloCore::kInfo,
                QStringLiteral("Release notes not loaded: result %1, response %2.").arg(result).arg(code));
            return;
        }
        self->web->showPage(transfer.OutputData,
                            cut ? ReleaseNotesView::Received::Cut : ReleaseNotesView::Received::Whole);
    };
    // Stored before the transfer starts, for Finished compares itself with this member and would
    // otherwise drop its own page.
    mNotesTransfer = t;
    mNotesAddress = url;
    mEngine.PerformAsync(t);
}

void UpdateWindow::releaseNotesLinkClicked(const QUrl &link)
{
    // Relative links are resolved against the address the notes were asked for: "2.html" in a page
    // at notes/1.html leads to notes/2.html. A link with another scheme than http or https is only
    // logged.
    const QUrl url = mNotesAddress.resolved(link);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
        mEngine.environment().openUrl)
        mEngine.environment().openUrl(url);
    else
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("Release-notes link not opened: ") + url.toString());
}

void UpdateWindow::LaterButton_Action()
{
    // This is what sets Later apart from Skip, which closes the window and leaves the engine's
    // last version as it was. A failed exchange or a failed write of the installer clears it too.
    mEngine.SetLastUpdateVersion(QString());
    sock.Close();
    close();
}

void UpdateWindow::SkipButton_Action()
{
    sock.Close();
    close();
}

void UpdateWindow::CancelButton_Action()
{
    // The download itself is stopped by the close, through closeEvent and Event_Close; in this
    // file sock only carries the proxy settings.
    sock.Close();
    close();
}

void UpdateWindow::EnableCancelButtonTimer_Action()
{
    CancelButton->setEnabled(true);
}

void UpdateWindow::closeEvent(QCloseEvent *event)
{
    Event_Close();
    // The object outlives this event for a while, and the transfers' callbacks may still run. From
    // here they see the flag and neither touch the controls nor show a message.
    mClosed = true;
    QWidget::closeEvent(event);
}

// Only raises the flags. The pointers are kept, and each transfer still ends through its own
// Finished.
void UpdateWindow::Event_Close()
{
    if (CURLForDownload)
        CURLForDownload->Cancel = true;
    if (mNotesTransfer)
        mNotesTransfer->Cancel = true;
}

void UpdateWindow::InstallButton_Action(QPushButton *button)
{
    if (button) {
        button->setEnabled(false);
        button->setText(kDownloadingDots());
    }
    InstallButton->hide();
    LaterButton->hide();
    SkipButton->hide();
    bar->show();
    // Cancel appears disabled and is enabled by the timer after 2000 ms.
    CancelButton->setEnabled(false);
    CancelButton->show();
    if (EnableCancelButtonTimer)
        EnableCancelButtonTimer->start(kCancelDelayMs, true);
    // Must come before CURLStartDownload, which takes its proxy from sock.
    mEngine.ReadSystemProxy(sock);
    CURLStartDownload();
}

void UpdateWindow::CURLStartDownload()
{
    auto t = std::make_shared<CurlTransfer>();
    t->OptionURL = DownloadURL;
    t->CollectOutputData = true;
    // The trace is what WriteTransferLog gets when the exchange fails.
    t->CollectDebugData = true;
    t->CollectHeaderData = true;
    // One byte past the expected length is enough for the length check to refuse a longer body.
    t->maxOutputBytes = std::max<qint64>(DownloadLength, 0) + 1;
    QPointer<UpdateWindow> self(this);
    // Captured apart from self, as the log must be written even when the window is gone. The
    // engine therefore has to outlive the transfer.
    UpdaterEngine::Engine *owner = &mEngine;
    t->Finished = [self, owner](CurlTransfer &transfer, int result) {
        if (self) {
            self->CURLDownloadFinished(transfer, result);
            return;
        }
        // The window is gone: a failed transfer still leaves its trace (a body cut at its bound
        // has failed no exchange).
        const long code = transfer.GetInfoResponseCode();
        // A result of 0 with response 404 is logged, and so is a cut body with 404; a cut body
        // with 200 is not.
        if ((result != 0 && result != CurlTransfer::kResultCut) || code != 200)
            owner->WriteTransferLog(transfer.DebugData);
    };
    t->Progress = [self](CurlTransfer &transfer, qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow,
                         double percent) {
        // True tells the transfer to stop, so a window that is gone ends its download at the next
        // progress call.
        return !self || self->CURLProgress(transfer, dlTotal, dlNow, ulTotal, ulNow, percent);
    };
    // With no proxy read, the transfer keeps its own defaults.
    if (!sock.HTTPProxyAddress.isEmpty()) {
        t->OptionProxy = sock.proxyOption();
        t->proxyUserName = sock.proxyUserName;
        t->proxyPassword = sock.proxyPassword;
    }
    mEngine.ConfigureCURL(*t);
    mEngine.PerformAsync(t);
    CURLForDownload = t;
}

bool UpdateWindow::CURLProgress(CurlTransfer &, qint64, qint64, qint64, qint64, double percent)
{
    if (mClosed)
        return true;
    // The fraction is dropped, so 99.9 shows as 99 and the bar is full only at 100.
    bar->setValue(static_cast<int>(percent));
    return false;
}

void UpdateWindow::CURLDownloadFinished(CurlTransfer &transfer, int result)
{
    // The multi-transfer holds the transfer through this call.
    CURLForDownload.reset();
    DownloadEnded(result, transfer.GetInfoResponseCode(), transfer.OutputData, transfer.DebugData);
}

// Sorts the end of a download into three: a cut body with response 200 is refused for its length,
// a complete one with 200 goes on to the checks, and everything else is a failed exchange. A
// closed window gets no message and installs nothing.
void UpdateWindow::DownloadEnded(int r, long s, const QByteArray &body, const QByteArray &trace)
{
    // A body cut at its bound is longer than the feed said: refused as any body of the wrong
    // length is.
    if (r == CurlTransfer::kResultCut && s == 200) {
        if (!mClosed)
            tell(mEngine, kFailedToDownloadFile());
        return;
    }
    if (r == 0 && s == 200) {
        if (!mClosed)
            SockPageReceived(body);
        return;
    }
    // Written before the check for a closed window, so a cancelled or failed exchange leaves its
    // trace either way.
    mEngine.WriteTransferLog(trace);
    if (mClosed)
        return;
    mEngine.SetLastUpdateVersion(QString());
    // Some failures may have no text, and then the user is told nothing.
    if (const std::optional<QString> text = UpdaterEngine::NetworkFailureText(r, s))
        tell(mEngine, *text);
}

QString UpdateWindow::WriteInstallerFile(const QString &folder, const QByteArray &c)
{
    // Not through WholeFile: the installer must be a new file of our own (O_CREAT | O_EXCL, so an
    // entry or a link someone planted at the name is never followed or replaced) and executable,
    // and the name is taken only once it is ours. The write is checked whole instead; a short
    // write removes the partial file.
    // The temporary folder is the system's: with TMPDIR naming no folder it is the empty text,
    // which as a QDir would be the current folder. Only an existing folder, named in full, is
    // written to.
    const QFileInfo where(folder);
    if (folder.isEmpty() || !where.isAbsolute() || !where.isDir()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Installer not written: no temporary folder (\"") +
                                              folder + QStringLiteral("\")"));
        return {};
    }
    const QDir dir(folder);
    for (int i = 0; i < kMaxInstallerCandidates; ++i) {
        const QString name = i == 0 ? QStringLiteral("install.exe") : QStringLiteral("install%1.exe").arg(i);
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            // exists() follows a link and is false for one whose target is missing; isSymLink()
            // catches that case, so the name still counts as taken. Any other failure to open ends
            // the search.
            const QFileInfo entry(path);
            if (entry.exists() || entry.isSymLink())
                continue; // taken: the next candidate
            VorloCore::Log(VorloCore::kError, QStringLiteral("Installer not written: ") + file.errorString());
            return {};
        }
        // write may report fewer bytes than asked or -1, and may only have filled a buffer; the
        // flush brings out an error such as a full disc while it can still be seen. The error is
        // looked at again after the close.
        const bool whole = file.write(c) == c.size() && file.flush();
        file.close();
        if (!whole || file.error() != QFileDevice::NoError) {
            VorloCore::Log(VorloCore::kError,
                           QStringLiteral("Installer not written whole: ") + file.errorString());
            QFile::remove(path);
            return {};
        }
        return path;
    }
    VorloCore::Log(VorloCore::kError, QStringLiteral("Installer not written: no free name in ") + folder);
    return {};
}

// The order is the rule: nothing is written before length and checksum agree, nothing launched
// before the file is whole, and the program quits only once the installer has started. Each
// failure tells the user and returns.
void UpdateWindow::SockPageReceived(const QByteArray &c)
{
    // With 1000 bytes announced, bodies of 999 and of 1001 are both refused. The transfer's bound
    // of 1001 leaves room for the extra byte that shows a body is too long.
    if (c.size() != DownloadLength) {
        tell(mEngine, kFailedToDownloadFile());
        return;
    }
    if (!DownloadCheckSum.isEmpty()) {
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(c, QCryptographicHash::Md5).toHex());
        // toHex writes lower-case digits; ignoring case lets a checksum given in capitals match.
        // An empty checksum skips this comparison.
        if (digest.compare(DownloadCheckSum, Qt::CaseInsensitive) != 0) {
            tell(mEngine, kFailedToDownloadFile2());
            return;
        }
    }
    const QString path = WriteInstallerFile(QDir::tempPath(), c);
    if (path.isEmpty()) {
        mEngine.SetLastUpdateVersion(QString());
        tell(mEngine, kFailedToWriteUpdater());
        return;
    }
    int errorCode = 0;
    const auto &launch = mEngine.environment().launch;
    const bool started = launch && launch(path, errorCode);
    // A launch that fails without a code, or no launch function at all, is reported as error 1
    // rather than 0.
    if (!started && errorCode == 0)
        errorCode = 1;
    // A launch that reports success but sets a code counts as failed too, and the program keeps
    // running.
    if (!started || errorCode != 0) {
        tell(mEngine, UpdaterEngine::ReplaceFirst(kFailedToLaunchUpdater(), QStringLiteral("%"),
                                                  QString::number(errorCode)));
        return;
    }
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Installer started: ") + path);
    if (mEngine.environment().quit)
        mEngine.environment().quit();
    else
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Update window: no quit; the program keeps running."));
}
