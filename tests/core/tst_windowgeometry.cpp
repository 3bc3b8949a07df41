/*
 * Checks the arithmetic that picks a screen for a window, stores its position and fits it back
 * onto the screens present now. Screens are plain rectangles passed in as lists and the window is
 * a fake with a fixed title bar, so the expected numbers do not depend on the machine. Before each
 * test function or data row, init() points the preferences at a new temporary folder. The save and
 * restore tests then go through PrefManager's stored text values, written by SetWindowPosition or
 * put there directly by save(), and read the result from the fake's content rectangle.
 */
#include "core/PrefManager.h"
#include "core/ScreenGeometry.h"
#include "core/VorloCore.h"
#include "core/WindowPlacement.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(ScreenLayout)

using namespace Qt::StringLiterals;

namespace {
// The available area takes its left and width from the full screen, so a bar can only sit at the
// top or bottom. screen(1920, 0, 1280, 1024, 24, 1000) has an available area from y 24 to 1024.
ScreenInfo screen(int x, int y, int w, int h, int availTop, int availHeight)
{
    return ScreenInfo{QRect(x, y, w, h), QRect(x, availTop, w, availHeight), 1.0};
}

// A primary of 1920 x 1080 with a 40-point task bar at the bottom, and a 1280 x 1024 screen to
// its right with a 24-point bar at the top.
const QList<ScreenInfo> kTwoScreens{screen(0, 0, 1920, 1080, 0, 1040), screen(1920, 0, 1280, 1024, 24, 1000)};
// The same two and a third of 1280 x 1024 to the left of the primary, 200 points higher.
const QList<ScreenInfo> kThreeScreens{kTwoScreens[0], kTwoScreens[1],
                                      screen(-1280, -200, 1280, 1024, -200, 984)};

// A window as the position helpers see it: a 30-point title bar above the content, no lower frame.
class FakeWindow : public WindowPlacement {
public:
    explicit FakeWindow(QRect rect, QString title = QStringLiteral("Glintar Control"))
        : content(rect), windowTitle(std::move(title))
    {
    }
    QString title() const override { return windowTitle; }
    QRect contentRect() const override { return content; }
    void setContentRect(const QRect &rect) override
    {
        content = rect;
        // Counts calls, not differences, so 0 proves the window was left untouched rather than
        // moved and put back.
        ++changes;
    }
    // Content (100, 200, 800, 600) gives an outer rectangle of (100, 170, 800, 630); the expected
    // tops and heights below rest on these 30 points.
    QRect outerRect() const override { return content.adjusted(0, -30, 0, 0); }

    QRect content;
    QString windowTitle;
    int changes = 0;
};
} // namespace

class TestWindowGeometry : public QObject {
    Q_OBJECT

private:
    // Owns the folder of the running test; replacing it in init() deletes the one before with its
    // files.
    std::unique_ptr<QTemporaryDir> mHome;

    // Writes the keys directly, so a row can present missing, "null" or fractional values. The
    // list follows the order of the suffixes and holds at most five entries; a shorter one leaves
    // the remaining keys unset.
    void save(const QString &name, const QStringList &values) // top, left, width, height, screen
    {
        const QStringList suffixes{u"-win-top"_s, u"-win-left"_s, u"-win-width"_s, u"-win-height"_s,
                                   u"-win-screen"_s};
        for (int i = 0; i < values.size(); ++i) {
            // Skipping the empty text keeps the key absent; storing it would test a key that
            // exists with an empty value.
            if (!values[i].isEmpty())
                PrefManager::SetPref(name + suffixes[i], values[i]);
        }
    }

private slots:
    void init()
    {
        mHome = std::make_unique<QTemporaryDir>();
        QVERIFY(mHome->isValid());
        // Set before InitPrefs(), so that preferences kept under the XDG config folder land in the
        // temporary one and no row sees keys saved by another.
        qputenv("XDG_CONFIG_HOME", mHome->path().toUtf8());
        VorloCore::setDebugLogSink([](const QString &) {});
        PrefManager::InitPrefs(QStringLiteral("com.vorlo.glintar-test"));
    }
    void cleanup() { VorloCore::setDebugLogSink({}); }

