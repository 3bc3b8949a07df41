#pragma once
// One Framewick application object over recorded and faked services: a recording link, a fake
// pointer and keyboard, made-up screens, a manual hold-timer clock, a recorded quit, and the
// preferences in a temporary folder. Selection reports and settings frames go in as the receiver
// hands them over.

#include "framewick/App.h"
#include "framewick/Framewick.h"
#include "framewick/QtTimerEngine.h"
#include "support/framewick/FakeInputState.h"
#include "support/framewick/ManualTimerEngine.h"
#include "support/framewick/RecordingFramewickIPC.h"

#include "core/PrefManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

namespace FramewickTest {

inline ScreenInfo screen(int left, int top, int width, int height)
{
    return ScreenInfo{QRect(left, top, width, height), QRect(left, top, width, height - 40), 1.0};
}

class FramewickFixture {
public:
    // With realTimer the control window's hold timer runs on a real QTimer.
    explicit FramewickFixture(bool realTimer = false, fw::FramewickEnvironment::ScreenPixels pixels =
                                                          fw::FramewickEnvironment::ScreenPixels::Own)
    {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        fw::FramewickEnvironment env;
        env.ipc = &ipc;
        env.input = &input;
        env.screens = [this] { return screens; };
        env.makeTimer = [this, realTimer]() -> std::unique_ptr<fw::TimerEngine> {
            if (realTimer)
                return std::make_unique<fw::QtTimerEngine>();
            auto engine = std::make_unique<ManualTimerEngine>();
            timer = engine.get();
            return engine;
        };
        env.quit = [this](int code) {
            ++quits;
            quitCode = code;
        };
        env.prefsName = QStringLiteral("com.vorlo.framewick");
        env.screenPixels = pixels;
        app = std::make_unique<fw::App>(std::move(env));
    }

    ~FramewickFixture()
    {
        app.reset();
        // Frames dropped by the application are released on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Start-up, with a preference set first when given.
    void open(const QString &lockPref = QString())
    {
        if (!lockPref.isNull()) {
            PrefManager::InitPrefs(QStringLiteral("com.vorlo.framewick"));
            PrefManager::SetPref(QStringLiteral("selectFrameLock"), lockPref);
        }
        app->Event_Open();
    }

    void report(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 aspect, qint64 width = 1920,
                qint64 height = 1080, quint8 registers = 0)
    {
        app->ReceiveSelectionReport({left, right, top, bottom, aspect, width, height, 0, registers});
    }

    fw::Framewick &frame() const { return *app->myFramewick; }

    QTemporaryDir home;
    RecordingFramewickIPC ipc;
    FakeInputState input;
    QList<ScreenInfo> screens{screen(0, 0, 1920, 1080)};
    ManualTimerEngine *timer = nullptr;
    int quits = 0;
    int quitCode = -1;
    std::unique_ptr<fw::App> app;
};

} // namespace FramewickTest
