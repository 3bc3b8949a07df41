// Start-up with the real main window: the bundled simulated units are listed and the selected
// unit's panel shows right of the list; on no page of a bundled unit do two widgets overlap.
#include "GlintarControl.h"
#include "mainwindow/AppDesktopQt.h"
#include "mainwindow/MainWindow.h"
#include "panel/MenuContainer.h"
#include "panel/MenuIcons.h"
#include "support/AppFixture.h"
#include "update/UpdaterEngine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace AppTest;

namespace {
// Copies the folder with everything in it (a copy: loading a text-form unit writes beside it).
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// The application windows as widgets: the About window is deleted on close.
class WidgetWindows final : public RecordingWindows {
protected:
    QObject *makeWindow(bool deleteOnClose) override
    {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
        return w;
    }
};

QWidget *widget(const QPointer<QObject> &window)
{
    return qobject_cast<QWidget *>(window.data());
}

QString fileNamePart(QString text)
{
    for (QChar &c : text)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return text;
}
} // namespace

class TestAppMainWindow : public QObject {
    Q_OBJECT

private slots:
    void screenshots();
    void aboutAndPreferencesWindowsAreReused()
    {
        Fixture fx;
        fx.windows = std::make_shared<WidgetWindows>();
        fx.desktop = std::make_shared<AppDesktopQt>();
        auto app = std::make_unique<App>(fx.environment());
        QVERIFY(app->Event_Open());
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QCOMPARE(fx.windows->aboutMade, 1);
        QVERIFY(widget(app->aboutWin)->isVisible());
        widget(app->aboutWin)->close(); // deleted on close: the next command makes a new one
        QTRY_VERIFY(!app->aboutWin);
        app->dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier);
        QCOMPARE(fx.windows->aboutMade, 2);

        QVERIFY(app->dispatchMenuCommand(QStringLiteral("OpenPrefWin"), Qt::NoModifier));
        widget(app->prefWin)->close(); // hides
        QVERIFY(app->dispatchMenuCommand(QStringLiteral("OpenPrefWin"), Qt::NoModifier));
        QCOMPARE(fx.windows->prefsMade, 1);
        delete app->prefWin;
        delete app->aboutWin;
    }
    // The update engine the start-up object makes hands its window the program's one preparer of
    // release notes.
    void theUpdateWindowGetsTheProgramsReleaseNotesPreparer()
    {
        Fixture fx;
        GlintarControlEnvironment env;
        env.app = fx.environment(false);
        env.app.updater = nullptr;
        GlintarControl control(std::move(env));
        const auto engine =
            std::dynamic_pointer_cast<UpdaterEngine::Engine>(control.app().environment().updater);
        QVERIFY(engine);
        QVERIFY(engine->environment().releaseNotes);
    }
    void bundledUnitsAreListedAndShowTheirPanel()
    {
        Fixture fx;
        const QString sims = fx.path(QStringLiteral("Glintar Control Resources/SimFiles"));
        QDir().mkpath(sims);
        const QString bundled = QStringLiteral(GLINTAR_TEST_SIMFILES);
        for (const QString &name : bundledNames())
            QVERIFY(QFile::copy(bundled + QLatin1Char('/') + name, sims + QLatin1Char('/') + name));
        fx.prefs->values.insert(QStringLiteral("LoadSimulatedOnOpen"), QStringLiteral("true"));

        fx.desktop = std::make_shared<AppDesktopQt>();
        // The program's start-up, with the fixture's doubles for App's own neighbours.
        GlintarControlEnvironment env;
        env.app = fx.environment(false);

        {
            GlintarControl control(std::move(env));
            App &app = control.app();
            QCOMPARE(control.start({}), GlintarControl::Started::Running);
            MainWindow *window = control.mainWindow();
            QVERIFY(window);
            QVERIFY(window->isVisible());
            QCOMPARE(app.connectedGlintars().size(), std::size_t(bundledNames().size()));
            QVERIFY(fx.ask->messages.isEmpty());

            // Selecting a unit builds its panel (simulated: on first selection) and shows it at
            // the list's right edge; the others stay hidden.
            app.SelectGlintar(app.connectedGlintars()[1]);
            QCOMPARE(app.connectedGlintars()[1]->stateMachine().connection().interfaceStatus, 1);
            const auto views = window->findChildren<MenuContainer *>();
            QCOMPARE(views.size(), bundledNames().size());
            int visible = 0;
            for (MenuContainer *view : views) {
                if (view->isVisible()) {
                    ++visible;
                    QCOMPARE(view->mapTo(window, QPoint(0, 0)).x(), MainWindow::kListWidth);
                }
            }
            QCOMPARE(visible, 1);

            // On every page of every bundled unit the widgets' boxes stand clear of each other
            // (a tall widget needs as many new-row codes as rows it covers).
            for (const std::shared_ptr<Glintar> &unit : app.connectedGlintars()) {
                app.SelectGlintar(unit);
                QCOMPARE(unit->stateMachine().connection().interfaceStatus, 1);
                for (const GLMenuPtr &menu : unit->GLMenus()) {
                    QList<std::pair<QString, QRect>> boxes;
                    for (const GLControlContainerRef &ref : menu->controlContainers) {
                        auto *w = qobject_cast<QWidget *>(ref.object());
                        if (!w || !w->parentWidget())
                            continue;
                        // The group box is what shows; some widgets are wider than it on purpose.
                        const auto *box =
                            w->findChild<QWidget *>(QStringLiteral("ControlBox"), Qt::FindDirectChildrenOnly);
                        const QRect r = box ? QRect(w->mapToParent(box->pos()), box->size()) : w->geometry();
                        const QString what = QStringLiteral("%1 #%2").arg(
                            QString::fromLatin1(w->metaObject()->className()), QString::number(boxes.size()));
                        for (const auto &[other, o] : std::as_const(boxes))
                            QVERIFY2(!r.intersects(o), qPrintable(QStringLiteral("%1 / %2: %3 overlaps %4")
                                                                      .arg(unit->identity().name,
                                                                           menu->menuName, what, other)));
                        boxes.append({what, r});
                    }
                }
            }

            app.Quit();
            QVERIFY(app.connectedGlintars().empty());
        }
    }
};