    void desktopBounds_data()
    {
        QTest::addColumn<QList<ScreenInfo>>("screens");
        QTest::addColumn<ScreenLayout>("layout");
        QTest::newRow("one screen") << QList<ScreenInfo>{screen(0, 0, 1920, 1080, 0, 1040)}
                                    << ScreenLayout{1920, 1080, 0, 0};
        // The bounds run from x -1280 to 1920, which is 3200 wide, and adding the shift of 1280
        // brings the leftmost edge to 0.
        QTest::newRow("second screen to the left")
            << QList<ScreenInfo>{screen(0, 0, 1920, 1080, 0, 1040), screen(-1280, 0, 1280, 1024, 0, 1024)}
            << ScreenLayout{3200, 1080, 1280, 0};
        QTest::newRow("three screens, one higher") << kThreeScreens << ScreenLayout{4480, 1280, 1280, 200};
        // The box starts at the origin even when no screen does: 100 + 800 = 900 wide, 50 + 600 =
        // 650 high, with no shift.
        QTest::newRow("box holds the origin")
            << QList<ScreenInfo>{screen(100, 50, 800, 600, 50, 600)} << ScreenLayout{900, 650, 0, 0};
        QTest::newRow("no screens") << QList<ScreenInfo>{} << ScreenLayout{0, 0, 0, 0};
    }
    void desktopBounds()
    {
        QFETCH(QList<ScreenInfo>, screens);
        QFETCH(ScreenLayout, layout);
        const ScreenLayout got = ScreenGeometry::GetDesktopBounds(screens);
        QCOMPARE(got.totalWidth, layout.totalWidth);
        QCOMPARE(got.totalHeight, layout.totalHeight);
        QCOMPARE(got.shiftX, layout.shiftX);
        QCOMPARE(got.shiftY, layout.shiftY);
    }

