// Start-up with the real main window: the bundled simulated units are listed and the selected
// unit's panel shows right of the list.
#include "AppFixture.h"
#include "mainwindow/MainWindow.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/MenuContainer.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace AppTest;

class TestAppMainWindow : public QObject {
    Q_OBJECT

private slots:
    void bundledUnitsAreListedAndShowTheirPanel()
    {
        Fixture fx;
        const QString sims = fx.path(QStringLiteral("Glintar Control Resources/SimFiles"));
        QDir().mkpath(sims);
        const QString bundled = QStringLiteral(GLINTAR_TEST_SIMFILES);
        for (const QString &name : bundledNames())
            QVERIFY(QFile::copy(bundled + QLatin1Char('/') + name, sims + QLatin1Char('/') + name));
        fx.prefs->values.insert(QStringLiteral("LoadSimulatedOnOpen"), QStringLiteral("true"));

        auto env = fx.environment(false);
        MainWindow *window = nullptr;
        env.makeMainWindow = [&window](App &app) {
            auto w = std::make_unique<MainWindow>(app);
            window = w.get();
            return w;
        };
        GlintarPanelBuilder panels; // wired as the program's start-up wires it
        panels.setPlacement([&window](MenuContainer &view, Glintar &) {
            if (window)
                window->EmbedPanel(&view);
        });
        UnitServices::setPanel(&panels);

        {
            App app(std::move(env));
            QVERIFY(app.Event_Open());
            QVERIFY(window);
            QVERIFY(window->isVisible());
            QCOMPARE(app.connectedGlintars().size(), std::size_t(bundledNames().size()));
            QVERIFY(fx.ask->messages.isEmpty());

            // Selecting a unit builds its panel (simulated: on first selection) and shows it at
            // the list's right edge; the others stay hidden.
            app.SelectGlintar(app.connectedGlintars()[1]);
            QCOMPARE(app.connectedGlintars()[1]->interfaceStatus, 1);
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

            // For people: each bundled unit's panel, saved when a folder is given.
            const QString shots = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                for (const auto &unit : app.connectedGlintars()) {
                    app.SelectGlintar(unit);
                    QTest::qWait(50);
                    const QString file = QStringLiteral("panel-%1.png").arg(unit->name).replace(QLatin1Char(' '), QLatin1Char('-'));
                    QVERIFY(window->grab().save(QDir(shots).filePath(file)));
                }
            }

            app.Quit();
            QVERIFY(app.connectedGlintars().empty());
        }
        UnitServices::setPanel(nullptr);
    }
};

QTEST_MAIN(TestAppMainWindow)
#include "tst_app_main_window.moc"
