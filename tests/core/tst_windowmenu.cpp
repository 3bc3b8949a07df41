/*
 * Checks the list of open windows in the "Window" menu, the lookup of toolbar actions by name, and
 * saving and restoring the position of a real widget. init() builds a new root menu for each test
 * function and hands it to WindowMenu, whose static calls then add and remove entries behind the
 * two fixed ones. Titles and check marks are compared after aboutToShow has been emitted, as when
 * a user opens the menu. Test functions leave no window listed, which cleanup() confirms.
 */
#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "core/gui/PrefManagerWindows.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WindowExtensions.h"
#include "core/gui/WindowMenu.h"
#include "core/gui/WindowMenuItem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TestWindowMenu : public QObject {
    Q_OBJECT

private:
    // Owned by the test; WindowMenu gets only the raw pointer through SetRootMenu().
    std::unique_ptr<QMenu> mMenu;
    QStringList menuTexts() const
    {
        QStringList texts;
        for (const QAction *a : mMenu->actions())
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    // What the menu shows once it is about to open.
    void openMenu() { emit mMenu->aboutToShow(); }

private slots:
    void init()
    {
        // The menu as the menu bar builds it: "Minimize" and a separator before the window entries.
        mMenu = std::make_unique<QMenu>(QStringLiteral("Window"));
        mMenu->addAction(QStringLiteral("Minimize"))->setObjectName(QStringLiteral("MinimizeWindow"));
        mMenu->addSeparator();
        WindowMenu::SetRootMenu(mMenu.get());
    }
    void cleanup()
    {
        mMenu.reset();
        // The list is reached through static calls and is shared by the test functions, so an
        // entry left behind would shift the indices the next one expects.
        QCOMPARE(WindowMenu::windowItems().size(), 0);
    }

    void addRemoveAndOrder()
    {
        QWidget main, prefs;
        main.setWindowTitle(QStringLiteral("Glintar Control"));
        prefs.setWindowTitle(QStringLiteral("Preferences"));
        WindowMenu::AddWindow(&main);
        WindowMenu::AddWindow(&prefs);
        WindowMenu::AddWindow(&main); // listed once
        QCOMPARE(menuTexts(), (QStringList{u"Minimize"_s, u"-"_s, u"Glintar Control"_s, u"Preferences"_s}));
        // The index counts window entries only: "Preferences" is the fourth action in the menu but
        // has index 1.
        QCOMPARE(WindowMenu::IndexOfWindow(&prefs), 1);

        QWidget stranger;
        WindowMenu::RemoveWindow(&stranger); // not listed: nothing changes
        QCOMPARE(WindowMenu::windowItems().size(), 2);

        // Removing the first entry moves the later ones down, so the index of prefs goes from 1 to
        // 0.
        WindowMenu::RemoveWindow(&main);
        QCOMPARE(WindowMenu::IndexOfWindow(&prefs), 0);
        QVERIFY(!WindowMenu::ContainsWindow(&main));
        QCOMPARE(menuTexts(), (QStringList{u"Minimize"_s, u"-"_s, u"Preferences"_s}));
        WindowMenu::RemoveWindow(&prefs);
    }

    void destroyedWindowLeavesTheMenu()
    {
        auto info = std::make_unique<QWidget>();
        info->setWindowTitle(QStringLiteral("Info"));
        WindowMenu::AddWindow(info.get());
        QCOMPARE(WindowMenu::windowItems().size(), 1);
        // Deleting the widget without RemoveWindow() must take out both the list entry and its
        // menu action, or the menu would keep an entry for a window that is gone.
        info.reset();
        QCOMPARE(WindowMenu::windowItems().size(), 0);
        QCOMPARE(menuTexts(), (QStringList{u"Minimize"_s, u"-"_s}));
    }

    void retitledAndChecked()
    {
        QWidget front, behind;
        front.setWindowTitle(QStringLiteral("Glintar Control"));
        behind.setWindowTitle(QStringLiteral("Info"));
        WindowMenu::AddWindow(&front);
        WindowMenu::AddWindow(&behind);
        behind.show();
        front.show();
        QApplication::setActiveWindow(&front);
        // Activation arrives through the window system after the call returns, and the check mark
        // expected below depends on it.
        QVERIFY(QTest::qWaitForWindowActive(&front));

        front.setWindowTitle(QStringLiteral("Glintar Control - Unit 12 & Co"));
        openMenu();
        const auto &items = WindowMenu::windowItems();
        // A single & in an action's text marks the shortcut letter, so the one in the title has to
        // be doubled to be shown.
        QCOMPARE(items[0]->text(), QStringLiteral("Glintar Control - Unit 12 && Co"));
        QVERIFY(items[0]->isChecked());
        QVERIFY(!items[1]->isChecked());
        QVERIFY(items[0]->isEnabled());

        front.showMinimized();
        openMenu();
        QVERIFY(!items[0]->isChecked()); // frontmost but minimised
        QVERIFY(!items[1]->isChecked());

        // Choosing the entry brings the window back.
        items[0]->trigger();
        QVERIFY(!front.isMinimized());
        QVERIFY(front.isVisible());

        // A hidden window stays listed but loses its check mark.
        front.hide();
        openMenu();
        QVERIFY(!items[0]->isChecked());
        WindowMenu::RemoveWindow(&front);
        WindowMenu::RemoveWindow(&behind);
    }

    void findToolItemIgnoresCase()
    {
        QToolBar bar;
        bar.addAction(QStringLiteral("Save"))->setObjectName(QStringLiteral("SaveSettings"));
        // The separator gets a name so that the lookup for "gap" below has something to match; the
        // expected null shows that separators are passed over.
        bar.addSeparator()->setObjectName(QStringLiteral("Gap"));
        QAction *info = bar.addAction(QStringLiteral("Info"));
        info->setObjectName(QStringLiteral("Info"));
        QCOMPARE(VorloCoreGUI::FindToolItem(&bar, QStringLiteral("info")), info);
        QCOMPARE(VorloCoreGUI::FindToolItem(&bar, QStringLiteral("gap")), nullptr);
        QCOMPARE(VorloCoreGUI::FindToolItem(&bar, QStringLiteral("ScreenSelectTB")), nullptr);
    }

    void realWindowPositionRoundTrip()
    {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        VorloCore::setDebugLogSink([](const QString &) {});
        PrefManager::InitPrefs(QStringLiteral("com.vorlo.glintar-test"));
        const QList<ScreenInfo> screens = VorloCoreGUI::currentScreens();
        QVERIFY(!screens.isEmpty());
        const QRect avail = screens[0].available;

        QWidget w;
        w.setWindowTitle(QStringLiteral("Glintar Control"));
        // setGeometry() places the area inside the frame; the offsets of 40 and 60 leave room for
        // a frame within the available area.
        w.setGeometry(avail.left() + 40, avail.top() + 60, 300, 200);
        int left = 0, top = 0, right = 0, bottom = 0;
        WindowExtensions::GetWindowRect(&w, left, top, right, bottom);
        // right is one past the last column, unlike QRect::right(), so the plain difference is the
        // full frame width.
        QCOMPARE(right - left, w.frameGeometry().width());
        PrefManager::SetWindowPosition(&w, true);
        // No name was passed, so the window title is the key prefix.
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Glintar Control-win-screen")), QStringLiteral("0"));

        QWidget again;
        again.setWindowTitle(QStringLiteral("Glintar Control"));
        // Starts with another position and size, so the comparison below can only hold if both
        // were restored.
        again.setGeometry(avail.left(), avail.top(), 100, 100);
        QVERIFY(PrefManager::GetWindowPosition(&again, true));
        QCOMPARE(again.geometry(), w.geometry());
        QCOMPARE(WindowExtensions::TrueTop(&again), WindowExtensions::TrueTop(&w));

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WindowExtensions::FindBestScreen(nullptr));
        // cleanup() does not touch the log sink in this class, so it is reset here.
        VorloCore::setDebugLogSink({});
    }
};

// Creates a QApplication, which the menus, toolbars and widgets used here need.
QTEST_MAIN(TestWindowMenu)
#include "tst_windowmenu.moc"
