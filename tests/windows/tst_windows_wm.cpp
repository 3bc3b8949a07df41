// The secondary windows and the update window under a real window manager (openbox): the
// actions the manager allows on each (its _NET_WM_ALLOWED_ACTIONS, which are the buttons it
// draws and the menu it offers), and the information and rename windows opening centred over
// the real main window that was in front.
#include "UpdaterFixture.h"
#include "device/Glintar.h"
#include "support/CannotRun.h"
#include "support/MainWindowFixture.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"
#include "core/VorloCore.h"
#include "core/gui/WindowMenu.h"
#include "panel/UnitWindowService.h"
#include "update/UpdaterEngine.h"
#include "update/window/UpdateWindow.h"
#include "windows/RenameWindow.h"
#include "windows/SecondaryWindows.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace MainWindowTest;

namespace {

// The actions the window manager allows on the top-level window, without their prefix
// (CLOSE, MINIMIZE, ...); empty until it has managed the window.
QStringList allowedActions(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("-notype"), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    if (!xprop.waitForFinished(5000))
        return {};
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    QStringList actions;
    static const QRegularExpression atom(QStringLiteral("_NET_WM_ACTION_([A-Z_]+)"));
    for (auto it = atom.globalMatch(out); it.hasNext();)
        actions << it.next().captured(1);
    return actions;
}

// Waits (bounded) until the window manager has framed the window and its outer rectangle has
// stopped changing for a few rounds of the event loop.
bool settled(const QWidget &window)
{
    QRect last;
    int steady = 0;
    for (int round = 0; round < 400 && steady < 4; ++round) {
        QTest::qWait(25);
        const QRect now = window.frameGeometry();
        const bool framed = now.height() > window.geometry().height();
        steady = framed && now == last ? steady + 1 : 0;
        last = now;
    }
    return steady >= 4;
}

QWidgetList visibleWindows()
{
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu *>(w))
            shown << w;
    }
    return shown;
}

// The one window shown since before was taken.
QWidget *newWindow(const QWidgetList &before)
{
    QWidget *found = nullptr;
    for (QWidget *w : visibleWindows()) {
        if (!before.contains(w)) {
            if (found)
                return nullptr;
            found = w;
        }
    }
    return found;
}

// The managed windows from bottom to top, as the window manager stacks them.
QList<WId> stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> ids;
    if (!xprop.waitForFinished(5000))
        return ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (auto it = id.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())); it.hasNext();)
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    return ids;
}

std::shared_ptr<Glintar> bareUnit()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [](GlintarIdentity &identity) {
        identity.name = QStringLiteral("Studio A");
        identity.modelNumber = QStringLiteral("GL 40");
        identity.serialNumber = QStringLiteral("S123");
    });
    return unit;
}

} // namespace

class TestWindowsWm : public QObject {
    Q_OBJECT

    QTemporaryDir mHome; // the preferences live here, not in the user's home
    QMenu mWindowMenu;
    bool mQuitting = false;

    [[nodiscard]] WindowsEnvironment windowsEnv()
    {
        WindowsEnvironment env;
        env.isQuitting = [this] { return mQuitting; };
        env.resourcesFolder = QStringLiteral(GLINTAR_RESOURCES_SOURCE);
        env.shortVersion = QStringLiteral("3.2.2");
        return env;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GLINTAR_CANNOT_RUN("needs X with a window manager (runs under tests/support/run-with-wm)");
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            GLINTAR_CANNOT_RUN("needs xprop (scripts/install-deps --test)");
        QVERIFY(mHome.isValid());
        qputenv("HOME", mHome.path().toUtf8());
        VorloCore::setDebugLogSink([](const QString &) {});
        VorloCore::programName = QStringLiteral("Glintar Control");
        WindowMenu::SetRootMenu(&mWindowMenu);
    }
    void cleanupTestCase()
    {
        mQuitting = true;
        VorloCore::setDebugLogSink({});
    }

