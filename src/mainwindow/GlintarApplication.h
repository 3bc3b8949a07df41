#pragma once
// The QApplication of Glintar Control: every event handler runs inside notify(), so an
// exception no handler caught lands here and goes to App::Event_UnhandledException of the App
// handed over with setApp. Until the bug reporter installs its native-exception hook, a
// terminate handler logs the exception and ends the process with code 1.

#include "app/App.h"

#include <QApplication>
#include <QPointer>
#include <functional>

class GlintarApplication final : public QApplication {
    Q_OBJECT

public:
    GlintarApplication(int &argc, char **argv);
    // The App that receives the exceptions of event handlers; none (or once it is gone): they
    // are logged and thrown on.
    void setApp(App *app) { mAppObject = app; }
    bool notify(QObject *receiver, QEvent *event) override;
    // Installs the fallback terminate handler (once per process): log, then exit code 1.
    static void installTerminateHandler();
    // Runs the body of a worker thread of ours: an exception that escapes it goes to
    // app.Event_UnhandledException (which hands it to the GUI thread) instead of terminating.
    static void runGuarded(App &app, const std::function<void()> &body);

private:
    QPointer<App> mAppObject;
};
