#pragma once
// The QApplication of Glintar Control: every event handler runs inside notify(), so an
// exception no handler caught lands here and goes to App::Event_UnhandledException. A
// terminate handler covers exceptions thrown where Qt cannot pass them on.

#include <QApplication>

class GlintarApplication final : public QApplication {
    Q_OBJECT

public:
    GlintarApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Installs the terminate handler (once per process): the bug reporter, then exit code 1.
    static void installTerminateHandler();
};
