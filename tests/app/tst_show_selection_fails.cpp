// Show Selection that cannot start Framewick, with the program's own start-up: a Wayland session
// without an X display, the socket folder refused, the executable missing, the listener failing.
// Each tells the user in one message what
// failed, and the toolbar button and the File menu item both offer Show Selection again.

#include "GlintarControl.h"
#include "device/CommState.h"
#include "device/Glintar.h"
#include "device/UnitItems.h"
#include "ipc/SocketFolder.h"
#include "mainwindow/AppDesktopQt.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/MainWindow.h"
#include "support/AppFixture.h"
#include "support/UnitEmulator.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <utility>
#include <vector>

using namespace AppTest;

class TestShowSelectionFails : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv(SocketFolder::kOverrideVariable);
        for (const auto &[name, value] : mSession) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        mSession.clear();
    }

    void toldWhatFailed_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QString>("told");
        for (const bool fromMenu : {false, true}) {
            const char *from = fromMenu ? "File menu" : "toolbar";
            QTest::addRow("Wayland session without X, %s", from)
                << QStringLiteral("wayland") << fromMenu
                << QStringLiteral("This Wayland session has no X display. The selection frame needs one");
            QTest::addRow("socket folder open to others, %s", from)
                << QStringLiteral("open folder") << fromMenu
                << QStringLiteral("IPC folder is open to other users: ");
            QTest::addRow("executable missing, %s", from)
                << QStringLiteral("no executable") << fromMenu
                << QStringLiteral("Its program is missing or cannot be run: ");
            QTest::addRow("listener fails, %s", from)
                << QStringLiteral("listener") << fromMenu
                << QStringLiteral("Glintar Control could not wait for Framewick's connection at ");
        }
    }
    void toldWhatFailed()
    {
        QFETCH(QString, cause);
        QFETCH(bool, fromMenu);
        QFETCH(QString, told);
        Fixture fx;
        // A unit in the screen-selection role, the one thing not the program's own.
        fx.hid->addUnit(GlintarTest::selectionUnit());
        fx.desktop = std::make_shared<AppDesktopQt>();

        // The resources folder holds no Framewick: the two other causes come first.
        QString folder = fx.path(QStringLiteral("ipc"));
        if (cause == QLatin1String("listener")) // longer than a socket's address can be
            folder = fx.path(QStringLiteral("ipc-") + QString(120, QLatin1Char('x')));
        QVERIFY(QDir().mkpath(folder));
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (cause == QLatin1String("open folder"))
            mode |= QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(folder, mode));
        qputenv(SocketFolder::kOverrideVariable, QFile::encodeName(folder));

        GlintarControlEnvironment env;
        env.app = fx.environment(false);
        env.app.companion.reset(); // the program's own link to Framewick
        {
            GlintarControl control(std::move(env));
            App &app = control.app();
            QCOMPARE(control.start({}), GlintarControl::Started::Running);
            MainWindow *window = control.mainWindow();
            QVERIFY(window);
            // Discovery and the unit's start-up up to its built panel, as the polling tick runs them.
            const auto ready = [&app] {
                return !app.connectedGlintars().empty() && app.connectedGlintars().front()->myOculet() &&
                       app.connectedGlintars().front()->stateMachine().commControlState() >=
                           CommState::Refresh &&
                       app.connectedGlintars().front()->stateMachine().connection().interfaceStatus == 1;
            };
            QVERIFY(QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < 200 && !ready(); ++i)
                        app.USBCommManager();
                    return ready();
                },
                20000));
            app.SelectGlintar(app.connectedGlintars().front());
            window->RefreshMenuItems(); // as the File menu does when it opens
            QAction *button = window->myToolbar()->item(UnitItems::kScreenSelect);
            QAction *menuItem = window->menuItem(UnitItems::kShowFramewick);
            QVERIFY(button && menuItem);
            QVERIFY(button->isEnabled() && menuItem->isEnabled());

            if (cause == QLatin1String("wayland")) {
                // The session as a Wayland desktop without XWayland sets it for its programs.
                setForFramewick("WAYLAND_DISPLAY", "wayland-0");
                setForFramewick("DISPLAY", QByteArray());
                setForFramewick("QT_QPA_PLATFORM", QByteArray());
            }
            (fromMenu ? menuItem : button)->trigger();
            QTRY_COMPARE(fx.ask->messages.size(), 1);
            const QString message = fx.ask->messages.first();
            QVERIFY2(message.startsWith(QStringLiteral("Framewick could not be started")),
                     qPrintable(message));
            QVERIFY2(message.contains(told), qPrintable(message));
            if (cause == QLatin1String("wayland"))
                QVERIFY2(message.contains(QStringLiteral("XWayland")), qPrintable(message));
            QCOMPARE(app.environment().companion->status(), 3);
            QCOMPARE(button->text(), QStringLiteral("Show Selection"));
            QCOMPARE(menuItem->text(), QStringLiteral("Show Selection"));

            // Asked again, it tells again: each try is the user's.
            (fromMenu ? button : menuItem)->trigger();
            QTRY_COMPARE(fx.ask->messages.size(), 2);
            QCOMPARE(button->text(), QStringLiteral("Show Selection"));
            QCOMPARE(menuItem->text(), QStringLiteral("Show Selection"));
            app.Quit();
        }
    }

private:
    // Sets (or, with a null value, unsets) a variable of this process, which Framewick inherits,
    // once the program runs; cleanup() puts it back.
    void setForFramewick(const char *name, const QByteArray &value)
    {
        mSession.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    std::vector<std::pair<const char *, QByteArray>> mSession;
};

QTEST_MAIN(TestShowSelectionFails)
#include "tst_show_selection_fails.moc"
