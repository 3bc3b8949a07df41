// The offer window offscreen: its exact texts and layout, the three choices and what they leave
// in the registry, the download layout, the installer file's name sequence in TMPDIR (a planted
// link is neither followed nor replaced; the bound gives the write-failure text), a failed
// launch, and which release-notes links leave the program.

#include "UpdaterFixture.h"
#include "core/VorloCore.h"
#include "support/LogCapture.h"
#include "update/window/ReleaseNotesView.h"
#include "update/window/UpdateWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

using namespace GlintarTest;

class TestUpdateWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void texts_data();
    void texts();
    void layout();
    void laterSkipAndCancel();
    void installLayoutAndRefusedScheme();
    void cancelWaitsTwoSeconds();
    void downloadEnded_data();
    void downloadEnded();
    void installerNames();
    void installerNameBound();
    void unusableTempFolder_data();
    void unusableTempFolder();
    void failedLaunch();
    void releaseNotesLinks();
    void loggedAddressesHaveNoPassword();
    void screenshots();

private:
    UpdateWindow &offer(const QString &appName = QStringLiteral("Glintar Control"));
    [[nodiscard]] QString lastUpdateVersion() const
    {
        return mFixture.registry->value(mEngine->RegistryKey, QStringLiteral("LastUpdateVersion"));
    }
    UpdaterFixture mFixture;
    QTemporaryDir mTmp;
    QList<QUrl> mOpened;
    std::unique_ptr<UpdaterEngine::Engine> mEngine;
};

void TestUpdateWindow::initTestCase()
{
    qputenv("TMPDIR", mTmp.path().toLocal8Bit());
}

void TestUpdateWindow::init()
{
    mFixture.reset();
    mOpened.clear();
    QDir(mTmp.path()).removeRecursively();
    QDir().mkpath(mTmp.path());
    UpdaterEngine::Environment env = mFixture.environment();
    env.openUrl = [this](const QUrl &url) { mOpened << url; };
    mEngine = std::make_unique<UpdaterEngine::Engine>(env);
    mEngine->Init(QStringLiteral("https://updates.example.invalid/f.xml"), QString());
    mEngine->SetLastUpdateVersion(QStringLiteral("3.3"));
}

void TestUpdateWindow::cleanup()
{
    mEngine.reset();
}

UpdateWindow &TestUpdateWindow::offer(const QString &appName)
{
    UpdateWindow &w = updateWindow(*mEngine);
    w.Init(QStringLiteral("3.3"), QString(), QStringLiteral("https://localhost:1/setup.exe"), 4, QString(),
           appName);
    return w;
}

void TestUpdateWindow::texts_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("info1");
    QTest::addColumn<QString>("info2");
    QTest::newRow("program") << "Glintar Control"
                             << "A new version of Glintar Control is available!"
                             << "Glintar Control 3.3 is now available\u2014you have 3.2.2. Would you like to "
                                "download it now?";
    QTest::newRow("empty name")
        << ""
        << "A new version of  is available!"
        << " 3.3 is now available\u2014you have 3.2.2. Would you like to download it now?";
    QTest::newRow("placeholders in the name stay")
        << "A%2 & <b>%</b>"
        << "A new version of A%2 & <b>%</b> is available!"
        << "A%2 & <b>%</b> 3.3 is now available\u2014you have 3.2.2. "
           "Would you like to download it now?";
}

void TestUpdateWindow::texts()
{
    QFETCH(QString, appName);
    QFETCH(QString, info1);
    QFETCH(QString, info2);
    UpdateWindow &w = offer(appName);
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Software Update"));
    QCOMPARE(w.Info1->text(), info1);
    QCOMPARE(w.Info2->text(), info2);
    QCOMPARE(w.Info1->textFormat(), Qt::PlainText);
    QCOMPARE(w.Info2->textFormat(), Qt::PlainText);
    QCOMPARE(w.ReleaseNotesLabel->text(), QStringLiteral("Release notes:"));
    QCOMPARE(w.SkipButton->text(), QStringLiteral("Skip This Version"));
    QCOMPARE(w.LaterButton->text(), QStringLiteral("Remind Me Later"));
    QCOMPARE(w.InstallButton->text(), QStringLiteral("Install Update"));
    QCOMPARE(w.CancelButton->text(), QStringLiteral("Cancel"));
    QVERIFY(!w.bar->isVisible() && !w.CancelButton->isVisible());
}

