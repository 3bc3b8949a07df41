// An exception that escapes an event handler reaches App's unhandled-exception event.
#include "AppFixture.h"
#include "app/GlintarApplication.h"

#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace AppTest;

class TestUnhandledException : public QObject {
    Q_OBJECT

private slots:
    void escapingExceptionGoesToTheBugReporter()
    {
        Fixture fx;
        App app(fx.environment());
        QVERIFY(app.Event_Open());
        QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
        QTRY_COMPARE(fx.bugReporter->calls.size(), 2); // "init", then the report
        QVERIFY(fx.bugReporter->calls.last().endsWith(QStringLiteral(":handler failed")));
        QVERIFY(fx.bugReporter->calls.last().contains(QStringLiteral("runtime_error")));
    }
};

int main(int argc, char *argv[])
{
    GlintarApplication app(argc, argv);
    TestUnhandledException test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unhandled_exception.moc"
