// The main window on a real X display (Xvfb): its size, its restored place and the toolbar rule
// for the screen's full height. With GLINTAR_SCREENSHOT_DIR set it also saves pictures of the
// window and of each row layout there, for people to look at.
#include "support/MainWindowFixture.h"
#include "support/UnitSetup.h"

#include "core/PrefManager.h"
#include "device/Glintar.h"
#include "mainwindow/GLListBox.h"
#include "mainwindow/GLRowDrawing.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/QPainterRowCanvas.h"
#include "support/CannotRun.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTest>

using namespace MainWindowTest;

namespace {
// The download as the row's bar counts it: controls with their name and whole value list, of
// all controls known so far.
struct Download {
    int done = 0;
    int total = 0;
};
Download downloadOf(const Glintar &unit)
{
    Download d;
    for (const GLControlPtr &control : unit.GLControls()) {
        if (!control)
            continue;
        ++d.total;
        if (!control->controlName.isEmpty() &&
            control->controlValueListCount == control->controlValueList.size())
            ++d.done;
    }
    return d;
}

// An emulated unit of ten controls in one menu, under its own model so that no cache of another
// unit stands in for its download.
GlintarTest::UnitDescription tenControlUnit()
{
    GlintarTest::UnitDescription d = GlintarTest::largeUnit(1, 10);
    d.productString = QStringLiteral("Glintar 3.0");
    d.modelNumber = "GL-LOAD";
    d.name = "Loading Unit";
    return d;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
            GLINTAR_CANNOT_RUN("needs a real X display (runs under xvfb-run)");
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
        QVERIFY(full &&
                w.tickUntil([&] { return full->stateMachine().commControlState() == CommState::Refresh; }));
        GlintarTest::setUp(*full, [&](GlintarStateMachine::Connection &connection) {
            connection.interfaceStatus = 1;
        }); // what building its panel does; this window has no panel builder
        GlintarTest::setUp(*full,
                           [&](GlintarIdentity &identity) { identity.serialNumber = QStringLiteral("A17"); });
        const auto starting = w.plug("Starting Unit");
        const auto kboot = w.plug("Kinetis Bootloader");
        QVERIFY(starting && kboot);
        const auto simulated = w.simulated(QStringLiteral("Demo Scaler.sim"));
        GlintarTest::setUp(*kboot, [&](GlintarVariant &variant) { variant.kboot = true; });
        int step = 0;

        // A real download of ten controls, stopped tick by tick when 0, 4 and 10 are complete: each
        // picture is taken at the stage its name gives.
        w.fx.hid->addUnit(tenControlUnit());
        w.app->FindUnconnectedGlintars();
        std::shared_ptr<Glintar> loading;
        QVERIFY(w.tickUntil([&] {
            for (const auto &unit : w.app->connectedGlintars())
                if (unit->identity().name == QStringLiteral("Loading Unit"))
                    loading = unit;
            return loading != nullptr;
        }));
        QStringList saved;
        const auto atStage = [&](int done) {
            return w.tickUntil([&] {
                const Download d = downloadOf(*loading);
                return loading->stateMachine().download().menuCount > 0 &&
                       loading->GLMenus().size() == loading->stateMachine().download().menuCount &&
                       d.done == done;
            });
        };
        for (const int done : {0, 4, 10}) {
            QVERIFY2(atStage(done), qPrintable(QStringLiteral("the download never had %1 done").arg(done)));
            QCOMPARE(loading->stateMachine().connection().interfaceStatus, 0);
            // Named by what the bar counts at that moment: done of the controls known so far.
            const QString file =
                QStringLiteral("row-loading-%1-of-%2.png").arg(done).arg(downloadOf(*loading).total);
            QVERIFY(drawRow(*loading, false, step).save(out.filePath(file)));
            saved << file;
            if (done == 4) {
                // The whole window with the download under way and the other kinds of rows.
                GlintarTest::setUp(*starting, [&](GlintarStateMachine::Connection &connection) {
                    connection.interfaceStatus = 0;
                    connection.bootProgress = 0;
                });
                w.app->UpdateGLList();
                win.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&win));
                QTest::qWait(100);
                QVERIFY(win.grab().save(out.filePath(QStringLiteral("mainwindow.png"))));
            }
        }
        // Each stage looks different (the bar grows).
        QCOMPARE(QSet<QByteArray>({readFile(out.filePath(saved[0])), readFile(out.filePath(saved[1])),
                                   readFile(out.filePath(saved[2]))})
                     .size(),
                 3);
        GlintarTest::setUp(*loading,
                           [&](GlintarStateMachine::Download &download) { download.cachedMenu = true; });
        QVERIFY(drawRow(*loading, false, step).save(out.filePath(QStringLiteral("row-loading-cached.png"))));

        QVERIFY(drawRow(*kboot, false, step).save(out.filePath(QStringLiteral("row-bootloader.png"))));
        QVERIFY(drawRow(*full, true, step).save(out.filePath(QStringLiteral("row-full-selected.png"))));
        // The same unit once it stops answering.
        for (const auto &emulated : w.fx.hid->units())
            if (emulated->description().name == "Studio A")
                emulated->injectFault(GlintarTest::Fault::NoAnswer, std::nullopt, GlintarTest::always);
        QVERIFY(w.tickUntil([&] { return !full->stateMachine().answering(); }, 100000));
        QVERIFY(drawRow(*full, false, step).save(out.filePath(QStringLiteral("row-full-not-answering.png"))));
        QVERIFY(
            drawRow(*simulated, false, step).save(out.filePath(QStringLiteral("row-full-simulated.png"))));
        GlintarTest::setUp(*starting, [&](GlintarStateMachine::Connection &connection) {
            connection.interfaceStatus = 0;
            connection.bootProgress = 0;
        });
        step = 0;
        for (int paint = 0; paint < 3; ++paint)
            QVERIFY(drawRow(*starting, false, step)
                        .save(out.filePath(QStringLiteral("row-starting-up-%1.png").arg(paint))));
    }
};

GLINTAR_TEST_MAIN(TestMainWindowDisplay)
#include "tst_mainwindow_display.moc"