void TestUpdateWindow::layout()
{
    UpdateWindow &w = offer();
    QCOMPARE(w.size(), QSize(600, 400));
    QCOMPARE(w.web->geometry(), QRect(20, 110, 560, 238));
    QCOMPARE(w.SkipButton->geometry(), QRect(26, 360, 202, 20));
    QCOMPARE(w.InstallButton->geometry(), QRect(402, 360, 178, 20));
    QCOMPARE(w.bar->geometry(), QRect(20, 360, 398, 20)); // moved up to the buttons' row
    QCOMPARE(w.CancelButton->geometry(), QRect(430, 360, 150, 20));
    w.resize(800, 500);
    QCOMPARE(w.Info1->geometry(), QRect(20, 14, 760, 20));
    QCOMPARE(w.web->geometry(), QRect(20, 110, 760, 338));
    QCOMPARE(w.LaterButton->geometry(), QRect(440, 460, 150, 20));
    QCOMPARE(w.bar->geometry(), QRect(20, 460, 598, 20));
    QCOMPARE(w.minimumSize(), QSize(64, 64));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestUpdateWindow::laterSkipAndCancel()
{
    QPointer<UpdateWindow> w(&offer());
    QTest::mouseClick(w->SkipButton, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(lastUpdateVersion(), QStringLiteral("3.3"));
    QTRY_VERIFY(!w); // a closed window is discarded
    QVERIFY(!mEngine->openUpdateWindow());

    w = &offer();
    QTest::mouseClick(w->LaterButton, Qt::LeftButton);
    QCOMPARE(lastUpdateVersion(), QString());
    QTRY_VERIFY(!w);

    mEngine->SetLastUpdateVersion(QStringLiteral("3.3"));
    w = &offer();
    w->close(); // the close box before any download: closes only
    QCOMPARE(lastUpdateVersion(), QStringLiteral("3.3"));
    QVERIFY(mFixture.messages->shown.isEmpty());
}

void TestUpdateWindow::installLayoutAndRefusedScheme()
{
    UpdateWindow &w = updateWindow(*mEngine);
    w.Init(QStringLiteral("3.3"), QString(), QStringLiteral("http://127.0.0.1:9/setup.exe"), 4, QString(),
           QStringLiteral("Glintar Control"));
    QTest::mouseClick(w.InstallButton, Qt::LeftButton);
    QCOMPARE(w.InstallButton->text(), QStringLiteral("Downloading..."));
    QVERIFY(!w.InstallButton->isVisible() && !w.LaterButton->isVisible() && !w.SkipButton->isVisible());
    QVERIFY(w.bar->isVisible() && w.CancelButton->isVisible());
    QVERIFY(!w.CancelButton->isEnabled());
    // Only https is spoken: the plain address fails through the ordinary path, unconnected.
    QTRY_VERIFY(!w.CURLForDownload);
    QCOMPARE(mFixture.messages->shown,
             QStringList{QStringLiteral("Download failed with a network error.\n\nResult: 1 Response: 0\n")});
    QCOMPARE(lastUpdateVersion(), QString());
    QVERIFY(QFile::exists(mFixture.logPath()));
    // A new offer while the download layout shows refills the texts but keeps the layout.
    w.Init(QStringLiteral("3.4"), QString(), QStringLiteral("https://h/x"), 1, QString(),
           QStringLiteral("G"));
    QVERIFY(!w.InstallButton->isVisible());
    QCOMPARE(w.DownloadURL, QStringLiteral("https://h/x"));
}

void TestUpdateWindow::cancelWaitsTwoSeconds()
{
    UpdateWindow &w = offer();
    QPointer<UpdateWindow> guard(&w);
    QTest::mouseClick(w.InstallButton, Qt::LeftButton);
    QVERIFY(w.CancelButton->isVisible());
    mFixture.timers->advance(1999);
    QVERIFY2(!w.CancelButton->isEnabled(), "Cancel waits the whole 2000 ms");
    QTest::mouseClick(w.CancelButton, Qt::LeftButton);
    QVERIFY2(guard && w.isVisible(), "a click on the disabled Cancel does nothing");
    mFixture.timers->advance(1);
    QVERIFY(w.CancelButton->isEnabled());
    QCOMPARE(mFixture.timers->activeCount(), 0); // it fires once
    QTest::mouseClick(w.CancelButton, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void TestUpdateWindow::downloadEnded_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("kept");
    const QString failed = QStringLiteral("Download failed with a network error.\n\n");
    QTest::newRow("0/404") << 0 << 404 << false
                           << failed + QStringLiteral("Result: 0 Response: 404\nFile not found on server.")
                           << "";
    QTest::newRow("0/403: empty reason")
        << 0 << 403 << false << failed + QStringLiteral("Result: 0 Response: 403\n") << "";
    QTest::newRow("6/0") << 6 << 0 << false
                         << failed +
                                QStringLiteral("Result: 6 Response: 0\nFailed to find IP for update server.")
                         << "";
    QTest::newRow("7/503: status overrides")
        << 7 << 503 << false << failed + QStringLiteral("Result: 7 Response: 503\nService Unavailable.")
        << "";
    QTest::newRow("42: silent, still cleared") << 42 << 0 << false << ""
                                               << "";
    QTest::newRow("failed, window closed: log only") << 7 << 0 << true << ""
                                                     << "3.3";
    QTest::newRow("success, window closed: nothing") << 0 << 200 << true << ""
                                                     << "3.3";
}

void TestUpdateWindow::downloadEnded()
{
    QFETCH(int, result);
    QFETCH(int, status);
    QFETCH(bool, closed);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    UpdateWindow &w = offer();
    if (closed)
        w.close();
    w.DownloadEnded(result, status, "body", "* trace line\r\n");
    QCOMPARE(mFixture.messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(lastUpdateVersion(), kept);
    const bool failed = result != 0 || status != 200;
    QCOMPARE(mFixture.log(), failed ? QByteArray("* trace line\n") : QByteArray());
    QVERIFY(mFixture.launched.isEmpty());
}

void TestUpdateWindow::installerNames()
{
    const QDir dir(mTmp.path());
    // A link planted at the first name: never followed, never replaced.
    const QString victim = dir.filePath(QStringLiteral("victim"));
    QFile::remove(victim);
    QVERIFY(QFile::link(victim, dir.filePath(QStringLiteral("install.exe"))));
    QCOMPARE(UpdateWindow::WriteInstallerFile(mTmp.path(), "one"),
             dir.filePath(QStringLiteral("install1.exe")));
    QVERIFY(!QFile::exists(victim));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("install.exe"))).isSymLink());
    QCOMPARE(UpdateWindow::WriteInstallerFile(mTmp.path(), "two"),
             dir.filePath(QStringLiteral("install2.exe")));
    QFile second(dir.filePath(QStringLiteral("install2.exe")));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("two"));

    QTemporaryDir clean;
    QCOMPARE(UpdateWindow::WriteInstallerFile(clean.path(), "x"),
             QDir(clean.path()).filePath(QStringLiteral("install.exe")));
    QCOMPARE(UpdateWindow::WriteInstallerFile(clean.filePath(QStringLiteral("missing")), "x"), QString());
}

