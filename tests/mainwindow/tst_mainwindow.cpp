// The main window on a real App: the window, the device list following the registry, the menu
// bar, its refresh, the device context menu and the toolbar.
#include "support/MainWindowFixture.h"
#include "support/RecordingServices.h"
#include "support/UnitSetup.h"

#include "app/AppMenuItems.h"
#include "core/PrefManager.h"
#include "core/gui/PrefManagerWindows.h"
#include "core/gui/WindowMenu.h"
#include "device/CommState.h"
#include "device/Glintar.h"
#include "mainwindow/GLListBox.h"
#include "mainwindow/MainMenu.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Pictures.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

using namespace MainWindowTest;

namespace {
// One U+2026 character, not three dots: a caption that ends in three dots would not compare equal.
const QString E = QString(QChar(0x2026));

// Separators become "-", so one comparison covers the captions, their order and their grouping.
QStringList captions(const QMenu &menu)
{
    QStringList list;
    for (QAction *a : menu.actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Made anew by init() and destroyed by cleanup(), which the test framework runs around each
    // test function and each data row. Units, menu items and preferences set in one row are
    // therefore gone in the next, and no pointer reached through win() or app() may outlive the
    // row.
    std::unique_ptr<WindowFixture> mW;
    MainWindow &win() { return *mW->window; }
    // Waits (bounded) until the shown window is exposed and its saved place restored: only then
    // does closing it save its place.
    bool framed()
    {
        // The restored place is waited for only once the window is exposed; a timeout of the first
        // wait skips the second and makes the whole answer false.
        return QTest::qWaitForWindowExposed(&win()) &&
               QTest::qWaitFor([this] { return PrefManager::IsFramed(&win()); });
    }
    // Finds the item by object name, and the result is null for an unknown name. The tests use the
    // pointer directly, so a name passed here must exist in the bar.
    QAction *item(const char *name) { return win().menuItem(QString::fromLatin1(name)); }
    QAction *tool(const char *name) { return win().myToolbar()->item(QString::fromLatin1(name)); }

    // The selected unit's row selected, the refresh run.
    void refreshFor(const std::shared_ptr<Glintar> &unit)
    {
        // Selects the unit twice, in App and as a row of the list, because the device items are
        // offered only when the two agree, as the "other" row of menuStateFollowsTheSelectedUnit()
        // shows. The unit must have its row before this is called. The refresh comes last, since
        // it reads both selections.
        app().SelectGlintar(unit);
        const int row = win().GLListModelOf()->rowOf(unit->id());
        win().GLListBox()->selectionModel()->select(win().GLListModelOf()->index(row),
                                                    QItemSelectionModel::ClearAndSelect);
        win().RefreshMenuItems();
    }
    App &app() { return *mW->app; }

private slots:
    void init()
    {
        mW = std::make_unique<WindowFixture>();
        mW->open();
    }
    void cleanup() { mW.reset(); }

    void windowIsBuiltAsTheListSays()
    {
        QCOMPARE(win().windowTitle(), QStringLiteral("Glintar Control"));
        // Minimum and maximum width are both 1000, which fixes the width, while the height may run
        // from 572 to 32000.
        QCOMPARE(win().size(), QSize(1000, 572));
        QCOMPARE(win().minimumSize(), QSize(1000, 572));
        QCOMPARE(win().maximumSize(), QSize(1000, 32000));
        QVERIFY(win().isVisible());
        QVERIFY(!win().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // The list starts one pixel down. That free row carries the grey line which
        // oneLineUnderTheToolbar() looks for, and it is the 1 taken off the height below.
        QCOMPARE(win().GLListBox()->geometry().topLeft(), QPoint(0, 1));
        QCOMPARE(win().GLListBox()->width(), 252);
        QVERIFY(WindowMenu::ContainsWindow(&win()));
        QCOMPARE(win().menuBar(), static_cast<QMenuBar *>(win().mainMenu()));
        // The window grows in height only, and its list with it.
        win().resize(1200, 800);
        // The 1200 asked for is cut to the maximum width of 1000. The list's height is polled
        // because the layout may follow the resize later.
        QCOMPARE(win().width(), 1000);
        QTRY_COMPARE(win().GLListBox()->height(), win().centralWidget()->height() - 1);
    }

    void listFollowsTheRegistryInNaturalOrder()
    {
        // The unit that sorts later is plugged in first, so arrival order and natural order
        // differ.
        const auto first = mW->plug("GL 10");
        QVERIFY(first);
        // A lone unit is selected.
        QCOMPARE(app().selectedGL(), first);
        QCOMPARE(win().GLListBox()->selectedRow(), 0);
        mW->simulated(QStringLiteral("Demo Scaler.sim"));
        const auto second = mW->plug("GL 9");
        QVERIFY(second);
        app().UpdateGLList();
        // 9 comes before 10 by value, and the simulated unit goes last although D comes before G.
        QCOMPARE(mW->rowNames(), (QStringList{u"GL 9"_s, u"GL 10"_s, u"Demo Scaler"_s}));
        // The selection stays on the first unit, on its new row.
        QCOMPARE(app().selectedGL(), first);
        QCOMPARE(win().GLListBox()->selectedRow(), 1);

        // Sorting by model number instead: the emulated units share one.
        mW->fx.prefs->values.insert(QStringLiteral("GLListSortOrder"), QStringLiteral("1"));
        // The models run against the names: GL 9 gets "GL 100" and GL 10 gets "GL 20". By model 20
        // comes before 100, so GL 10 leads; by name GL 9 still would. Plain text order would put
        // "GL 100" first, so natural comparison of models is covered too.
        GlintarTest::setUp(
            *second, [&](GlintarIdentity &identity) { identity.modelNumber = QStringLiteral("GL 100"); });
        GlintarTest::setUp(
            *first, [&](GlintarIdentity &identity) { identity.modelNumber = QStringLiteral("GL 20"); });
        app().UpdateGLList();
        QCOMPARE(mW->rowNames(), (QStringList{u"GL 10"_s, u"GL 9"_s, u"Demo Scaler"_s}));
    }

    void staleRowsGoWithTheirLogLine()
    {
        const auto a = mW->plug("Alpha");
        const auto b = mW->plug("Beta");
        app().UpdateGLList();
        QCOMPARE(mW->rowNames(), (QStringList{u"Alpha"_s, u"Beta"_s}));
        mW->fx.log.clear();
        // Selected Alpha leaves: App clears the selection and updates the list; Beta is the
        // lone unit and gets selected.
        app().RemoveGlintar(*a);
        // The test's own shared pointer keeps Alpha's object alive after App has let go of it, so
        // the reference passed stays valid during the call.
        QCOMPARE(mW->rowNames(), QStringList{u"Beta"_s});
        // The log was cleared just before the removal, so this one line must come from it. Alpha
        // stood on row 0, and a second line would mean that a row was removed twice.
        QCOMPARE(mW->fx.logLines(QStringLiteral("UpdateGLList(): removed ")),
                 QStringList{QStringLiteral("INFO: UpdateGLList(): removed 0")});
        QCOMPARE(app().selectedGL(), b);
        QCOMPARE(win().GLListBox()->selectedRow(), 0);
    }

    void removeAndRepaintByUnit()
    {
        const auto a = mW->plug("A");
        const auto b = mW->plug("B");
        const auto c = mW->plug("C");
        app().UpdateGLList();
        win().RemoveGLListItem(*b);
        QCOMPARE(mW->rowNames(), (QStringList{u"A"_s, u"C"_s}));
        win().RemoveGLListItem(*b); // no row: nothing
        QCOMPARE(mW->rowNames(), (QStringList{u"A"_s, u"C"_s}));
        // A rename shows at the next paint: the row's text is read live.
        GlintarTest::setUp(*c, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Renamed"); });
        // The spy starts after the rename, so the single signal it counts comes from
        // UpdateGLListItem() and not from setting the name.
        QSignalSpy changed(win().GLListModelOf(), &QAbstractItemModel::dataChanged);
        win().UpdateGLListItem(*c);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(mW->rowNames(), (QStringList{u"A"_s, u"Renamed"_s}));
        win().RemoveAllGLListRows();
        QCOMPARE(win().GLListModelOf()->rowCount(), 0);
        // The unit still exists but has no row any more; the call has to cope with that.
        win().UpdateGLListItem(*a); // empty list: nothing
    }

    // A rename that leaves the order as it is still redraws the unit's row at once: the header
    // that brings the new name updates the list, and the list tells the view the row changed.
    void renameRedrawsTheRowAtOnce()
    {
        const auto a = mW->plug("Alpha");
        const auto c = mW->plug("Charlie");
        QVERIFY(a && c);
        app().UpdateGLList();
        const int row = win().GLListModelOf()->rowOf(c->id());
        // Charlie and Bravo both sort after Alpha, so the rename keeps the unit on row 1. That is
        // what makes this the case without a move.
        QCOMPARE(row, 1);
        QVERIFY(mW->tickUntil([&] { return c->stateMachine().commControlState() == CommState::Refresh; }));
        // The spies start once the unit has reached Refresh, so row changes signalled on the way
        // there are not counted.
        QSignalSpy changed(win().GLListModelOf(), &QAbstractItemModel::dataChanged);
        QSignalSpy moved(win().GLListModelOf(), &QAbstractItemModel::layoutChanged);
        c->Rename(QStringLiteral("Bravo"));
        // The new name arrives with the unit's header, not with the call to Rename(), so the test
        // ticks until identity() shows it.
        QVERIFY(mW->tickUntil([&] { return c->identity().name == QLatin1String("Bravo"); }));
        QCOMPARE(mW->rowNames(), (QStringList{u"Alpha"_s, u"Bravo"_s}));
        QCOMPARE(moved.size(), 0);
        // The first two arguments of dataChanged are the top left and bottom right index. A signal
        // for rows 0 to 1 therefore covers row 1 as well as one for that row alone.
        const auto covers = [&](const QList<QVariant> &signal) {
            return signal.at(0).toModelIndex().row() <= row && signal.at(1).toModelIndex().row() >= row;
        };
        // One covering signal is enough. With no layoutChanged counted above, the redraw cannot be
        // put down to a sort.
        QVERIFY2(std::any_of(changed.cbegin(), changed.cend(), covers), "the renamed row was not redrawn");
    }

    void doubleClickProgramsOnlyABootloader()
    {
        win().GLListBox_DoubleClick(); // nothing selected
        const auto unit = mW->plug("Unit");
        // The lone unit is selected by now, so this double click differs from the first: a unit is
        // there, but an ordinary one, and nothing may start.
        win().GLListBox_DoubleClick();
        QVERIFY(mW->kboot->started.isEmpty());
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.kboot = true; });
        win().GLListBox_DoubleClick();
        QCOMPARE(mW->kboot->started, QStringList{u"Unit"_s});
    }

    void menuBarCaptionsAndShortcuts()
    {
        QStringList got;
        // An entry reads name|caption|shortcut text|auto, with |hidden added for an invisible
        // item. MI_Lumisnap has no shortcut, is not auto and is hidden, so its caption is followed
        // by |||hidden.
        for (QAction *a : win().mainMenu()->items())
            got << a->objectName() + QStringLiteral("|") +
                       (a->isSeparator() ? QStringLiteral("(separator)") + a->text() : a->text()) +
                       QStringLiteral("|") + a->property("shortcutText").toString() + QStringLiteral("|") +
                       (a->property("autoEnabled").toBool() ? QStringLiteral("auto") : QStringLiteral("")) +
                       (a->isVisible() ? QStringLiteral("") : QStringLiteral("|hidden"));
        // The order counts as well as the content. The entries without "auto" are the nine device
        // items whose state menuStateFollowsTheSelectedUnit() checks, and MI_Lumisnap.
        const QStringList expected{
            u"CloseWindow|Close Window|Ctrl+W|auto"_s,
            u"UntitledSeparator3|(separator)||auto"_s,
            u"RebuildListMenuItem|Rebuild List"_s + E + u"|Ctrl+R|auto"_s,
            u"UntitledSeparator|(separator)||auto"_s,
            u"Rename|Rename"_s + E + u"|Ctrl+Alt+R|"_s,
            u"GetInfo|Get Info"_s + E + u"|Ctrl+I|"_s,
            u"MI_OpenConsoleWin|Open Console"_s + E + QStringLiteral("|Ctrl+Shift+O|"),
            u"MI_ShowFramewick|Show Framewick||"_s,
            u"UntitledSeparator2|(separator)||auto"_s,
            u"SaveGlintarSettingstoFile|Save Glintar Settings to File"_s + E + QStringLiteral("|Ctrl+S|"),
            u"LoadGlintarSettingsfromFile|Load Glintar Settings from File"_s + E + QStringLiteral("|Ctrl+O|"),
            u"MI_SetDefaults|Reset Glintar Settings to Default||"_s,
            u"UntitledSeparator1|(separator)||auto"_s,
            u"UpdateSoftware|Update Glintar Software"_s + E + u"||"_s,
            u"GetSoftwareUpdates|Get Glintar Software Updates"_s + E + QStringLiteral("||"),
            u"UntitledSeparator4|(separator)||auto"_s,
            u"OpenPrefWin|Preferences"_s + E + u"|Ctrl+,|auto"_s,
            u"LoadSimulated|Load Simulated Glintars||auto"_s,
            u"UntitledSeparator0|(separator)||auto"_s,
            u"FileQuit|E&xit||auto"_s,
            u"EditUndo|&Undo|Ctrl+Z|auto"_s,
            u"UntitledMenu1|(separator)||auto"_s,
            u"EditCut|Cu&t|Ctrl+X|auto"_s,
            u"EditCopy|&Copy|Ctrl+C|auto"_s,
            u"EditPaste|&Paste|Ctrl+V|auto"_s,
            u"EditClear|&Delete||auto"_s,
            u"UntitledMenu0|(separator)||auto"_s,
            u"EditSelectAll|Select &All|Ctrl+A|auto"_s,
            u"MinimizeWindow|Minimize|Ctrl+M|auto"_s,
            u"UntitledSeparator5|(separator)||auto"_s,
            u"MenuItemAbout|About Glintar Control"_s + E + u"||auto"_s,
            u"AppleMenuSep1|(separator)||auto|hidden"_s,
            u"CheckForUpdates|Check for Updates"_s + E + u"||auto"_s,
            u"HelpMenuSep2|(separator)||auto"_s,
            u"MI_GetSupport|Get Glintar Support Online"_s + E + u"||auto"_s,
            u"MI_Lumisnap|Get Lumisnap Bookmarklet"_s + E + QStringLiteral("|||hidden")};
        QCOMPARE(got, expected);
        QStringList menus;
        for (QAction *a : win().mainMenu()->actions())
            menus << a->objectName() + QStringLiteral("|") + a->text();
        QCOMPARE(menus, (QStringList{u"FileMenu|&File"_s, u"EditMenu|&Edit"_s, u"WindowMenu|Window"_s,
                                     u"HelpMenu|Help"_s}));
        // The list above compares the shortcut as shown, a text property. These two lines check
        // the key sequence the action really carries.
        QCOMPARE(item("Rename")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        QCOMPARE(item("OpenPrefWin")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        // App finds the items by name through the window.
        QCOMPARE(app().findMenuItem(QStringLiteral("MI_ShowFramewick")), item("MI_ShowFramewick"));
    }

    void choosingAnItemRunsItsHandler()
    {
        QVERIFY(framed()); // before that, closing keeps the saved place
        // App's handler: loads the simulated units (none in the fixture's folder) and updates.
        item("MI_GetSupport")->trigger();
        // This command is App's, so the entry in the fixture's list of opened windows shows that
        // the choice got from the window to App.
        QCOMPARE(mW->fx.windows->opened.size(), 1);
        // The window's own: minimise, then Close Window while minimised does nothing.
        item("MinimizeWindow")->trigger();
        QVERIFY(win().isMinimized());
        item("CloseWindow")->trigger();
        QVERIFY(!app().isQuitting());
        // GetPref() gives the text "null" for a place that was not saved, so the refused close has
        // written nothing.
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Glintar Control-win-top")), QStringLiteral("null"));
        win().showNormal();
        item("CloseWindow")->trigger();
        QVERIFY(app().isQuitting());
        QVERIFY(PrefManager::GetPref(QStringLiteral("Glintar Control-win-top")) != QStringLiteral("null"));
        // Close Window saves the position and leaves the width unwritten, unlike the close in
        // closingSavesPlaceAndSizeAndQuitsOnce().
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Glintar Control-win-width")), QStringLiteral("null"));
    }

    // Every item of the menu bar and of the device list's context menu reaches a handler (the
    // window's own or App's), and every command App serves has its item in the bar: an item is
    // found by its name alone, so a name spelt apart in one place would leave it dead silently.
    void everyMenuItemReachesAHandler()
    {
        QStringList items;
        for (QAction *a : win().mainMenu()->items())
            if (!a->isSeparator())
                items << a->objectName();
        const auto unit = mW->plug("U");
        // The four combinations give the ordinary and the kernel menu, with and without Alt. The
        // simulated unit's menu needs no pass of its own, as its one item, GetInfo, is in these
        // too.
        for (const bool kernel : {false, true}) {
            GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.inKernel = kernel; });
            for (const bool alt : {false, true}) {
                mW->keyboard->altInEvent = alt;
                // A new menu for each pass, because the construction adds to the menu it is given.
                QMenu root;
                QVERIFY(win().GLListBox_ConstructContextualMenu(root, 10, 10));
                for (QAction *a : root.actions())
                    if (!a->isSeparator())
                        items << a->objectName();
            }
        }
        QStringList dead;
        // An item is dead only if neither the window nor App claims its name. Names gathered more
        // than once do no harm here.
        for (const QString &name : items)
            if (!MainWindow::servesMenuCommand(name) && !app().servesMenuCommand(name))
                dead << name;
        QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("no handler: ") + dead.join(u' ')));

        // The other direction: a command App serves without an item in the bar could not be chosen
        // there.
        QStringList missing;
        for (const QString &name : app().menuCommandNames())
            if (!win().menuItem(name))
                missing << name;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no item: ") + missing.join(u' ')));
        QStringList names = app().menuCommandNames();
        QStringList listed;
        for (const QLatin1String name : AppMenuItems::kAll)
            listed << name;
        names.sort();
        listed.sort();
        // Sorted first, so the two lists may differ in order but not in content or in the number
        // of entries.
        QCOMPARE(names, listed);
    }