    void whatScreen_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("useAvailable");
        QTest::addColumn<int>("index");
        // A screen's right edge is inclusive here, so x 1920 lies on both screens and the lower
        // index wins.
        QTest::newRow("border goes to the lower index") << 1920 << 500 << false << 0;
        QTest::newRow("just right of the border") << 1921 << 500 << false << 1;
        QTest::newRow("left of every screen") << -1 << 500 << false << -1;
        QTest::newRow("one past the bottom edge still counts") << 100 << 1080 << false << 0;
        QTest::newRow("below every screen") << 100 << 1081 << false << -1;
        // y 1060 is within the full height of 1080 but past the available 1040, and x 100 is left
        // of screen 1.
        QTest::newRow("available area: height shrinks") << 100 << 1060 << true << -1;
        QTest::newRow("available area: left and top stay") << 1920 << 0 << true << 0;
    }
    void whatScreen()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, useAvailable);
        QFETCH(int, index);
        QCOMPARE(ScreenGeometry::WhatScreen(kTwoScreens, x, y, useAvailable), index);
    }

    void findBestScreen_data()
    {
        QTest::addColumn<QList<ScreenInfo>>("screens");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("index");
        QTest::newRow("single screen, window anywhere")
            << QList<ScreenInfo>{kTwoScreens[0]} << QRect(5000, 5000, 10, 10) << 0;
        // The window spans x 1800 to 2200, which puts 120 points on screen 0 and 280 on screen 1.
        QTest::newRow("larger part on screen 1") << kTwoScreens << QRect(1800, 100, 400, 300) << 1;
        QTest::newRow("larger part on screen 0") << kTwoScreens << QRect(1600, 100, 400, 300) << 0;
        // x 1720 to 2120 splits into 200 and 200. The tie goes to the higher index, the opposite
        // of WhatScreen on a shared border.
        QTest::newRow("equal parts: higher index") << kTwoScreens << QRect(1720, 100, 400, 300) << 1;
        QTest::newRow("top above every screen") << kTwoScreens << QRect(1950, -50, 400, 300) << 0;
        // A top of 1024 already counts as below screen 1, whereas WhatScreen includes the bottom
        // edge. Screen 0 holds that y but shares no width with the window, so 0 is the fallback.
        QTest::newRow("top below screen 1's bottom edge") << kTwoScreens << QRect(1950, 1024, 400, 20) << 0;
        QTest::newRow("no horizontal overlap") << kTwoScreens << QRect(4000, 100, 400, 300) << 0;
        // Screen 0 has the larger share of the width, 300 points against 100, but starts at y 0.
        // The top of -100 lies only in screen 2, which runs from -200 to 824.
        QTest::newRow("only the higher left screen holds the top")
            << kThreeScreens << QRect(-100, -100, 400, 300) << 2;
    }
    void findBestScreen()
    {
        QFETCH(QList<ScreenInfo>, screens);
        QFETCH(QRect, window);
        QFETCH(int, index);
        QCOMPARE(ScreenGeometry::FindBestScreen(window, screens), index);
    }

    void trueValuesKeepTheFrame()
    {
        FakeWindow w(QRect(100, 200, 800, 600));
        QCOMPARE(w.trueTop(), 170);
        QCOMPARE(w.trueHeight(), 630);
        QCOMPARE(w.trueLeft(), 100);
        QCOMPARE(w.trueWidth(), 800);
        // Writing back the value just read must change nothing. A setter that took the outer top
        // for the content top would move the window up by 30 points at each restore.
        w.setTrueTop(w.trueTop());
        QCOMPARE(w.content, QRect(100, 200, 800, 600));
        // The outer height of 500 less the title bar leaves 470 for the content, and the top stays
        // where it was.
        w.setTrueHeight(500);
        QCOMPARE(w.content, QRect(100, 200, 800, 470));
        w.setTrueTop(0);
        QCOMPARE(w.content.top(), 30);
    }

    void saveWritesKeysUnderNameOrTitle()
    {
        FakeWindow w(QRect(2000, 130, 800, 570), QStringLiteral("Device Info"));
        // With an empty name the title becomes the key prefix. The outer top is stored, 130 - 30 =
        // 100, and "null" is what GetPref returns for the width that was not saved.
        PrefManager::SetWindowPosition(w, false, QString(), kTwoScreens);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Device Info-win-top")), QStringLiteral("100"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Device Info-win-left")), QStringLiteral("2000"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Device Info-win-screen")), QStringLiteral("1"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Device Info-win-width")), QStringLiteral("null"));

        PrefManager::SetWindowPosition(w, true, QStringLiteral("MainWindow"), kTwoScreens);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("MainWindow-win-width")), QStringLiteral("800"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("MainWindow-win-height")), QStringLiteral("600"));
        // A later save without the size leaves the stored size alone.
        w.content.moveLeft(-300);
        PrefManager::SetWindowPosition(w, false, QStringLiteral("MainWindow"), kTwoScreens);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("MainWindow-win-left")), QStringLiteral("-300"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("MainWindow-win-width")), QStringLiteral("800"));

        // Saved and restored under the title: a renamed window finds nothing.
        FakeWindow restored(QRect(0, 0, 100, 100), QStringLiteral("Device Info"));
        // The size is asked for but was not saved under this title, so the call still succeeds and
        // only the position changes.
        QVERIFY(PrefManager::GetWindowPosition(restored, true, QString(), kTwoScreens));
        QCOMPARE(restored.content, QRect(2000, 130, 100, 100));
        FakeWindow renamed(QRect(0, 0, 100, 100), QStringLiteral("Device Info 2"));
        QVERIFY(!PrefManager::GetWindowPosition(renamed, true, QString(), kTwoScreens));
        QCOMPARE(renamed.changes, 0);
    }

    // Saved values describe the outer rectangle and expected ones the content, so a saved top of
    // 100 appears as 130 and a saved height of 500 as 470.
    void restoreAndClamp_data()
    {
        QTest::addColumn<int>("screenCount");
        QTest::addColumn<QStringList>("saved"); // top, left, width, height, screen ("" = not saved)
        QTest::addColumn<bool>("restoreSize");
        QTest::addColumn<QRect>("start"); // content rectangle the creator gave the window
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QRect>("content"); // content rectangle afterwards
        const QRect start(50, 80, 800, 570);
        QTest::newRow("nothing saved") << 2 << QStringList{} << true << start << false << start;
        QTest::newRow("top saved as null")
            << 2 << QStringList{u"null"_s, u"10"_s, u""_s, u""_s, u"0"_s} << true << start << false << start;
        QTest::newRow("screen key missing")
            << 2 << QStringList{u"100"_s, u"10"_s, u""_s, u""_s, u""_s} << true << start << false << start;
        QTest::newRow("on the second screen, size restored")
            << 2 << QStringList{u"100"_s, u"2000"_s, u"900"_s, u"500"_s, u"1"_s} << true << start << true
            << QRect(2000, 130, 900, 470);
        QTest::newRow("size saved but not asked for")
            << 2 << QStringList{u"100"_s, u"2000"_s, u"900"_s, u"500"_s, u"1"_s} << false << start << true
            << QRect(2000, 130, 800, 570);
        QTest::newRow("no size saved: position only")
            << 2 << QStringList{u"100"_s, u"200"_s, u""_s, u""_s, u"0"_s} << true << start << true
            << QRect(200, 130, 800, 570);
        QTest::newRow("width without height is no size")
            << 2 << QStringList{u"100"_s, u"200"_s, u"300"_s, u""_s, u"0"_s} << true << start << true
            << QRect(200, 130, 800, 570);
        // The saved index must exist among the present screens. Otherwise the window is left
        // alone, even though this position would fit on the remaining screen.
        QTest::newRow("saved screen 1, one screen now")
            << 1 << QStringList{u"100"_s, u"200"_s, u""_s, u""_s, u"1"_s} << true << start << false << start;
        QTest::newRow("saved screen 2, two screens now")
            << 2 << QStringList{u"100"_s, u"2000"_s, u""_s, u""_s, u"2"_s} << true << start << false << start;
        QTest::newRow("saved screen 3, three screens now")
            << 3 << QStringList{u"100"_s, u"-900"_s, u""_s, u""_s, u"3"_s} << true << start << false << start;
        QTest::newRow("saved screen 2 of three")
            << 3 << QStringList{u"-150"_s, u"-900"_s, u""_s, u""_s, u"2"_s} << true << start << true
            << QRect(-900, -120, 800, 570);
        // The saved index only has to exist; the screen to fit into is found again from the
        // rectangle. Screen 2's available area ends at -200 + 984 = 784, so the outer height of
        // 600 gives a top of 184 and a content top of 214.
        QTest::newRow("rearranged: saved 0, lands on screen 2 and is pulled up")
            << 3 << QStringList{u"600"_s, u"-1000"_s, u""_s, u""_s, u"0"_s} << true << start << true
            << QRect(-1000, 214, 800, 570);
        // Without any overlap screen 0 is used, and the left becomes 1920 - 800 = 1120.
        QTest::newRow("far right of every screen: pushed into screen 0 from its right")
            << 2 << QStringList{u"100"_s, u"9000"_s, u""_s, u""_s, u"0"_s} << true << start << true
            << QRect(1120, 130, 800, 570);
        // The width is cut from 1500 to the screen's 1280, which then fits only with the left at
        // 1920.
        QTest::newRow("wider than its screen")
            << 2 << QStringList{u"100"_s, u"1950"_s, u"1500"_s, u"400"_s, u"1"_s} << true << start << true
            << QRect(1920, 130, 1280, 370);
        // The width limit also applies to the size the window already had, when none was saved.
        QTest::newRow("wider than its screen without restoring size")
            << 2 << QStringList{u"100"_s, u"1950"_s, u""_s, u""_s, u"1"_s} << true << QRect(0, 0, 1500, 400)
            << true << QRect(1920, 130, 1280, 400);
        QTest::newRow("left of the screen's left")
            << 3 << QStringList{u"100"_s, u"-1400"_s, u""_s, u""_s, u"0"_s} << true << start << true
            << QRect(-1280, 130, 800, 570);
        // 900 + 600 passes the available bottom of 1040, so the outer top becomes 1040 - 600 =
        // 440.
        QTest::newRow("bottom below the available area")
            << 2 << QStringList{u"900"_s, u"100"_s, u""_s, u""_s, u"0"_s} << true << start << true
            << QRect(100, 470, 800, 570);
        // The outer height is cut from 1200 to the available 1000 and the outer top moves to 24,
        // leaving 970 for the content.
        QTest::newRow("taller than the available area")
            << 2 << QStringList{u"100"_s, u"2000"_s, u"800"_s, u"1200"_s, u"1"_s} << true << start << true
            << QRect(2000, 54, 800, 970);
        QTest::newRow("above the available top") << 2 << QStringList{u"0"_s, u"2000"_s, u""_s, u""_s, u"1"_s}
                                                 << true << start << true << QRect(2000, 54, 800, 570);
        // "-0.5" becomes 0 and not -1, and "0.7" names screen 0.
        QTest::newRow("fractions dropped toward zero")
            << 2 << QStringList{u"100.9"_s, u"-0.5"_s, u""_s, u""_s, u"0.7"_s} << true << start << true
            << QRect(0, 130, 800, 570);
    }
    void restoreAndClamp()
    {
        QFETCH(int, screenCount);
        QFETCH(QStringList, saved);
        QFETCH(bool, restoreSize);
        QFETCH(QRect, start);
        QFETCH(bool, moved);
        QFETCH(QRect, content);
        // Taking screens from the front of the list keeps their indices, so a saved screen number
        // means the same in each row.
        const QList<ScreenInfo> screens = kThreeScreens.mid(0, screenCount);
        save(QStringLiteral("MainWindow"), saved);
        FakeWindow w(start);
        QCOMPARE(PrefManager::GetWindowPosition(w, restoreSize, QStringLiteral("MainWindow"), screens),
                 moved);
        QCOMPARE(w.content, content);
        if (!moved)
            QCOMPARE(w.changes, 0);
    }
};

// A QCoreApplication is enough here, because FakeWindow takes the place of a widget.
QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
