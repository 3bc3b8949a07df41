#pragma once
// A real MainWindow on a real App (emulated units, recorded neighbours), with a keyboard whose
// Alt key the test holds, a recorded bootloader tool and the pictures of the source tree.

#include "core/PrefManager.h"
#include "mainwindow/AppDesktopQt.h"
#include "mainwindow/GLListModel.h"
#include "mainwindow/MainWindow.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace MainWindowTest {

class HeldKeyboard final : public KeyboardState {
public:
    bool altInEvent = false;
    bool altNow = false;
    bool AltKey() const override { return altInEvent; }
    bool AsyncAltKey() const override { return altNow; }
};

class RecordingKBoot final : public KBootToolSeam {
public:
    QStringList started;
    void Start(const std::shared_ptr<Glintar> &unit) override { started << unit->identity().name; }
};

struct WindowFixture {
    AppTest::Fixture fx;
    std::shared_ptr<HeldKeyboard> keyboard = std::make_shared<HeldKeyboard>();
    std::shared_ptr<RecordingKBoot> kboot = std::make_shared<RecordingKBoot>();
    std::unique_ptr<App> app;
    MainWindow *window = nullptr;

    WindowFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        PrefManager::InitPrefs(QStringLiteral("glintar-mainwindow-test"));
        QFile::remove(PrefManager::PrefFilePath());
        PrefManager::InitPrefs(QStringLiteral("glintar-mainwindow-test"));
    }
    ~WindowFixture()
    {
        app.reset();
        QFile::remove(PrefManager::PrefFilePath());
    }

    // Opens App, which makes and shows the window on the widget desktop, as the program does.
    void open()
    {
        fx.desktop = std::make_shared<AppDesktopQt>();
        AppEnvironment env = fx.environment(false);
        env.makeMainWindow = [this](App &a) {
            MainWindowServices services;
            services.keyboard = keyboard;
            services.kbootTool = kboot;
            services.picturesFolder = QStringLiteral(GLINTAR_TEST_PICTURES);
            auto made = std::make_unique<MainWindow>(a, services);
            window = made.get();
            return made;
        };
        app = std::make_unique<App>(std::move(env));
        if (!app->Event_Open())
            qFatal("App did not open");
    }

    template <class Cond> bool tickUntil(Cond cond, int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (cond())
                return true;
            app->USBCommManager();
        }
        return cond();
    }

    // Plugs in an emulated unit and runs discovery and the link until its header has arrived.
    std::shared_ptr<Glintar> plug(const QByteArray &name)
    {
        fx.hid->addUnit(AppTest::unitNamed(QStringLiteral("Glintar 3.0"), name));
        app->FindUnconnectedGlintars();
        std::shared_ptr<Glintar> found;
        tickUntil([&] {
            for (const auto &unit : app->connectedGlintars())
                if (unit->identity().name == QString::fromUtf8(name))
                    found = unit;
            return found != nullptr;
        });
        return found;
    }

    std::shared_ptr<Glintar> simulated(const QString &file)
    {
        // A copy: loading an older text-form file writes its JSON copy beside it, which must
        // not land in the checkout.
        const QString folder = fx.path(QStringLiteral("sims"));
        QDir().mkpath(folder);
        const QString copy = folder + QLatin1Char('/') + file;
        if (!QFile::exists(copy))
            QFile::copy(QStringLiteral(GLINTAR_TEST_SIMFILES "/") + file, copy);
        app->LoadSimulatedGlintar(copy);
        app->UpdateGLList();
        return app->connectedGlintars().back();
    }

    // The names of the rows, top to bottom.
    [[nodiscard]] QStringList rowNames() const
    {
        QStringList names;
        GLListModel *model = window->GLListModelOf();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->data(model->index(row), Qt::DisplayRole).toString();
        return names;
    }
};

} // namespace MainWindowTest