// For people (scripts/screenshot): every page of every bundled unit's panel, drawn with the real
// resources folder (device, toolbar and menu icons), saved as panel-<unit>-<menu>.png.
void TestAppMainWindow::screenshots()
{
    const QString shots = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
    if (shots.isEmpty())
        QSKIP("GLINTAR_SCREENSHOT_DIR not set");
    QVERIFY(QDir().mkpath(shots));
    Fixture fx;
    const QString resources = fx.path(QStringLiteral("Glintar Control Resources"));
    QVERIFY(copyTree(QStringLiteral(GLINTAR_TEST_RESOURCES), resources));
    fx.prefs->values.insert(QStringLiteral("LoadSimulatedOnOpen"), QStringLiteral("true"));

    fx.desktop = std::make_shared<AppDesktopQt>();
    GlintarControlEnvironment env;
    env.app = fx.environment(false);
    env.app.menuIconsInit = [resources] { MenuIcons::InitFrom(resources); };
    {
        GlintarControl control(std::move(env));
        App &app = control.app();
        QCOMPARE(control.start({}), GlintarControl::Started::Running);
        MainWindow *window = control.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!app.connectedGlintars().empty());
        int pages = 0;
        for (const auto &unit : app.connectedGlintars()) {
            app.SelectGlintar(unit);
            MenuContainer *view = MenuContainer::of(*unit);
            QVERIFY2(view, qPrintable(unit->identity().name));
            for (const GLMenuPtr &menu : unit->GLMenus()) {
                view->SelectMenu(menu->menuNumber);
                QTest::qWait(50);
                const QString file =
                    QStringLiteral("panel-%1-%2.png")
                        .arg(fileNamePart(unit->identity().name), fileNamePart(menu->menuName));
                QVERIFY(window->grab().save(QDir(shots).filePath(file)));
                ++pages;
            }
        }
        qInfo("%d panel pages saved", pages);
        // A panel with its notice line, as a settings replay shows it.
        const auto &last = app.connectedGlintars().back();
        MenuContainer::of(*last)->showNotice(
            last->identity().name + QStringLiteral(" stopped answering: the settings load ended after 5 of "
                                                   "1000 changes."));
        QTest::qWait(50);
        QVERIFY(window->grab().save(QDir(shots).filePath(QStringLiteral("panel-notice.png"))));
        app.Quit();
    }
}

QTEST_MAIN(TestAppMainWindow)
#include "tst_app_main_window.moc"
