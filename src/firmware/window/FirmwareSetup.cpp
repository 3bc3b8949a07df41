/*
 * Wires the firmware update to the application by filling the callbacks and pointers that
 * KBootTool and ProgramFirmware work through, then registering the update with App's unit context.
 * The tool is made first, so that it can be shared between the manual programmer and the
 * constructor. Callbacks that need App capture it by reference and ask it when they run, so App
 * must outlive both the tool and the setup.
 */
#include "firmware/window/FirmwareSetup.h"

#include "app/App.h"
#include "app/FileTypes.h"
#include "device/Glintar.h"
#include "firmware/window/LoadSoftwareWindow.h"
#include "firmware/window/kbootWindow.h"
#include "mainwindow/MessageBoxAskUser.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>

namespace {

QString openFile(const QString &title, const FileType &type)
{
    // Gives an empty text when the user cancels the dialog.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), type.dialogFilter());
}

// Narrows the tool to its Start call and shares its ownership, so the tool lives at least as long
// as this object.
class ManualProgrammer final : public KBootToolSeam {
public:
    explicit ManualProgrammer(std::shared_ptr<KBootTool> tool) : mTool(std::move(tool)) {}
    void Start(const std::shared_ptr<Glintar> &unit) override { mTool->Start(unit); }

private:
    std::shared_ptr<KBootTool> mTool;
};

} // namespace

std::shared_ptr<KBootToolSeam> FirmwareSetup::manualProgrammer(std::shared_ptr<KBootTool> kbootTool)
{
    // None without a tool: the main window then uses its own, which logs that there is none.
    if (!kbootTool)
        return nullptr;
    return std::make_shared<ManualProgrammer>(std::move(kbootTool));
}

std::shared_ptr<KBootTool> FirmwareSetup::makeKBootTool(App &app)
{
    KBootToolEnvironment env;
    env.ask = std::make_shared<MessageBoxAskUser>();
    // Counted anew at each call, so the result follows the units connected at that moment.
    env.kbootDeviceCount = [&app] {
        int count = 0;
        for (const auto &unit : app.connectedGlintars())
            count += unit->variant().kboot ? 1 : 0;
        return count;
    };
    env.rebuildList = [&app] { app.RebuildList(); };
    env.chooseImageFile = [] {
        return openFile(QStringLiteral("Choose File\u2026"), FileTypes::ApplicationOctetStream());
    };
    env.quitting = [&app] { return app.isQuitting(); };
    env.makeWindow = &kbootWindow::make;
    return std::make_shared<KBootTool>(std::move(env));
}

FirmwareSetup::FirmwareSetup(App &app, std::shared_ptr<KBootTool> kbootTool)
    : mUnits(app.unitContext()), mRegistry(app), mTool(std::move(kbootTool))
{
    ProgramFirmwareEnvironment env;
    env.registry = &mRegistry;
    env.ask = app.environment().ask ? app.environment().ask : std::make_shared<MessageBoxAskUser>();
    env.makeWindow = [](ProgramFirmware &program) -> std::shared_ptr<FirmwareWindow> {
        // Deleted later: the window is closed from inside its own button's handler.
        return std::shared_ptr<LoadSoftwareWindow>(new LoadSoftwareWindow(program),
                                                   [](LoadSoftwareWindow *window) { window->deleteLater(); });
    };
    env.chooseSoftwareFile = [](const QString &title) {
        return openFile(title, FileTypes::GlintarSoftwareFile());
    };
    env.openUrl = [&app](const QUrl &url) {
        if (app.environment().windows)
            app.environment().windows->openUrl(url);
        else
            QDesktopServices::openUrl(url);
    };
    // A plain pointer, as is the registry's: both members are declared before mFirmware and so are
    // destroyed after it. It is null when no tool was given.
    env.programmer = mTool.get();
    env.supportPage = QUrl(App::kSupportPage);
    mFirmware = std::make_unique<ProgramFirmware>(std::move(env));
    mUnits.setFirmware(mFirmware.get());
}

FirmwareSetup::~FirmwareSetup()
{
    // The destructor body runs before the members are destroyed, so the units lose their pointer
    // to the update while it still exists.
    mUnits.setFirmware(nullptr);
}
