#pragma once
// An App on test doubles: emulated HID units, a fixed process list, answers recorded instead of
// message boxes, preferences from a table, temporary folders, a manual clock and no timer. Qt
// Core only: the windows are plain objects and there is no desktop, so it runs without a display.

#include "app/App.h"
#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "support/EmulatedHidBackend.h"
#include "support/RecordingAskUser.h"
#include "support/RecordingCompanionLink.h"

#include <QDir>
#include <QTemporaryDir>

namespace AppTest {

class FixedProcessList final : public Process::ProcessList {
public:
    qint64 own = 100;
    std::vector<Process::ProcessEntry> list{{100, QStringLiteral("glintar-control")}};
    qint64 currentProcessId() const override { return own; }
    std::vector<Process::ProcessEntry> processes() const override { return list; }
};

using RecordingAsk = GlintarTest::RecordingAskUser;

class TablePreferences final : public AppPreferences {
public:
    QHash<QString, QString> values;
    QString fileName;
    int reads = 0;
    void InitPrefs(const QString &name) override { fileName = name; }
    QString GetPref(const QString &key) override
    {
        ++reads;
        return values.value(key, QStringLiteral("null"));
    }
};

using RecordingCompanion = GlintarTest::RecordingCompanionLink;

class RecordingBugReporter final : public BugReporterHost {
public:
    QStringList calls;
    void init() override { calls << QStringLiteral("init"); }
    bool UnhandledException(const CaughtException &exception) override
    {
        calls << exception.type + QLatin1Char(':') + exception.message;
        return true;
    }
};

class RecordingUpdater final : public UpdaterHost {
public:
    QStringList feeds;
    int checks = 0;
    void Init(const QString &feed, const QString &) override { feeds << feed; }
    void CheckNow() override { ++checks; }
};

// Counts the windows it makes (plain objects here; a test with a display makes widgets) and the
// pages it opens.
class RecordingWindows : public AppWindowHost {
public:
    int aboutMade = 0;
    int prefsMade = 0;
    QList<QUrl> opened;
    QObject *makeAboutWindow() override
    {
        ++aboutMade;
        return makeWindow(true);
    }
    QObject *makePreferenceWindow() override
    {
        ++prefsMade;
        return makeWindow(false);
    }
    void openUrl(const QUrl &url) override { opened << url; }

protected:
    // deleteOnClose: the About window is deleted when closed, the preferences window hidden.
    virtual QObject *makeWindow(bool deleteOnClose)
    {
        Q_UNUSED(deleteOnClose);
        return new QObject;
    }
};

// The device list as the main window keeps it, without drawing: it follows the registry and
// selects the only unit when none is selected.
class RecordingMainWindow final : public MainWindowHost {
public:
    explicit RecordingMainWindow(App &owner) : app(owner) { widget.setObjectName(QStringLiteral("main")); }
    App &app;
    QObject widget;   // holds the menu items App finds by name
    QStringList rows; // unit ids
    int listUpdates = 0;
    int removeAllRows = 0;
    QStringList toolCalls;
    QObject *window() override { return &widget; }
    void UpdateGLList() override
    {
        ++listUpdates;
        rows.clear();
        for (const auto &unit : app.connectedGlintars())
            rows << unit->id();
        if (!app.selectedGL() && app.connectedGlintars().size() == 1)
            app.SelectGlintar(app.connectedGlintars().front());
    }
    void UpdateGLListItem(Glintar &) override {}
    void RemoveGLListItem(Glintar &unit) override { rows.removeAll(unit.id()); }
    void RemoveAllGLListRows() override
    {
        ++removeAllRows;
        rows.clear();
    }
    void EnableToolItem(const QString &name, bool enabled) override
    {
        toolCalls << name + (enabled ? QStringLiteral("=on") : QStringLiteral("=off"));
    }
    void SetToolItemCaption(const QString &name, const QString &caption) override
    {
        toolCalls << name + QLatin1Char(':') + caption;
    }
};

// Records every Selected call of the units; makes and builds no panel.
class RecordingPanels final : public PanelBuilder {
public:
    QStringList selected; // "<name>:true" / "<name>:false"
    std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &) override { return nullptr; }
    void BuildInterface(Glintar &) override {}
    void Selected(Glintar &unit, bool on) override
    {
        selected << unit.identity().name + (on ? QStringLiteral(":true") : QStringLiteral(":false"));
    }
};

