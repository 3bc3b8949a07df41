// The wait for a window manager's frame before a window is placed by its outer rectangle
// (FramingWatch, PrefManager::WhenFramed / IsFramed / SetWindowPosition), on offscreen windows
// with a hand-set window system: margins that arrive with the first exposure, on a later poll,
// with a move, never (a frameless manager), or late after the restore ran.
#include "core/PrefManager.h"
#include "core/gui/FramingWatch.h"
#include "core/gui/PrefManagerWindows.h"
#include "support/ManualFramingHost.h"

#include <QApplication>
#include <QFile>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {
const QMargins kFrame(1, 20, 1, 1);     // a border and a title bar
const QMargins kBorderOnly(1, 1, 1, 1); // what a manager may publish before its title bar

// A few turns of the event loop, enough for a window-system event and the action it makes due;
// the poll clock does not move.
void turn()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Saves its place on every resize, as a window whose place follows the user's changes does.
class SavingWindow final : public QWidget {
protected:
    void resizeEvent(QResizeEvent *) override { PrefManager::SetWindowPosition(this, true); }
};
} // namespace

class TestFraming : public QObject {
    Q_OBJECT

    QTemporaryDir mHome;
    std::unique_ptr<QWidget> mWindow;
    std::shared_ptr<ManualFramingHost> mHost;
    int mRuns = 0;
    QList<QMargins> mSeen; // the margins each run saw

    void watch(bool windowManager = true, bool savesOnResize = false)
    {
        mRuns = 0;
        mSeen.clear();
        mHost = std::make_shared<ManualFramingHost>(windowManager);
        mWindow = savesOnResize ? std::make_unique<SavingWindow>() : std::make_unique<QWidget>();
        mWindow->setWindowTitle(QStringLiteral("Framed"));
        mWindow->setGeometry(100, 100, 300, 200);
        PrefManager::WhenFramed(
            mWindow.get(),
            [this] {
                ++mRuns;
                mSeen << mHost->margins;
            },
            mHost);
    }
    bool showExposed()
    {
        mWindow->show();
        return QTest::qWaitForWindowExposed(mWindow.get());
    }
    [[nodiscard]] bool framed() const { return PrefManager::IsFramed(mWindow.get()); }

private slots:
    void initTestCase()
    {
        QVERIFY(mHome.isValid());
        qputenv("XDG_CONFIG_HOME", mHome.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        PrefManager::InitPrefs(QStringLiteral("framing-test"));
        QFile::remove(PrefManager::PrefFilePath()); // each case starts with nothing saved
        PrefManager::InitPrefs(QStringLiteral("framing-test"));
    }
    void cleanup() { mWindow.reset(); }

    // When the frame becomes known after the exposure, the action runs then, once, with it.
    void settlesOnTheFirstSignOfTheFrame_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("waitMs"); // how long the poll clock runs before the action is due
        QTest::newRow("margins at the exposure") << "exposed" << 0;
        QTest::newRow("margins on a later poll") << "poll" << 200;
        QTest::newRow("margins with the manager's move") << "move" << 0;
    }
    void settlesOnTheFirstSignOfTheFrame()
    {
        QFETCH(QString, how);
        QFETCH(int, waitMs);
        watch();
        if (how == u"exposed")
            mHost->margins = kFrame;
        QVERIFY(showExposed());
        turn();
        if (how != u"exposed") {
            QCOMPARE(mRuns, 0); // exposed, but the frame is not known yet
            QVERIFY(!framed());
            mHost->advance(waitMs);
            turn();
            QCOMPARE(mRuns, 0);
            mHost->margins = kFrame;
            if (how == u"move") {
                QMoveEvent moved(QPoint(100, 121), QPoint(100, 100)); // the manager reparents
                QCoreApplication::sendEvent(mWindow.get(), &moved);
            } else
                mHost->advance(FramingWatch::kPollMs);
            turn();
        }
        QCOMPARE(mRuns, 1);
        QCOMPARE(mSeen.first(), kFrame);
        QVERIFY(framed());
        mHost->advance(FramingWatch::kLateMs);
        turn();
        QCOMPARE(mRuns, 1);
        QVERIFY(!mHost->polling()); // done watching
        QCOMPARE(FramingWatch::of(mWindow.get()), nullptr);
    }

