// A test executable for tst_cannot_run: one function that passes and one that cannot run here.
#include "support/CannotRun.h"

#include <QObject>
#include <QTest>

class Probe : public QObject {
    Q_OBJECT
private slots:
    void passes() { QVERIFY(true); }
    void cannotRun()
    {
        GLINTAR_CANNOT_RUN("the probe's tool is not installed");
        QFAIL("went on after it could not run");
    }
};

GLINTAR_TEST_GUILESS_MAIN(Probe)
#include "cannot_run_probe.moc"