    // Each window's title-bar buttons, read back from the window manager. Beside the close box:
    // no window may go full screen; the information, preferences and About windows have a fixed
    // size and no maximise; the rename window also has a minimise box; the console is resizable
    // and has minimise and maximise; the update window is resizable with a minimise box.
    void windowManagerAllowsTheWindowsButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QStringList>("refused");
        const QStringList fixedNoMaximise{u"MAXIMIZE_HORZ"_qs, u"MAXIMIZE_VERT"_qs, u"FULLSCREEN"_qs, u"RESIZE"_qs};
        QTest::newRow("information") << u"info"_qs << QStringList{u"CLOSE"_qs, u"MOVE"_qs} << fixedNoMaximise;
        QTest::newRow("preferences") << u"prefs"_qs << QStringList{u"CLOSE"_qs, u"MOVE"_qs} << fixedNoMaximise;
        QTest::newRow("About") << u"about"_qs << QStringList{u"CLOSE"_qs, u"MOVE"_qs} << fixedNoMaximise;
        QTest::newRow("rename") << u"rename"_qs << QStringList{u"CLOSE"_qs, u"MOVE"_qs, u"MINIMIZE"_qs}
                                << fixedNoMaximise;
        QTest::newRow("console") << u"console"_qs
                                 << QStringList{u"CLOSE"_qs, u"MOVE"_qs, u"MINIMIZE"_qs, u"RESIZE"_qs,
                                                u"MAXIMIZE_HORZ"_qs, u"MAXIMIZE_VERT"_qs}
                                 << QStringList{u"FULLSCREEN"_qs};
        QTest::newRow("update") << u"update"_qs
                                << QStringList{u"CLOSE"_qs, u"MOVE"_qs, u"MINIMIZE"_qs, u"RESIZE"_qs}
                                << QStringList{u"FULLSCREEN"_qs};
    }
    void windowManagerAllowsTheWindowsButtons()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, refused);

        SecondaryWindows windows(windowsEnv());
        UnitWindowService service(QUrl(QStringLiteral("https://support.example.invalid/")));
        service.setFactory(&windows);
        const std::shared_ptr<Glintar> unit = bareUnit();
        GlintarTest::UpdaterFixture updater;
        std::unique_ptr<UpdaterEngine::Engine> engine;
        std::unique_ptr<QWidget> owned;
        std::shared_ptr<UnitWindow> unitWindow;
        QWidget *shown = nullptr;
        const QWidgetList before = visibleWindows();
        if (window == u"info") {
            unitWindow = service.GetInfo(*unit);
        } else if (window == u"console") {
            unitWindow = service.OpenConsole(*unit);
        } else if (window == u"rename") {
            service.OpenRenameWindow(*unit);
            shown = service.renameWin().window;
        } else if (window == u"prefs") {
            owned.reset(windows.makePreferenceWindow());
            owned->show();
        } else if (window == u"about") {
            owned.reset(windows.makeAboutWindow());
            owned->show();
        } else {
            engine = std::make_unique<UpdaterEngine::Engine>(updater.environment());
            auto &offer = GlintarTest::updateWindow(*engine);
            offer.Init(u"3.3"_qs, QString(), u"https://updates.example.invalid/i.exe"_qs, 1, u"00"_qs,
                       u"Glintar Control"_qs);
            shown = &offer;
        }
        if (!shown)
            shown = newWindow(before);
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QVERIFY2(settled(*shown), "the window manager never framed the window");
        QStringList actions;
        QTRY_VERIFY_WITH_TIMEOUT(!(actions = allowedActions(*shown)).isEmpty(), 5000);
        for (const QString &action : allowed)
            QVERIFY2(actions.contains(action), qPrintable(action + u" missing from "_qs + actions.join(u' ')));
        for (const QString &action : refused)
            QVERIFY2(!actions.contains(action), qPrintable(action + u" allowed: "_qs + actions.join(u' ')));
        mQuitting = true; // the long-lived windows close for good
        if (unitWindow)
            unitWindow->close();
        if (QWidget *rename = service.renameWin().window)
            rename->close();
        mQuitting = false;
    }

    // Opened from the main window in front, away from the screen's centre, the information and
    // rename windows come up with their outer rectangle centred over the main window's.
    void windowsOpenCentredOverTheMainWindow_data()
    {
        QTest::addColumn<bool>("info");
        QTest::newRow("information") << true;
        QTest::newRow("rename") << false;
    }
    void windowsOpenCentredOverTheMainWindow()
    {
        QFETCH(bool, info);
        WindowFixture main;
        main.open();
        QVERIFY(QTest::qWaitForWindowExposed(main.window));
        QVERIFY(settled(*main.window));
        main.window->move(60, 40);
        main.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.window));
        QVERIFY(settled(*main.window));

        SecondaryWindows windows(windowsEnv());
        UnitWindowService service(QUrl(QStringLiteral("https://support.example.invalid/")));
        service.setFactory(&windows);
        const std::shared_ptr<Glintar> unit = bareUnit();
        const QWidgetList before = visibleWindows();
        std::shared_ptr<UnitWindow> infoWindow;
        if (info)
            infoWindow = service.GetInfo(*unit);
        else
            service.OpenRenameWindow(*unit);
        QWidget *opened = newWindow(before);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        QVERIFY(settled(*opened));
        const QPoint mainCentre = main.window->frameGeometry().center();
        auto offCentre = [&] { return (opened->frameGeometry().center() - mainCentre).manhattanLength(); };
        QTRY_VERIFY2_WITH_TIMEOUT(offCentre() <= 1,
                                  qPrintable(u"centre %1,%2 over a main window centred at %3,%4"_qs
                                                 .arg(opened->frameGeometry().center().x())
                                                 .arg(opened->frameGeometry().center().y())
                                                 .arg(mainCentre.x())
                                                 .arg(mainCentre.y())),
                                  5000);
        mQuitting = true;
        if (infoWindow)
            infoWindow->close();
        opened->close();
        mQuitting = false;
    }

    // The information and console windows are document windows: the main window, activated,
    // comes to the front over them (a window the manager keeps above its program's others would
    // hide the main window's middle, or all of it when maximised).
    void mainWindowComesToTheFrontOverTheUnitWindows_data()
    {
        QTest::addColumn<bool>("info");
        QTest::newRow("information") << true;
        QTest::newRow("console") << false;
    }
    void mainWindowComesToTheFrontOverTheUnitWindows()
    {
        QFETCH(bool, info);
        WindowFixture main;
        main.open();
        QVERIFY(QTest::qWaitForWindowExposed(main.window));
        QVERIFY(settled(*main.window));
        SecondaryWindows windows(windowsEnv());
        UnitWindowService service(QUrl(QStringLiteral("https://support.example.invalid/")));
        service.setFactory(&windows);
        const std::shared_ptr<Glintar> unit = bareUnit();
        const QWidgetList before = visibleWindows();
        const std::shared_ptr<UnitWindow> unitWindow =
            info ? service.GetInfo(*unit) : std::shared_ptr<UnitWindow>(service.OpenConsole(*unit));
        QWidget *opened = newWindow(before);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowActive(opened));
        QVERIFY(settled(*opened));

        main.window->raise();
        main.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.window));
        QTRY_VERIFY_WITH_TIMEOUT(stacking().indexOf(main.window->winId()) > stacking().indexOf(opened->winId()), 5000);
        mQuitting = true;
        unitWindow->close();
        mQuitting = false;
    }
};

GLINTAR_TEST_MAIN(TestWindowsWm)
#include "tst_windows_wm.moc"