void TestUpdateWindow::installerNameBound()
{
    const QDir dir(mTmp.path());
    for (int i = 0; i < 10000; ++i) {
        QFile taken(
            dir.filePath(i == 0 ? QStringLiteral("install.exe") : QStringLiteral("install%1.exe").arg(i)));
        QVERIFY(taken.open(QIODevice::WriteOnly));
    }
    UpdateWindow &w = offer();
    w.SockPageReceived("body"); // the right length, no digest
    QCOMPARE(mFixture.messages->shown,
             QStringList{QStringLiteral("Failed to write the updater to disc. No update was installed. ")});
    QCOMPARE(lastUpdateVersion(), QString());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("install10000.exe"))));
    QVERIFY(mFixture.launched.isEmpty());
}

void TestUpdateWindow::unusableTempFolder_data()
{
    QTest::addColumn<QString>("tmpdir"); // relative to a scratch folder
    QTest::newRow("no such folder") << "missing";
    QTest::newRow("below no such folder") << "missing/deeper";
    QTest::newRow("a file") << "plain-file";
}

// An unusable temporary folder is a failed write: the message, "LastUpdateVersion" cleared, and
// nothing written or started anywhere, the current folder least of all.
void TestUpdateWindow::unusableTempFolder()
{
    QFETCH(QString, tmpdir);
    QTemporaryDir scratch;
    QTemporaryDir current;
    QVERIFY(scratch.isValid() && current.isValid());
    QFile plain(scratch.filePath(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(before);
        qputenv("TMPDIR", mTmp.path().toLocal8Bit());
    });
    qputenv("TMPDIR", scratch.filePath(tmpdir).toLocal8Bit());
    QVERIFY(QDir::setCurrent(current.path()));
    UpdateWindow &w = offer();
    w.SockPageReceived("body"); // the right length, no digest
    QCOMPARE(mFixture.messages->shown,
             QStringList{QStringLiteral("Failed to write the updater to disc. No update was installed. ")});
    QCOMPARE(lastUpdateVersion(), QString());
    QVERIFY(mFixture.launched.isEmpty());
    QCOMPARE(QDir(current.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("plain-file")});
}

