// Framewick under X with the scale factors a user or a KDE session may set for every program
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS): the program's set-up turns them off, so that its
// screens, and the frame laid over them, are the X screen's own pixels.

#include "core/ScreenInfo.h"
#include "framewick/FramewickEnvironment.h"
#include "framewick/FramewickMain.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestFramewickUnscaled : public QObject {
    Q_OBJECT

private slots:
    void screensAreTheDisplaysPixels()
    {
        const fw::FramewickEnvironment env = fw::FramewickEnvironment::forThisMachine(nullptr, nullptr);
        const QList<ScreenInfo> screens = env.screens();
        QCOMPARE(screens.size(), 1);
        QCOMPARE(screens.first().bounds, QRect(0, 0, 1600, 1000)); // the server's screen
        QCOMPARE(screens.first().scaleFactor, 1.0);
        QCOMPARE(env.screenPixels, fw::FramewickEnvironment::ScreenPixels::Own);
        QWidget window;
        window.setGeometry(100, 100, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatioF(), 1.0);
        // Nor do they reach anything Framewick might start.
        QVERIFY(qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"));
        QVERIFY(qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"));
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_SCREEN_SCALE_FACTORS", "1.5");
    fw::prepareFramewickPlatform();
    QApplication app(argc, argv);
    TestFramewickUnscaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_framewick_unscaled.moc"
