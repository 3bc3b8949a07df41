// The main window on a real X display (Xvfb): its size, its restored place and the toolbar rule
// for the screen's full height. With GLINTAR_SCREENSHOT_DIR set it also saves pictures of the
// window and of each row layout there, for people to look at.
#include "MainWindowFixture.h"

#include "core/PrefManager.h"
#include "device/Glintar.h"
#include "mainwindow/GLListBox.h"
#include "mainwindow/GLRowDrawing.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/QPainterRowCanvas.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace MainWindowTest;

namespace {
// A loading unit whose description has `complete` of 10 controls done.
void setLoading(Glintar &unit, int complete)
{
    unit.interfaceStatus = 0;
    unit.cachedMenu = false;
    unit.bootProgress = -1;
    unit.menuCount = static_cast<quint8>(unit.GLMenus.size());
    int seen = 0;
    for (GLControlPtr &control : unit.GLControls) {
        if (!control)
            continue;
        control->controlValueListCount = static_cast<quint8>(control->controlValueList.size());
        if (seen++ >= complete)
            control->controlName.clear();
    }
}

QImage drawRow(const Glintar &unit, bool selected, int &step)
{
    QImage image(GLListBox::kWidth, GLListBox::kRowHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterRowCanvas canvas(painter);
    GLRowDrawing::Cell cell;
    cell.selected = selected;
    cell.active = true;
    cell.listHeight = GLListBox::kRowHeight;
    GLRowDrawing::CellBackgroundPaint(canvas, cell);
    GLRowDrawing::CellTextPaint(canvas, cell, &unit, step);
    return image;
}
} // namespace

class TestMainWindowDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X display (runs under xvfb-run)");
    }

    void opensAtItsSizeAndPlaceWithTheToolbarRule()
    {
        WindowFixture w;
        PrefManager::SetPref(QStringLiteral("Glintar Control-win-top"), QStringLiteral("20"));
        PrefManager::SetPref(QStringLiteral("Glintar Control-win-left"), QStringLiteral("30"));
        PrefManager::SetPref(QStringLiteral("Glintar Control-win-screen"), QStringLiteral("0"));
        w.open();
        MainWindow &win = *w.window;
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // The saved place is restored once the window is on screen and its frame is known.
        QTRY_COMPARE(win.geometry().left(), 30);
        QCOMPARE(win.size(), QSize(1000, 572));
        const int fullHeight = QGuiApplication::primaryScreen()->geometry().height();
        qInfo("screen %dx%d", QGuiApplication::primaryScreen()->geometry().width(), fullHeight);
        QCOMPARE(win.myToolbar()->isVisibleTo(&win), fullHeight > 600);
        QCOMPARE(win.GLListBox()->y(), 1);
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("GLINTAR_SCREENSHOT_DIR not set");
        QDir().mkpath(folder);
        const QDir out(folder);
        WindowFixture w;
        w.open();
        MainWindow &win = *w.window;
        const auto full = w.plug("Studio A");
        const auto loading = w.plug("Loading Unit");
        const auto starting = w.plug("Starting Unit");
        const auto kboot = w.plug("Kinetis Bootloader");
        QVERIFY(full && loading && starting && kboot);
        w.simulated(QStringLiteral("Demo Scaler.sim"));
        full->interfaceStatus = 1;
        full->serialNumber = QStringLiteral("A17");
        setLoading(*loading, 4);
        setLoading(*starting, 0);
        starting->bootProgress = 0;
        kboot->kboot = true;
        w.app->UpdateGLList();
        win.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&win));
        QTest::qWait(100);
        QVERIFY(win.grab().save(out.filePath(QStringLiteral("mainwindow.png"))));

        int step = 0;
        QVERIFY(drawRow(*kboot, false, step).save(out.filePath(QStringLiteral("row-bootloader.png"))));
        QVERIFY(drawRow(*full, true, step).save(out.filePath(QStringLiteral("row-full-selected.png"))));
        QVERIFY(drawRow(*w.app->connectedGlintars().back(), false, step)
                    .save(out.filePath(QStringLiteral("row-full-simulated.png"))));
        for (int complete : {0, 4, 10}) {
            setLoading(*loading, complete);
            QVERIFY(drawRow(*loading, false, step)
                        .save(out.filePath(QStringLiteral("row-loading-%1-of-10.png").arg(complete))));
        }
        loading->cachedMenu = true;
        QVERIFY(drawRow(*loading, false, step).save(out.filePath(QStringLiteral("row-loading-cached.png"))));
        step = 0;
        for (int paint = 0; paint < 3; ++paint)
            QVERIFY(drawRow(*starting, false, step)
                        .save(out.filePath(QStringLiteral("row-starting-up-%1.png").arg(paint))));
    }
};

QTEST_MAIN(TestMainWindowDisplay)
#include "tst_mainwindow_display.moc"
