// What App does for the companion link: the tool caption and the menu text set apart (the
// companion leaving shows "Show Selection" and "Show Framewick"), and the options request 0xF5
// making the preferences window once through the window factory and showing its Selection page.

#include "app/App.h"
#include "app/PreferenceWindowView.h"
#include "companion_link/FramewickIPC.h"
#include "ipc/ControlBlock.h"
#include "mainwindow/AppDesktopQt.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace {
class PrefWindowStub final : public QWidget, public PreferenceWindowView {
public:
    QList<int> sections;
    void ShowPrefSection(int index) override { sections << index; }
};

class PrefWindowFactory final : public AppWindowHost {
public:
    int made = 0;
    QPointer<PrefWindowStub> last;
    QWidget *makePreferenceWindow() override
    {
        ++made;
        last = new PrefWindowStub;
        return last;
    }
    QObject *makeAboutWindow() override { return nullptr; }
    void openUrl(const QUrl &) override {}
};
} // namespace

using AppTest::Fixture;

class TestAppCompanionHost : public QObject {
    Q_OBJECT

private slots:
    void captions_set_apart_and_preferences_on_request()
    {
        Fixture fx;
        fx.desktop = std::make_shared<AppDesktopQt>(); // the preferences window is a widget
        auto factory = std::make_shared<PrefWindowFactory>();
        AppEnvironment env = fx.environment();
        env.windows = factory;
        auto app = std::make_unique<App>(std::move(env));
        QVERIFY(app->Event_Open());
        auto *menuItem = new QAction(QStringLiteral("Hide Selection"), fx.mainWindow->window());
        menuItem->setObjectName(QStringLiteral("MI_ShowFramewick"));

        app->SetScreenSelectToolCaption(QStringLiteral("Show Selection"));
        app->SetShowFramewickMenuText(QStringLiteral("Show Framewick"));
        QCOMPARE(fx.mainWindow->toolCalls, QStringList{QStringLiteral("ScreenSelectTB:Show Selection")});
        QCOMPARE(menuItem->text(), QStringLiteral("Show Framewick"));

        // The options frame from the companion, through the link as the program wires it: the
        // host is the one App put into the units' services.
        FramewickIPC::Environment linkEnv;
        linkEnv.units = &app->unitContext();
        FramewickIPC link(std::move(linkEnv));
        link.ReceiveOculetMsg(ControlBlock::build(ControlBlock::kShowPreferences));
        QCOMPARE(factory->made, 1);
        QVERIFY(factory->last);
        QVERIFY(factory->last->isVisible());
        QCOMPARE(factory->last->sections, QList<int>{1});
        QCOMPARE(app->prefWin.data(), static_cast<QObject *>(factory->last.data()));

        link.ReceiveOculetMsg(ControlBlock::build(ControlBlock::kShowPreferences));
        QCOMPARE(factory->made, 1); // made once, shown again
        QCOMPARE(factory->last->sections, (QList<int>{1, 1}));
        delete factory->last.data();
        app.reset();
    }

    void no_preferences_window_says_so()
    {
        Fixture fx;
        AppEnvironment env = fx.environment();
        env.windows.reset();
        App app(std::move(env));
        QVERIFY(app.Event_Open());
        app.ShowSelectionPreferences();
        QCOMPARE(fx.logLines(QStringLiteral("No preferences window")).size(), 1);
    }
};

QTEST_MAIN(TestAppCompanionHost)
#include "tst_app_companion_host.moc"
