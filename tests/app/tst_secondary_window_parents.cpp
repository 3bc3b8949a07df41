// Every secondary window, dialog and message box of the assembled program opens with a parent
// window (a Wayland compositor places a window over its transient parent, and nothing else):
// the windows App and the units open, the message boxes, the file dialog, the bug report, the
// update and the firmware windows, each recorded as it is shown.

#include "GlintarControl.h"
#include "bugreport/BugReporter.h"
#include "device/CommState.h"
#include "device/Glintar.h"
#include "firmware/ProgramFirmware.h"
#include "firmware/window/LoadSoftwareWindow.h"
#include "firmware/window/kbootWindow.h"
#include "mainwindow/AppDesktopQt.h"
#include "mainwindow/MainWindow.h"
#include "support/AppFixture.h"
#include "support/BugReporterFakes.h"
#include "update/UpdaterEngine.h"
#include "update/window/MessageBoxSink.h"
#include "update/window/UpdateWindow.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace AppTest;

namespace {

// Each top-level window as it is shown, after the program's own filters (installed later, so
// run earlier) have had it: its class and whether it has a transient parent.
class ShownWindows final : public QObject {
public:
    QStringList withParent;
    QStringList withoutParent;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Show || !widget || !widget->isWindow() ||
            qobject_cast<MainWindow *>(widget))
            return false;
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool && type != Qt::Sheet)
            return false;
        const QString name = QString::fromLatin1(widget->metaObject()->className());
        const bool parented = widget->windowHandle() && widget->windowHandle()->transientParent();
        (parented ? withParent : withoutParent) << name;
        return false;
    }
};

// Answers every modal window as soon as it is up, so that each nested loop returns.
class ModalCloser final : public QObject {
public:
    ModalCloser()
    {
        connect(&mTimer, &QTimer::timeout, this, [] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else if (modal)
                modal->close();
        });
        mTimer.start(5);
    }

private:
    QTimer mTimer;
};

} // namespace

class TestSecondaryWindowParents : public QObject {
    Q_OBJECT

private slots:
    void everyWindowHasItsParentWhenShown()
    {
        ShownWindows shown;
        qApp->installEventFilter(&shown);
        Fixture fx;
        fx.hid->addUnit(unitNamed(QStringLiteral("Glintar 3.0"), "Unit"));
        fx.desktop = std::make_shared<AppDesktopQt>();
        GlintarControlEnvironment env;
        env.app = fx.environment(false);
        // The program's own windows and message boxes.
        env.app.windows.reset();
        env.app.ask.reset();
        {
            GlintarControl control(std::move(env));
            App &app = control.app();
            QCOMPARE(control.start({}), GlintarControl::Started::Running);
            QVERIFY(control.mainWindow());
            const auto ready = [&app] {
                return !app.connectedGlintars().empty() &&
                       app.connectedGlintars().front()->stateMachine().commControlState() >=
                           CommState::Refresh;
            };
            QVERIFY(QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < 200 && !ready(); ++i)
                        app.USBCommManager();
                    return ready();
                },
                20000));
            app.SelectGlintar(app.connectedGlintars().front());

            ModalCloser closer;
            for (const char *item : {"MenuItemAbout", "OpenPrefWin", "GetInfo", "MI_OpenConsoleWin", "Rename",
                                     "SaveGlintarSettingstoFile"})
                app.dispatchMenuCommand(QString::fromLatin1(item), Qt::AltModifier);
            app.environment().ask->showMessage(AskUser::Icon::Note, QStringLiteral("A note."));
            (void)app.environment().ask->askCaution(QStringLiteral("Go on?"), QString(), QStringLiteral("Go"),
                                                    QStringLiteral("Other"));
            BugReportTest::Fixture reports;
            BugReporter reporter(reports.services());
            reporter.exec();
            ProgramFirmware firmware{ProgramFirmwareEnvironment{}};
            LoadSoftwareWindow software(firmware);
            software.show();
            UpdaterEngine::Engine updater{UpdaterEngine::Environment{}};
            UpdateWindow offer(updater);
            offer.show();
            MessageBoxSink().showMessage(QStringLiteral("No update."));
            const auto tool = FirmwareSetup::makeKBootTool(app);
            const auto programmer = kbootWindow::make(*tool);
            programmer->showModal();
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // The About window goes on its close, as the user's would.
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->inherits("AboutWindow"))
                    window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app.Quit();
        }
        qApp->removeEventFilter(&shown);
        QVERIFY2(shown.withoutParent.isEmpty(), qPrintable(shown.withoutParent.join(u' ')));
        for (const char *name :
             {"AboutWindow", "PreferenceWindow", "InfoWindow", "ConsoleWindow", "RenameWindow", "QFileDialog",
              "QMessageBox", "BugReporter", "LoadSoftwareWindow", "kbootWindow", "UpdateWindow"})
            QVERIFY2(shown.withParent.contains(QString::fromLatin1(name)), name);
    }
};

QTEST_MAIN(TestSecondaryWindowParents)
#include "tst_secondary_window_parents.moc"