void TestUpdateWindow::failedLaunch()
{
    UpdaterEngine::Environment env = mFixture.environment();
    env.launch = [](const QString &, int &code) {
        code = 13;
        return false;
    };
    mEngine = std::make_unique<UpdaterEngine::Engine>(env);
    mEngine->Init(QStringLiteral("https://updates.example.invalid/f.xml"), QString());
    UpdateWindow &w = offer();
    w.SockPageReceived("body");
    QCOMPARE(mFixture.messages->shown, QStringList{QStringLiteral("Failed to launch the updater. Error 13")});
    QCOMPARE(mFixture.quits, 0);
    QVERIFY(w.isVisible());
    QVERIFY2(QFile::exists(QDir(mTmp.path()).filePath(QStringLiteral("install.exe"))),
             "the written installer stays");
}

// The addresses the window logs (a refused release-notes address, a link not opened) keep no
// user or password, in the debug log and in the recent log a bug report sends.
void TestUpdateWindow::loggedAddressesHaveNoPassword()
{
    UpdateWindow &w = offer();
    GlintarTest::LogCapture log;
    VorloCore::recentLog.clear();
    w.Init(QStringLiteral("3.3"), QStringLiteral("http://me:s3cret@example.invalid/notes.html"), QString(), 1,
           QString(), QStringLiteral("G"));
    emit w.web->anchorClicked(QUrl(QStringLiteral("ftp://me:s3cret@example.invalid/c")));
    QVERIFY2(
        log.has(QStringLiteral(
            "INFO: Release notes not loaded (https only): http://[redacted]@example.invalid/notes.html")),
        qPrintable(log.lines.join(u'\n')));
    QVERIFY2(
        log.has(QStringLiteral("INFO: Release-notes link not opened: ftp://[redacted]@example.invalid/c")),
        qPrintable(log.lines.join(u'\n')));
    QVERIFY(!log.lines.join(u'\n').contains(QStringLiteral("s3cret")));
    QVERIFY(VorloCore::GetRecentLog().contains(QStringLiteral("http://[redacted]@example.invalid")));
    QVERIFY(!VorloCore::GetRecentLog().contains(QStringLiteral("s3cret")));

    // An apostrophe may stand in a password as it is.
    w.Init(QStringLiteral("3.3"), QStringLiteral("http://me:it's@example.invalid/n.html"), QString(), 1,
           QString(), QStringLiteral("G"));
    QVERIFY2(log.has(QStringLiteral(
                 "INFO: Release notes not loaded (https only): http://[redacted]@example.invalid/n.html")),
             qPrintable(log.lines.join(u'\n')));
    QVERIFY(!log.lines.join(u'\n').contains(QStringLiteral("it's")));
    QVERIFY(!VorloCore::GetRecentLog().contains(QStringLiteral("it's")));
}

