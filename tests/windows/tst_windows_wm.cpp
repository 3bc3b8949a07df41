// The secondary windows and the update window under a real window manager (openbox): the
// actions the manager allows on each (its _NET_WM_ALLOWED_ACTIONS: the buttons it draws and the
// menu it offers), the information, rename, console and preferences windows opening centred over
// the real main window in front (the frame-colour dialog over the preferences window, the About
// window on the main screen), and the main window coming to the front over the unit's windows. With
// GLINTAR_SCREENSHOT_DIR set it saves the screen with the centred windows for a person to look at.
#include "UpdaterFixture.h"
#include "core/VorloCore.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WindowMenu.h"
#include "device/Glintar.h"
#include "panel/UnitWindowService.h"
#include "platform/picturebutton/PictureButton.h"
#include "platform/window/LiveFrame.h"
#include "support/CannotRun.h"
#include "support/MainWindowFixture.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"
#include "support/WindowManagerWait.h"
#include "update/UpdaterEngine.h"
#include "update/window/UpdateWindow.h"
#include "windows/PreferenceToolbar.h"
#include "windows/PreferenceWindow.h"
#include "windows/SecondaryWindows.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace MainWindowTest;
using GlintarTest::settled;

namespace {

// What xprop prints for the property, or nothing when it does not answer in 5 s.
QString xprop(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), arguments);
    return process.waitForFinished(5000) ? QString::fromLatin1(process.readAllStandardOutput()) : QString();
}

// The actions the window manager allows on the top-level window, without their prefix
// (CLOSE, MINIMIZE, ...); empty until it has managed the window.
QStringList allowedActions(const QWidget &window)
{
    static const QRegularExpression atom(QStringLiteral("_NET_WM_ACTION_([A-Z_]+)"));
    QStringList actions;
    const QString out = xprop({QStringLiteral("-id"), QString::number(window.winId()),
                               QStringLiteral("-notype"), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    for (auto it = atom.globalMatch(out); it.hasNext();)
        actions << it.next().captured(1);
    return actions;
}

// The managed windows from bottom to top, as the window manager stacks them.
QList<WId> stacking()
{
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    QList<WId> ids;
    const QString out = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    for (auto it = id.globalMatch(out); it.hasNext();)
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    return ids;
}

QWidgetList visibleWindows()
{
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<QMenu *>(w))
            shown << w;
    }
    return shown;
}

// The one window shown since before was taken; null when none or several.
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

// Opens the real main window on a real App and waits until the window manager has framed it.
bool openFramed(WindowFixture &main)
{
    main.open();
    return QTest::qWaitForWindowExposed(main.window) && settled(*main.window);
}

// A unit's windows as the program opens them: the real window factory behind the unit window
// service, on a bare unit. Closes them for good (as on quitting) when it goes.
struct UnitWindows {
    bool quitting = false;
    SecondaryWindows windows{environment()};
    UnitWindowService service{QUrl(QStringLiteral("https://support.example.invalid/"))};
    std::shared_ptr<Glintar> unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    std::vector<std::shared_ptr<UnitWindow>> kept;

    UnitWindows()
    {
        service.setFactory(&windows);
        GlintarTest::setUp(*unit, [](GlintarIdentity &identity) {
            identity.name = QStringLiteral("Studio A");
            identity.modelNumber = QStringLiteral("GL 40");
            identity.serialNumber = QStringLiteral("S123");
        });
    }
    ~UnitWindows()
    {
        quitting = true;
        for (const auto &window : kept)
            window->close();
        if (QWidget *rename = service.renameWin().window)
            rename->close();
    }

    [[nodiscard]] WindowsEnvironment environment()
    {
        WindowsEnvironment env;
        env.isQuitting = [this] { return quitting; };
        env.resourcesFolder = QStringLiteral(GLINTAR_RESOURCES_SOURCE);
        env.shortVersion = QStringLiteral("3.2.2");
        return env;
    }

    // Opens the unit's "info", "console" or "rename" window; the window it showed, or null.
    QWidget *open(const QString &kind)
    {
        const QWidgetList before = visibleWindows();
        if (kind == u"info")
            kept.push_back(service.GetInfo(*unit));
        else if (kind == u"console")
            kept.push_back(service.OpenConsole(*unit));
        else
            service.OpenRenameWindow(*unit);
        return newWindow(before);
    }
};

