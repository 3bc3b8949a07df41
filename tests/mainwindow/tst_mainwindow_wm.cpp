// The main window under a real window manager, which frames it only once it is mapped: moved,
// closed and opened again three times, it comes back to the same outer rectangle and saves the
// same keys. Catches a restore that measures the frame before it exists (the window then grows
// and climbs by the title bar's height on every start).
#include "support/CannotRun.h"
#include "support/MainWindowFixture.h"
#include "support/WindowManagerWait.h"

#include <QTemporaryDir>
#include <QTest>

using namespace MainWindowTest;
using GlintarTest::settled;

namespace {
const QStringList kKeys{QStringLiteral("top"), QStringLiteral("left"), QStringLiteral("width"),
                        QStringLiteral("height"), QStringLiteral("screen")};

QStringList savedKeys()
{
    QStringList values;
    for (const QString &key : kKeys)
        values << PrefManager::GetPref(QStringLiteral("Glintar Control-win-") + key);
    return values;
}

} // namespace

class TestMainWindowWm : public QObject {
    Q_OBJECT

    QTemporaryDir mHome; // the fixture's preferences live here, not in the user's home

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GLINTAR_CANNOT_RUN("needs X with a window manager (runs under tests/support/run-with-wm)");
        QVERIFY(mHome.isValid());
        qputenv("HOME", mHome.path().toUtf8());
    }

    void placeSurvivesRestarts()
    {
        WindowFixture w;
        w.open();
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY2(settled(*w.window), "the window manager never framed the window");
        w.window->move(240, 130); // the outer top-left, as a user drags the title bar
        QVERIFY(settled(*w.window));
        const QRect outer = w.window->frameGeometry();
        QCOMPARE(outer.topLeft(), QPoint(240, 130));
        QVERIFY(!w.window->Event_CancelClose(true)); // closed as on quitting: saves its place
        const QStringList keys = savedKeys();
        QVERIFY2(!keys.contains(QStringLiteral("null")), qPrintable(keys.join(u' ')));

        for (int start = 1; start <= 3; ++start) {
            w.app.reset();
            PrefManager::InitPrefs(QStringLiteral("glintar-mainwindow-test")); // the next run reads the file
            w.open();
            QVERIFY(QTest::qWaitForWindowExposed(w.window));
            QVERIFY(settled(*w.window));
            QCOMPARE(w.window->frameGeometry(), outer);
            QVERIFY(!w.window->Event_CancelClose(true));
            QCOMPARE(savedKeys(), keys);
        }
    }
};

GLINTAR_TEST_MAIN(TestMainWindowWm)
#include "tst_mainwindow_wm.moc"