    // A manager that draws no frame: the wait is bounded. Should the frame still come soon after,
    // the action runs once more with it; until then the place is not saved.
    void framelessWaitIsBoundedAndALateFrameRunsTheActionAgain()
    {
        watch();
        QVERIFY(showExposed());
        mHost->advance(FramingWatch::kSettleMs - FramingWatch::kPollMs);
        turn();
        QCOMPARE(mRuns, 0);
        mHost->advance(FramingWatch::kPollMs);
        turn();
        QCOMPARE(mRuns, 1);
        QCOMPARE(mSeen.first(), QMargins());
        QVERIFY(!framed()); // the frame may yet arrive

        PrefManager::SetWindowPosition(mWindow.get(), true);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Framed-win-top")), QStringLiteral("null"));

        mHost->advance(1000);
        mHost->margins = kFrame;
        mHost->advance(FramingWatch::kPollMs);
        turn();
        QCOMPARE(mRuns, 2);
        QCOMPARE(mSeen.last(), kFrame);
        QVERIFY(framed());
        PrefManager::SetWindowPosition(mWindow.get(), true);
        QVERIFY(PrefManager::GetPref(QStringLiteral("Framed-win-top")) != QStringLiteral("null"));

        mHost->margins = kBorderOnly; // the second run was the last
        mHost->advance(FramingWatch::kLateMs);
        turn();
        QCOMPARE(mRuns, 2);
        QVERIFY(!mHost->polling());
    }

    // Margins that change after the action ran on a known frame: once more, with the new ones;
    // and a window that is truly frameless is framed once the late watch is over.
    void changedMarginsAfterTheRunRunItOnceMore()
    {
        watch(true, true);
        mHost->margins = kBorderOnly;
        QVERIFY(showExposed());
        turn();
        QCOMPARE(mRuns, 1);
        QVERIFY(framed());
        // The manager's geometry change brings the new frame: seen before the window's own
        // handler, whose save is refused until the action has run on it.
        mHost->margins = kFrame;
        QResizeEvent resized(QSize(301, 200), mWindow->size());
        QCoreApplication::sendEvent(mWindow.get(), &resized);
        QVERIFY(!framed());
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Framed-win-top")), QStringLiteral("null"));
        turn();
        QCOMPARE(mRuns, 2);
        QCOMPARE(mSeen, (QList<QMargins>{kBorderOnly, kFrame}));
        QVERIFY(framed());

        watch();
        QVERIFY(showExposed());
        mHost->advance(FramingWatch::kSettleMs);
        turn();
        QCOMPARE(mRuns, 1);
        QVERIFY(!framed());
        mHost->advance(FramingWatch::kLateMs);
        turn();
        QCOMPARE(mRuns, 1);
        QVERIFY(framed());
    }

    // Offscreen, where nothing frames windows: the exposure is the frame, and nothing polls.
    void withoutAWindowManagerTheExposureIsEnough()
    {
        watch(false);
        QVERIFY(!framed());
        PrefManager::SetWindowPosition(mWindow.get(), false); // not placed yet: nothing saved
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Framed-win-top")), QStringLiteral("null"));
        QVERIFY(showExposed());
        turn();
        QCOMPARE(mRuns, 1);
        QVERIFY(framed());
        QVERIFY(!mHost->polling());
        PrefManager::SetWindowPosition(mWindow.get(), false);
        QVERIFY(PrefManager::GetPref(QStringLiteral("Framed-win-top")) != QStringLiteral("null"));
    }

    // Never shown: nothing runs however long; gone before the action is due: it never runs.
    void hiddenOrGoneWindowsNeverRunTheAction()
    {
        watch();
        mHost->margins = kFrame;
        mHost->advance(10 * FramingWatch::kLateMs);
        turn();
        QCOMPARE(mRuns, 0);
        QVERIFY(!mHost->polling());

        mHost->margins = QMargins();
        QVERIFY(showExposed());
        mHost->margins = kFrame;
        QMoveEvent moved(QPoint(100, 121), QPoint(100, 100));
        QCoreApplication::sendEvent(mWindow.get(), &moved); // due now, one turn later
        mWindow.reset();
        turn();
        QCOMPARE(mRuns, 0);
        QVERIFY(!mHost->polling());
    }
};

QTEST_MAIN(TestFraming)
#include "tst_framing.moc"