// App's own windows (preferences, About) from the real window factory, as the program makes
// them, still counted.
class FactoryWindows final : public AppTest::RecordingWindows {
public:
    explicit FactoryWindows(SecondaryWindows &factory) : mFactory(factory) {}
    QObject *makeAboutWindow() override
    {
        ++aboutMade;
        return mFactory.makeAboutWindow();
    }
    QObject *makePreferenceWindow() override
    {
        ++prefsMade;
        return mFactory.makePreferenceWindow();
    }

private:
    SecondaryWindows &mFactory;
};

} // namespace

class TestWindowsWm : public QObject {
    Q_OBJECT

    QTemporaryDir mHome; // the preferences live here, not in the user's home
    QMenu mWindowMenu;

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
    void cleanupTestCase() { VorloCore::setDebugLogSink({}); }

    // Each window's title-bar buttons, read back from the window manager. Beside the close box:
    // no window may go full screen; the information, preferences and About windows have a fixed
    // size and no maximise; the rename window also has a minimise box; the console is resizable
    // and has minimise and maximise; the update window is resizable with a minimise box.
    void windowManagerAllowsTheWindowsButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QStringList>("refused");
        const QStringList fixed{u"MAXIMIZE_HORZ"_qs, u"MAXIMIZE_VERT"_qs, u"FULLSCREEN"_qs, u"RESIZE"_qs};
        const QStringList closeMove{u"CLOSE"_qs, u"MOVE"_qs};
        QTest::newRow("information") << u"info"_qs << closeMove << fixed;
        QTest::newRow("preferences") << u"prefs"_qs << closeMove << fixed;
        QTest::newRow("About") << u"about"_qs << closeMove << fixed;
        QTest::newRow("rename") << u"rename"_qs << closeMove + QStringList{u"MINIMIZE"_qs} << fixed;
        QTest::newRow("console") << u"console"_qs
                                 << closeMove + QStringList{u"MINIMIZE"_qs, u"RESIZE"_qs, u"MAXIMIZE_HORZ"_qs,
                                                            u"MAXIMIZE_VERT"_qs}
                                 << QStringList{u"FULLSCREEN"_qs};
        QTest::newRow("update") << u"update"_qs << closeMove + QStringList{u"MINIMIZE"_qs, u"RESIZE"_qs}
                                << QStringList{u"FULLSCREEN"_qs};
    }
    void windowManagerAllowsTheWindowsButtons()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, refused);

        UnitWindows unitWindows;
        GlintarTest::UpdaterFixture updater;
        std::unique_ptr<UpdaterEngine::Engine> engine;
        std::unique_ptr<QWidget> owned;
        QWidget *shown = nullptr;
        if (window == u"prefs" || window == u"about") {
            owned.reset(window == u"prefs" ? unitWindows.windows.makePreferenceWindow()
                                           : unitWindows.windows.makeAboutWindow());
            owned->show();
            shown = owned.get();
        } else if (window == u"update") {
            engine = std::make_unique<UpdaterEngine::Engine>(updater.environment());
            UpdateWindow &offer = GlintarTest::updateWindow(*engine);
            offer.Init(u"3.3"_qs, QString(), u"https://updates.example.invalid/i.exe"_qs, 1, u"00"_qs,
                       u"Glintar Control"_qs);
            shown = &offer;
        } else {
            shown = unitWindows.open(window);
        }
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QVERIFY2(settled(*shown), "the window manager never framed the window");
        QStringList actions;
        QTRY_VERIFY_WITH_TIMEOUT(!(actions = allowedActions(*shown)).isEmpty(), 5000);
        for (const QString &action : allowed)
            QVERIFY2(actions.contains(action),
                     qPrintable(action + u" missing from "_qs + actions.join(u' ')));
        for (const QString &action : refused)
            QVERIFY2(!actions.contains(action), qPrintable(action + u" allowed: "_qs + actions.join(u' ')));
    }

    // Each window opens with its outer rectangle centred over the outer rectangle of the window
    // in front, where the command came from: the information, rename, console and preferences
    // windows over the main window (away from the screen's centre), the preferences window's
    // frame-colour dialog over the preferences window (moved away from the main window), under
    // a title that says what it is for. The About window opens centred on the main screen.
    void windowsOpenCentredOverTheWindowInFront_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("information") << u"info"_qs;
        QTest::newRow("rename") << u"rename"_qs;
        QTest::newRow("console") << u"console"_qs;
        QTest::newRow("preferences") << u"prefs"_qs;
        QTest::newRow("colour dialog") << u"colour"_qs;
        QTest::newRow("About") << u"about"_qs;
    }
    void windowsOpenCentredOverTheWindowInFront()
    {
        QFETCH(QString, window);
        UnitWindows unitWindows;
        WindowFixture main;
        main.fx.windows = std::make_shared<FactoryWindows>(unitWindows.windows);
        QVERIFY(openFramed(main));
        main.window->move(60, 40);
        main.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.window));
        QVERIFY(settled(*main.window));

        QWidget *over = main.window;
        QWidget *opened = nullptr;
        std::unique_ptr<QWidget> prefsKept; // App keeps its preferences window for the run
        QPointer<QWidget> about;            // deleted on close
        if (window == u"about") {
            const QWidgetList before = visibleWindows();
            main.app->dispatchMenuCommand(u"MenuItemAbout"_qs, Qt::NoModifier);
            about = qobject_cast<QWidget *>(main.app->aboutWin.data());
            opened = newWindow(before);
            QVERIFY(opened && opened == about);
        } else if (window == u"prefs" || window == u"colour") {
            const QWidgetList before = visibleWindows();
            QVERIFY(main.app->dispatchMenuCommand(u"OpenPrefWin"_qs, Qt::NoModifier));
            prefsKept.reset(qobject_cast<QWidget *>(main.app->prefWin.data()));
            opened = newWindow(before);
            QVERIFY(opened && opened == prefsKept.get());
        } else {
            opened = unitWindows.open(window);
        }
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        QVERIFY(settled(*opened));

        if (window == u"colour") {
            auto *prefs = qobject_cast<PreferenceWindow *>(opened);
            QVERIFY(prefs);
            prefs->move(900, 330);
            QVERIFY(settled(*prefs));
            QVERIFY(QTest::qWaitForWindowActive(prefs));
            QAction *selection =
                VorloCoreGUI::FindToolItem(prefs->myPreferenceToolbar, u"ScreenSelectionPrefsTB"_qs);
            QVERIFY(selection);
            QTest::mouseClick(prefs->myPreferenceToolbar->widgetForAction(selection), Qt::LeftButton);
            QTest::mouseClick(prefs->ChangeColorButton, Qt::LeftButton);
            QVERIFY(prefs->ColorPicker1 && prefs->ColorPicker1->isVisible());
            over = prefs;
            opened = prefs->ColorPicker1;
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            QVERIFY(settled(*opened));
        }
        // The About window is centred on the main screen, whatever is in front.
        const QPoint overCentre = window == u"about"
                                      ? QGuiApplication::primaryScreen()->availableGeometry().center()
                                      : LiveFrame::outerRect(*over).center();
        const auto centre = [opened] { return LiveFrame::outerRect(*opened).center(); };
        // Within a pixel each way: an odd difference of widths or heights has no exact middle.
        QTRY_VERIFY2_WITH_TIMEOUT(
            qAbs(centre().x() - overCentre.x()) <= 1 && qAbs(centre().y() - overCentre.y()) <= 1,
            qPrintable(u"centred at %1,%2 over a window centred at %3,%4"_qs.arg(centre().x())
                           .arg(centre().y())
                           .arg(overCentre.x())
                           .arg(overCentre.y())),
            5000);
        if (window == u"colour") {
            QTRY_VERIFY_WITH_TIMEOUT(xprop({u"-id"_qs, QString::number(opened->winId()), u"_NET_WM_NAME"_qs})
                                         .contains(u"\"Framewick Color\""_qs),
                                     5000);
        }
        // With GLINTAR_SCREENSHOT_DIR set (scripts/screenshot): the screen, frames and all.
        if (const QString dir = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QTest::qWait(100);
            const QString name = window == u"colour"  ? u"colour-over-preferences.png"_qs
                                 : window == u"about" ? u"about-on-main-screen.png"_qs
                                                      : window + u"-over-main-window.png"_qs;
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name)));
        }
        delete about.data();
    }

    // The information and console windows are document windows: the main window, activated,
    // comes to the front over them (a window the manager kept above its program's others would
    // hide the main window's middle, or all of it when maximised).
    void mainWindowComesToTheFrontOverTheUnitWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("information") << u"info"_qs;
        QTest::newRow("console") << u"console"_qs;
    }
    void mainWindowComesToTheFrontOverTheUnitWindows()
    {
        QFETCH(QString, window);
        WindowFixture main;
        QVERIFY(openFramed(main));
        UnitWindows unitWindows;
        QWidget *opened = unitWindows.open(window);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowActive(opened));
        QVERIFY(settled(*opened));

        main.window->raise();
        main.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.window));
        QTRY_VERIFY_WITH_TIMEOUT(
            stacking().indexOf(main.window->winId()) > stacking().indexOf(opened->winId()), 5000);
    }
};

GLINTAR_TEST_MAIN(TestWindowsWm)
#include "tst_windows_wm.moc"