struct Fixture {
    QTemporaryDir home;
    std::shared_ptr<GlintarTest::EmulatedHidBackend> hid =
        std::make_shared<GlintarTest::EmulatedHidBackend>();
    std::shared_ptr<FixedProcessList> processes = std::make_shared<FixedProcessList>();
    std::shared_ptr<RecordingAsk> ask = std::make_shared<RecordingAsk>();
    std::shared_ptr<TablePreferences> prefs = std::make_shared<TablePreferences>();
    std::shared_ptr<RecordingCompanion> companion = std::make_shared<RecordingCompanion>();
    std::shared_ptr<RecordingBugReporter> bugReporter = std::make_shared<RecordingBugReporter>();
    std::shared_ptr<RecordingUpdater> updater = std::make_shared<RecordingUpdater>();
    std::shared_ptr<RecordingWindows> windows = std::make_shared<RecordingWindows>();
    // Given to App when set (tests with a display); empty: App has no desktop.
    std::shared_ptr<AppDesktop> desktop;
    RecordingPanels panels;
    // The services of the units App creates (App puts itself in as their host).
    UnitContext units;
    qint64 clock = 0;
    QList<int> pauses;
    QStringList log;
    RecordingMainWindow *mainWindow = nullptr;

    Fixture()
    {
        units.setPanel(&panels);
        VorloCore::setDebugLogSink([this](const QString &line) { log << line; });
    }
    ~Fixture() { VorloCore::setDebugLogSink({}); }

    [[nodiscard]] QString path(const QString &sub) const { return home.filePath(sub); }

    AppEnvironment environment(bool withWindow = true)
    {
        AppEnvironment env;
        env.hid = hid;
        env.processes = processes;
        env.ask = ask;
        env.prefs = prefs;
        env.companion = companion;
        env.bugReporter = bugReporter;
        env.updater = updater;
        env.windows = windows;
        env.desktop = desktop;
        env.units = &units;
        if (withWindow) {
            env.makeMainWindow = [this](App &app) {
                auto window = std::make_unique<RecordingMainWindow>(app);
                mainWindow = window.get();
                return window;
            };
        }
        env.lockPlace.path = path(QStringLiteral("run/glintar-control.lock"));
        QDir().mkpath(path(QStringLiteral("run")));
        env.dataBase = path(QStringLiteral("data"));
        env.supportBase = path(QStringLiteral("support"));
        env.resourcesFolder = path(QStringLiteral("Glintar Control Resources"));
        env.pause = [this](int ms) { pauses << ms; };
        env.clockMs = [this] { return clock; };
        env.stageCode = 1; // log everything, so tests can read the INFO lines
        env.startTimer = false;
        return env;
    }

    // Log lines (without program name and time) that contain the text.
    [[nodiscard]] QStringList logLines(const QString &text) const
    {
        QStringList found;
        for (const QString &line : log) {
            if (line.contains(text))
                found << line.mid(
                    line.indexOf(QStringLiteral(" - "), line.indexOf(QStringLiteral(" - ")) + 3) + 3);
        }
        return found;
    }
};

// The bundled simulated-unit files, without the JSON copies that loading a text-form file in
// place writes beside it.
inline QStringList bundledNames()
{
    QStringList names;
    for (const QString &name :
         QDir(QStringLiteral(GLINTAR_TEST_SIMFILES)).entryList({QStringLiteral("*.sim")}, QDir::Files)) {
        if (!name.endsWith(QStringLiteral(".json.sim")))
            names << name;
    }
    return names;
}

// A unit the emulator serves under a product string.
inline GlintarTest::UnitDescription unitNamed(const QString &product, const QByteArray &name = "Unit")
{
    GlintarTest::UnitDescription d = GlintarTest::sampleUnit();
    d.productString = product;
    d.name = name;
    return d;
}

} // namespace AppTest
