// An exception that escapes an event handler reaches App's unhandled-exception event.
#include "mainwindow/GlintarApplication.h"
#include "platform/crash/RuntimeException.h"
#include "support/AppFixture.h"

#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <thread>

using namespace AppTest;

class TestUnhandledException : public QObject {
    Q_OBJECT

private slots:
    void escapingExceptionGoesToTheBugReporter()
    {
        Fixture fx;
        App app(fx.environment());
        QVERIFY(app.Event_Open());
        static_cast<GlintarApplication *>(QCoreApplication::instance())->setApp(&app);
        QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
        QTRY_COMPARE(fx.bugReporter->calls.size(), 2); // "init", then the report
        // The class name is the readable one, not the mangled type name.
        QCOMPARE(fx.bugReporter->calls.last(), QStringLiteral("std::runtime_error:handler failed"));
    }

    void workerBodyHandsItsExceptionToTheBugReporter()
    {
        Fixture fx;
        App app(fx.environment());
        QVERIFY(app.Event_Open());
        bool returned = false;
        std::thread worker([&returned, &app] {
            GlintarApplication::runGuarded(
                app, [] { throw RuntimeException(QStringLiteral("worker failed"), 9); });
            returned = true;
        });
        worker.join();
        QVERIFY(returned); // handled: the thread ends normally instead of terminating
        QCOMPARE(fx.bugReporter->calls.last(), QStringLiteral("RuntimeException:worker failed"));
    }
};

int main(int argc, char *argv[])
{
    GlintarApplication app(argc, argv);
    TestUnhandledException test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unhandled_exception.moc"