    void closingSavesPlaceAndSizeAndQuitsOnce()
    {
        QVERIFY(framed());
        // The answer false means that the close is not refused. With the argument true the place
        // is saved but no quit is started, as one is already under way.
        QVERIFY(!win().Event_CancelClose(true)); // the application quits: save only
        QVERIFY(!app().isQuitting());
        QCOMPARE(PrefManager::GetPref(QStringLiteral("Glintar Control-win-width")), QStringLiteral("1000"));
        // The outer height, frame included, as the saved positions keep it.
        QVERIFY(PrefManager::GetPref(QStringLiteral("Glintar Control-win-height")).toInt() >= 572);
        QVERIFY(PrefManager::GetPref(QStringLiteral("Glintar Control-win-screen")) != QStringLiteral("null"));
        win().close(); // the close box: save, then quit
        QVERIFY(app().isQuitting());
    }

    void menuStateFollowsTheSelectedUnit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<bool>("consoleVisible");
        QTest::addColumn<QString>("saveCaption");
        // The && is how a menu caption shows a single ampersand; a lone one would mark the next
        // letter as a mnemonic. The unit itself is called "Studio & Co".
        const QString save = QStringLiteral("Save Studio && Co Settings to File") + E;
        QTest::newRow("real unit") << "real" << false << QStringList{u"GetInfo"_s,
                                                                     u"Rename"_s,
                                                                     u"SaveGlintarSettingstoFile"_s,
                                                                     u"LoadGlintarSettingsfromFile"_s,
                                                                     u"MI_SetDefaults"_s,
                                                                     u"UpdateSoftware"_s,
                                                                     u"GetSoftwareUpdates"_s}
                                   << false << save;
        // Alt does two things at once: it offers the console item, and it turns the save item into
        // the simulator file's, named by model and not by unit name.
        QTest::newRow("real unit with Alt") << "real" << true
                                            << QStringList{u"GetInfo"_s,
                                                           u"Rename"_s,
                                                           u"MI_OpenConsoleWin"_s,
                                                           u"SaveGlintarSettingstoFile"_s,
                                                           u"LoadGlintarSettingsfromFile"_s,
                                                           u"MI_SetDefaults"_s,
                                                           u"UpdateSoftware"_s,
                                                           u"GetSoftwareUpdates"_s}
                                            << true << QStringLiteral("Save Simulator File for X-2") + E;
        QTest::newRow("real unit with the screen-selection role")
            << "oculet" << false
            << QStringList{u"GetInfo"_s,
                           u"Rename"_s,
                           u"MI_ShowFramewick"_s,
                           u"SaveGlintarSettingstoFile"_s,
                           u"LoadGlintarSettingsfromFile"_s,
                           u"MI_SetDefaults"_s,
                           u"UpdateSoftware"_s,
                           u"GetSoftwareUpdates"_s}
            << false << save;
        // With Alt held the console item is visible here but not enabled, so visibility and state
        // have to be checked apart.
        QTest::newRow("simulated unit: only Get Info")
            << "simulated" << true << QStringList{u"GetInfo"_s} << true
            << QStringLiteral("Save Simulator File for X-2") + E;
        // The last two values of this row are not compared; for this kind the test looks at the
        // enabled list alone.
        QTest::newRow("row of another unit than the selected one")
            << "other" << false << QStringList{} << true
            << QStringLiteral("Save Glintar Settings to File") + E;
    }
    void menuStateFollowsTheSelectedUnit()
    {
        QFETCH(QString, kind);
        QFETCH(bool, alt);
        QFETCH(QStringList, enabled);
        QFETCH(bool, consoleVisible);
        QFETCH(QString, saveCaption);
        const auto unit = mW->plug("Unit");
        const auto other = mW->plug("Other");
        // Both units need a row before the selections are set, so the list is updated first. The
        // name and model come afterwards and reach the captions through the refresh.
        app().UpdateGLList();
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            identity.name = QStringLiteral("Studio & Co");
            identity.modelNumber = QStringLiteral("X-2");
        });
        GlintarTest::setUp(
            *unit, [&](GlintarVariant &variant) { variant.simulated = kind == QStringLiteral("simulated"); });
        // Having this object is what sets the "oculet" row apart; it makes MI_ShowFramewick
        // available.
        if (kind == QStringLiteral("oculet"))
            unit->setMyOculet(std::make_shared<GlintarTest::RecordingOculet>());
        mW->keyboard->altInEvent = alt;
        refreshFor(unit);
        // The first refresh has enabled Unit's items. App's selection then moves to Other, and the
        // second refresh has to turn them off again.
        if (kind == QStringLiteral("other")) {
            app().SelectGlintar(other);
            win().RefreshMenuItems();
            // Captions keep what the last refresh with a unit wrote; none had run before.
        }
        QStringList on;
        // The names found enabled are collected in this order, not in the menu's, so the expected
        // lists in the data must follow it: GetInfo before Rename, the console item third.
        const QStringList deviceItems{u"GetInfo"_s,
                                      u"Rename"_s,
                                      u"MI_OpenConsoleWin"_s,
                                      u"MI_ShowFramewick"_s,
                                      u"SaveGlintarSettingstoFile"_s,
                                      u"LoadGlintarSettingsfromFile"_s,
                                      u"MI_SetDefaults"_s,
                                      u"UpdateSoftware"_s,
                                      u"GetSoftwareUpdates"_s};
        for (const QString &name : deviceItems)
            if (win().menuItem(name)->isEnabled())
                on << name;
        if (kind != QStringLiteral("other")) {
            QCOMPARE(on, enabled);
            QCOMPARE(item("MI_OpenConsoleWin")->isVisible(), consoleVisible);
            QCOMPARE(item("SaveGlintarSettingstoFile")->text(), saveCaption);
            QCOMPARE(item("GetInfo")->text(), QStringLiteral("Get Studio && Co Info") + E);
            QCOMPARE(item("Rename")->text(), QStringLiteral("Rename Studio && Co") + E);
            QCOMPARE(item("LoadGlintarSettingsfromFile")->text(),
                     QStringLiteral("Load Studio && Co Settings from File") + E);
        } else {
            QCOMPARE(on, enabled);
        }
        // The program-wide items stay available.
        QVERIFY(item("CloseWindow")->isEnabled());
        QVERIFY(item("LoadSimulated")->isEnabled());
        // MI_Lumisnap stays disabled in each row, whatever unit is selected.
        QVERIFY(!item("MI_Lumisnap")->isEnabled());
    }

    void noUnitLeavesDeviceItemsDisabled()
    {
        // No unit is plugged in, so this refresh finds nothing to name or act on. It must still
        // leave the program-wide items below usable.
        win().RefreshMenuItems();
        for (const char *name : {"GetInfo", "Rename", "MI_ShowFramewick", "SaveGlintarSettingstoFile",
                                 "MI_SetDefaults", "UpdateSoftware", "GetSoftwareUpdates"})
            QVERIFY2(!item(name)->isEnabled(), name);
        QVERIFY(item("MI_OpenConsoleWin")->isVisible()); // listed until a refresh with a unit
        QVERIFY(item("RebuildListMenuItem")->isEnabled());
        QVERIFY(item("OpenPrefWin")->isEnabled());
        QVERIFY(item("FileQuit")->isEnabled());
        // The Edit items follow the focused text field.
        QVERIFY(!item("EditCopy")->isEnabled());
    }

    void editItemsWorkOnTheFocusedField()
    {
        // The central widget owns the field, which goes with the window in cleanup().
        auto *field = new QLineEdit(win().centralWidget());
        field->setText(QStringLiteral("copy me"));
        field->show();
        QApplication::setActiveWindow(&win());
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        // The Edit items are enabled according to the focused field, so the refresh has to wait
        // until the focus has arrived.
        win().RefreshMenuItems();
        QVERIFY(item("EditSelectAll")->isEnabled());
        item("EditSelectAll")->trigger();
        // Cut empties the field and Paste brings the text back, which works only if the cut text
        // really went through the clipboard.
        item("EditCut")->trigger();
        QCOMPARE(field->text(), QString());
        item("EditPaste")->trigger();
        QCOMPARE(field->text(), QStringLiteral("copy me"));

        // The shown shortcuts, typed into the field, also with Alt held.
        for (const bool alt : {false, true}) {
            const Qt::KeyboardModifiers ctrl = Qt::ControlModifier | (alt ? Qt::AltModifier : Qt::NoModifier);
            const char *row = alt ? "with Alt" : "without Alt";
            // setText() also clears the field's undo history, so the Ctrl+Z below can undo nothing
            // but the cut and must give back "abc".
            field->setText(QStringLiteral("abc"));
            QTest::keyClick(field, Qt::Key_A, ctrl);
            QVERIFY2(field->selectedText() == QStringLiteral("abc"), row);
            QTest::keyClick(field, Qt::Key_X, ctrl);
            QVERIFY2(field->text().isEmpty(), row);
            QTest::keyClick(field, Qt::Key_Z, ctrl);
            QVERIFY2(field->text() == QStringLiteral("abc"), row);
            QTest::keyClick(field, Qt::Key_A, ctrl);
            QTest::keyClick(field, Qt::Key_C, ctrl);
            // End drops the selection and puts the cursor behind the text, so the paste appends
            // and gives "abcabc". Without it the paste would replace the selected "abc" with
            // itself and prove nothing.
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_V, ctrl);
            QVERIFY2(field->text() == QStringLiteral("abcabc"), row);
        }
    }

    // Every shortcut the menu bar shows chooses its item from the keyboard whenever the item can
    // be chosen, also with Alt held (the only way the console item is offered). The keyboard the
    // window reads holds no Alt: only the keystroke does, as when the toolkit's modifier state
    // has not yet taken it in.
    void shownShortcutsChooseTheirItems()
    {
        const auto unit = mW->plug("Unit");
        QVERIFY(unit);
        refreshFor(unit);
        // The window is cut off from the signal so that a choice is recorded and not carried out;
        // otherwise Ctrl+W would close the window in the middle of the loop. The spy is a receiver
        // of its own and still hears it.
        QObject::disconnect(win().mainMenu(), &MainMenu::itemChosen, &win(), nullptr);
        QSignalSpy chosen(win().mainMenu(), &MainMenu::itemChosen);
        win().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&win()));
        // With the focus on the list no text field has it, which is why the Edit shortcuts are
        // expected to choose nothing.
        win().GLListBox()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(win().GLListBox()));

        // Mismatches are gathered, not reported at once, so a single run names each shortcut that
        // fails.
        QStringList wrong;
        int shortcuts = 0;
        for (QAction *a : win().mainMenu()->items()) {
            const QString shown = a->property("shortcutText").toString();
            if (shown.isEmpty())
                continue;
            ++shortcuts;
            // The first combination is the whole shortcut, as the ones shown are single strokes.
            const QKeyCombination keys = QKeySequence::fromString(shown, QKeySequence::PortableText)[0];
            for (const bool alt : {false, true}) {
                // Unless a case below changes it, the item itself is expected, with Alt too:
                // Ctrl+W and Ctrl+Alt+W both choose CloseWindow. Rename's shortcut contains Alt
                // already, so both its passes send Ctrl+Alt+R. RebuildListMenuItem with Alt sends
                // those same keys, and Rename has to win.
                QString expected = a->objectName();
                if (expected.startsWith(QStringLiteral("Edit")))
                    expected.clear(); // no text field has the focus
                else if (expected == AppMenuItems::kOpenConsole && !alt)
                    expected.clear(); // offered only with Alt held
                else if (expected == AppMenuItems::kRebuildList && alt)
                    expected = AppMenuItems::kRename; // Ctrl+Alt+R is Rename's own
                // Emptied before each stroke, so the list read afterwards holds the choices of
                // that stroke alone.
                chosen.clear();
                QTest::keyClick(QApplication::focusWidget(), keys.key(),
                                keys.keyboardModifiers() | (alt ? Qt::AltModifier : Qt::NoModifier));
                QStringList got;
                for (const QList<QVariant> &signal : std::as_const(chosen))
                    got << signal.first().toString();
                // Compares whole lists, so a stroke that chooses two items fails just like one
                // that chooses none.
                if (got != (expected.isEmpty() ? QStringList{} : QStringList{expected}))
                    wrong << shown + (alt ? QStringLiteral(" with Alt: ") : QStringLiteral(": ")) +
                                 got.join(u',') + QStringLiteral(" for ") + expected;
            }
        }
        // Guards against a loop that passes because it found no shortcuts. A shortcut added to or
        // taken from the bar changes this number.
        QCOMPARE(shortcuts, 14);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void contextMenuVariants_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QStringList>("menu");
        // Seven entries counting the two separators. Entry 3 is the save item, which the Alt
        // variant below rewrites.
        const QStringList seven{u"Rename U"_s + E,
                                u"Get U Info"_s + E,
                                u"-"_s,
                                u"Save U Settings to File"_s + E,
                                u"Load U Settings from File"_s + E,
                                u"-"_s,
                                u"Set all U Settings to Default"_s + E};
        QTest::newRow("ordinary unit: seven") << "real" << false << seven;
        // Alt swaps the caption of entry 3 and adds a separator and the console item at the end: 7
        // + 2 = 9.
        QStringList nine = seven;
        nine[3] = QStringLiteral("Save simulator file for M-1") + E;
        nine << QStringLiteral("-") << QStringLiteral("Open U Console") + E;
        QTest::newRow("ordinary unit with Alt: nine") << "real" << true << nine;
        QTest::newRow("simulated: one")
            << "simulated" << false << QStringList{QStringLiteral("Get U Info") + E};
        QTest::newRow("simulated with Alt: still one")
            << "simulated" << true << QStringList{QStringLiteral("Get U Info") + E};
        QTest::newRow("kernel: one") << "kernel" << false << QStringList{QStringLiteral("Get U Info") + E};
        // A kernel unit does get the console with Alt, whereas the simulated one above keeps its
        // single entry.
        QTest::newRow("kernel with Alt: three")
            << "kernel" << true
            << QStringList{QStringLiteral("Get U Info") + E, QStringLiteral("-"),
                           QStringLiteral("Open U Console") + E};
    }
    void contextMenuVariants()
    {
        QFETCH(QString, kind);
        QFETCH(bool, alt);
        QFETCH(QStringList, menu);
        const auto unit = mW->plug("U");
        GlintarTest::setUp(*unit,
                           [&](GlintarIdentity &identity) { identity.modelNumber = QStringLiteral("M-1"); });
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) {
            variant.simulated = kind == QStringLiteral("simulated");
            variant.inKernel = kind == QStringLiteral("kernel");
        });
        mW->keyboard->altInEvent = alt;
        QMenu root;
        // The point 10, 10 lies in the first row, which is the lone unit's.
        QVERIFY(win().GLListBox_ConstructContextualMenu(root, 10, 10));
        QCOMPARE(captions(root), menu);
        QStringList names;
        for (QAction *a : root.actions())
            names << a->objectName();
        // Object names are checked for the ordinary unit, as they and not the captions lead to a
        // handler. A separator carries the name "none".
        if (kind == QStringLiteral("real"))
            QCOMPARE(names.mid(0, 3), (QStringList{u"Rename"_s, u"GetInfo"_s, u"none"_s}));
    }

    void contextMenuRefusals()
    {
        QMenu root;
        QVERIFY(!win().GLListBox_ConstructContextualMenu(root, 10, 10)); // empty list
        const auto a = mW->plug("A");
        const auto b = mW->plug("B");
        app().UpdateGLList();
        // With two rows, a height of 10 falls in the first, 60 in the second and 200 below both.
        QVERIFY(!win().GLListBox_ConstructContextualMenu(root, 10, 200)); // below the rows
        win().GLListBox()->clearSelection();
        // The point is on a row again, so the lack of a selection is the reason for this refusal.
        QVERIFY(!win().GLListBox_ConstructContextualMenu(root, 10, 10)); // nothing selected
        // Row B pointed at while A is selected: A's menu, and its items act on A.
        win().GLListBox()->selectionModel()->select(win().GLListModelOf()->index(0),
                                                    QItemSelectionModel::ClearAndSelect);
        // Selecting the row in the view is enough to move App's selection to A.
        QCOMPARE(app().selectedGL(), a);
        QVERIFY(win().GLListBox_ConstructContextualMenu(root, 10, 60));
        QCOMPARE(root.actions().at(1)->text(), QStringLiteral("Get A Info") + E);
        // Emptied first, or A's earlier entries would still be there when the menu is checked for
        // being empty.
        root.clear();
        GlintarTest::setUp(*a, [&](GlintarVariant &variant) { variant.kboot = true; });
        QVERIFY(!win().GLListBox_ConstructContextualMenu(root, 10, 60)); // a bootloader: none
        QVERIFY(root.isEmpty());
        Q_UNUSED(b);
    }

    void toolbarItems()
    {
        QStringList got;
        for (QAction *a : win().myToolbar()->actions())
            got << a->objectName() + QStringLiteral("|") + a->text() +
                       (a->isEnabled() ? QStringLiteral("|on") : QStringLiteral("|off"));
        // No unit is plugged in, so the buttons that need one are off, while Rebuild List and the
        // two spacers are on.
        QCOMPARE(got,
                 (QStringList{u"RebuildList|Rebuild List|on"_s, u"SpacerTB1|Untitled|on"_s,
                              u"SaveSettings|Save GL Settings|off"_s, u"LoadSettings|Load GL Settings|off"_s,
                              u"FlexSpaceToolItem1|Untitled|on"_s, u"ScreenSelectTB|Framewick|off"_s,
                              u"Info|GL Info|off"_s}));
        for (const char *name : {"RebuildList", "SaveSettings", "LoadSettings", "ScreenSelectTB", "Info"}) {
            const QIcon icon = tool(name)->icon();
            QVERIFY2(!icon.isNull(), name);
            // Asked for at ratio 2, a full picture has 64 pixels a side, which makes 32 in
            // device-independent units. A smaller source would fall short.
            QCOMPARE(icon.pixmap(QSize(32, 32), 2.0).deviceIndependentSize(), QSizeF(32, 32));
        }
        QVERIFY(!Pictures::normal(QStringLiteral("Glintar_List_Icon")).isNull());
        QCOMPARE(Pictures::forRatio(QStringLiteral("KBOOT_List_Icon"), 2.0).devicePixelRatio(), 2.0);
        QVERIFY(Pictures::normal(QStringLiteral("No_Such_Picture")).isNull());

        // The name is given in lower case and still finds "Info". The unknown name after it must
        // change no button.
        win().EnableToolItem(QStringLiteral("info"), true);
        QVERIFY(tool("Info")->isEnabled());
        win().EnableToolItem(QStringLiteral("NavitorTB"), false);
        QVERIFY(tool("Info")->isEnabled());
        QVERIFY(tool("RebuildList")->isEnabled());
    }

    // Between the toolbar's items and the device list there is one line, the window's own grey
    // one at the top of its surface: the toolbar draws no border of its own above it.
    void oneLineUnderTheToolbar()
    {
        QWidget *surface = win().centralWidget();
        const QImage image = win().grab().toImage();
        const QColor background = win().palette().color(QPalette::Window);
        // Well clear of the device list, which ends at 252, so its rows cannot be taken for lines.
        const int x = 500; // in the toolbar's flexible space, over the panel area
        const int top = win().myToolbar()->geometry().center().y();
        // The top row of the central widget in the window's coordinates, the same ones the picked
        // pixels use.
        const int lineY = surface->mapTo(&win(), QPoint(0, 0)).y();
        QList<int> lines;
        // From the middle of the toolbar to two rows past the line, so a border just above or
        // below it would be caught.
        for (int y = top; y <= lineY + 2; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Lightness runs from 0 to 255; a difference of up to 12 is taken for shading of the
            // background and not for a line.
            if (std::abs(c.lightness() - background.lightness()) > 12)
                lines << y;
        }
        QCOMPARE(lines, QList<int>{lineY});
        QCOMPARE(image.pixel(x, lineY) & 0xFFFFFF, 0x8F8F8Fu);
    }

    void screenSelectButtonShowsOrHidesByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withUnit");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("caption");
        // The button shows the selection in this one case, not running and a unit present; the
        // other rows hide it. The caption names the next press, so it reads "Hide Selection" after
        // a show.
        QTest::newRow("not running, unit: show") << 3 << true << "Show"
                                                 << "Hide Selection";
        QTest::newRow("not running, no unit: hide") << 3 << false << "Hide"
                                                    << "Show Selection";
        QTest::newRow("starting: hide") << 2 << true << "Hide"
                                        << "Show Selection";
        QTest::newRow("connected: hide") << 0 << true << "Hide"
                                         << "Show Selection";
        QTest::newRow("busy: hide") << 4 << true << "Hide"
                                    << "Show Selection";
    }
    void screenSelectButtonShowsOrHidesByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, withUnit);
        QFETCH(QString, call);
        QFETCH(QString, caption);
        if (withUnit)
            mW->plug("U");
        mW->fx.companion->currentStatus = status;
        // Cleared after the set-up, so the list compared below holds the button's own call and
        // nothing from plugging in the unit.
        mW->fx.companion->calls.clear();
        win().myToolbar_Action(tool("ScreenSelectTB"));
        QCOMPARE(mW->fx.companion->calls, QStringList{call});
        QCOMPARE(tool("ScreenSelectTB")->text(), caption);
        // The toolbar button and the menu item must change together, as both stand for the same
        // action.
        QCOMPARE(item("MI_ShowFramewick")->text(), caption);
        QVERIFY(tool("Info")->isEnabled());
    }

    void failedStartKeepsShowCaption()
    {
        mW->plug("U");
        // The companion is still not running after the call to show. The caption therefore has to
        // follow the status reached and not the request made; otherwise it would offer to hide
        // what is not there.
        mW->fx.companion->statusAfterShow = 3;
        win().myToolbar_Action(tool("ScreenSelectTB"));
        QCOMPARE(tool("ScreenSelectTB")->text(), QStringLiteral("Show Selection"));
    }

    void rebuildButtonRebuildsTheList()
    {
        mW->plug("U");
        QCOMPARE(mW->rowNames(), QStringList{u"U"_s});
        // Switched on by hand, so that finding it off after the rebuild means something.
        win().EnableToolItem(QStringLiteral("SaveSettings"), true);
        win().myToolbar_Action(tool("RebuildList"));
        QVERIFY(!tool("SaveSettings")->isEnabled());
        QCOMPARE(mW->fx.mainWindow, nullptr);                  // our own window, not the fixture's
        // One unit again and not two: the rebuild let go of the old entry before it found the unit
        // anew.
        QCOMPARE(app().connectedGlintars().size(), size_t(1)); // discovered again
        QCOMPARE(win().GLListModelOf()->rowCount(), 1);
    }
};

// Real widgets, focus and shortcuts need a full QApplication, which this macro sets up.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