void TestUpdateWindow::releaseNotesLinks()
{
    UpdateWindow &w = offer();
    for (const char *link : {"https://example.invalid/a", "http://example.invalid/b", "file:///etc/passwd",
                             "javascript:alert(1)", "mailto:x@example.invalid"})
        emit w.web->anchorClicked(QUrl(QString::fromLatin1(link)));
    QCOMPARE(mOpened, (QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/a")),
                                   QUrl(QStringLiteral("http://example.invalid/b"))}));
    // A page's images and style sheets are never loaded, local files least of all.
    QVERIFY(!w.web->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd")))
                 .isValid());
}

// With GLINTAR_SCREENSHOT_DIR set: the offer and the download layout, for a person to look at.
void TestUpdateWindow::screenshots()
{
    const QString folder = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("GLINTAR_SCREENSHOT_DIR not set");
    QDir().mkpath(folder);
    const QDir out(folder);
    UpdateWindow &w = offer();
    QSignalSpy shown(w.web, &ReleaseNotesView::pageShown);
    w.web->showPage("<h3>Glintar Control 3.3</h3><ul><li>Faster device discovery</li>"
                    "<li>Fixes for the console window</li></ul><p><a href=\"https://example.invalid/\">"
                    "All changes</a></p>");
    QTRY_COMPARE(shown.size(), 1);
    QTest::qWait(100);
    QVERIFY(w.grab().save(out.filePath(QStringLiteral("update-offer.png"))));
    // Notes that are one line of 4 MiB, broken for display.
    w.web->showPage("<p>" + QByteArray(200, 'x') + QByteArray(" word").repeated(4 * 1024 * 1024 / 5 - 100) +
                    "</p>");
    QTRY_COMPARE(shown.size(), 2);
    QTest::qWait(100);
    QVERIFY(w.grab().save(out.filePath(QStringLiteral("update-offer-long-notes.png"))));
    // Notes of 4 MiB of short lines, more than the view keeps, at the end of what it shows.
    w.web->showPage("BEGIN<br>" + QByteArray("a line of the notes<br>").repeated(4 * 1024 * 1024 / 23 - 1));
    QTRY_COMPARE(shown.size(), 3);
    w.web->verticalScrollBar()->setValue(w.web->verticalScrollBar()->maximum());
    QTest::qWait(100);
    QVERIFY(w.grab().save(out.filePath(QStringLiteral("update-offer-notes-cut.png"))));
    // Notes cut by their transfer in the middle of a word, at the end of what the view shows.
    QByteArray cut = "<h3>Changes</h3><ul>";
    for (int line = 1; cut.size() < 64 * 1024; ++line)
        cut += "<li>Line " + QByteArray::number(line) + " of a very long changelog</li>";
    w.web->showPage(cut.first(cut.size() - 9), ReleaseNotesView::Received::Cut);
    QTRY_COMPARE(shown.size(), 4);
    w.web->verticalScrollBar()->setValue(w.web->verticalScrollBar()->maximum());
    QTest::qWait(100);
    QVERIFY(w.grab().save(out.filePath(QStringLiteral("update-offer-notes-cut-by-transfer.png"))));
    // Notes too deep to lay out as written, shown as plain text.
    w.web->showPage(QByteArray("<div>").repeated(300) +
                    "<h3>Glintar Control 3.3</h3><p>Faster device discovery.</p>");
    QTRY_COMPARE(shown.size(), 5);
    QTest::qWait(100);
    QVERIFY(w.grab().save(out.filePath(QStringLiteral("update-offer-notes-as-text.png"))));
    w.DownloadURL = QStringLiteral("https://localhost:1/setup.exe"); // refused at once: nothing leaves
    w.InstallButton_Action(w.InstallButton);
    w.bar->setValue(40);
    QTest::qWait(50);
    QVERIFY(w.grab().save(out.filePath(QStringLiteral("update-downloading.png"))));
}

QTEST_MAIN(TestUpdateWindow)
#include "tst_update_window.moc"
