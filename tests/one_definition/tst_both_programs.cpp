// Both programs' libraries linked into one executable: Glintar Control's App and its end of the
// companion link beside Framewick's App and its end. Each object runs its own class's code (its
// own meta-object and virtual table), which two classes of one global name in one executable
// cannot promise: the linker keeps one copy of what they share and both run it.

#include "app/App.h"
#include "companion_link/FramewickIPC.h"
#include "framewick/App.h"
#include "framewick/ipc/GlintarIPC.h"
#include "support/framewick/FramewickFixture.h"

#include <QTest>

class TestBothPrograms : public QObject {
    Q_OBJECT

private slots:
    void eachProgramsAppRunsItsOwnCode()
    {
        App control{AppEnvironment{}};
        FramewickTest::FramewickFixture framewick;
        QObject *framewickApp = framewick.app.get();
        QCOMPARE(control.metaObject()->className(), "App");
        QCOMPARE(framewickApp->metaObject()->className(), "fw::App");
        QVERIFY(qobject_cast<App *>(&control));
        QVERIFY(!qobject_cast<App *>(framewickApp));
        QVERIFY(qobject_cast<fw::App *>(framewickApp));
        QVERIFY(control.connectedGlintars().empty());
        QCOMPARE(framewick.ipc.initCalls, 0);
    }

    void eachEndOfTheLinkRunsItsOwnCode()
    {
        FramewickIPC control{FramewickIPC::Environment{}};
        fw::GlintarIPC framewick{fw::GlintarIPC::Options{}};
        QCOMPARE(control.metaObject()->className(), "FramewickIPC");
        QCOMPARE(framewick.metaObject()->className(), "fw::GlintarIPC");
        QVERIFY(!qobject_cast<FramewickIPC *>(static_cast<QObject *>(&framewick)));
        // Framewick's interface, called through its own virtual table: no talker before Init.
        const fw::FramewickIPC &framewickEnd = framewick;
        QVERIFY(!framewickEnd.hasTalker());
    }
};

QTEST_MAIN(TestBothPrograms)
#include "tst_both_programs.moc"
