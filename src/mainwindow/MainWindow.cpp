/*
 * Ties the toolbar, the device list, the menu bar and the embedded panels to App, which holds the
 * registry of units and the selected one. The constructor runs CreateControls before Constructor
 * because the latter needs the toolbar, the surface and the list. A change of row goes through
 * GLListBox_Change to App's selection, and the toolbar commands then act on that selection.
 * Choices from the menu bar and the context menu meet in dispatchItem, which tries the edit
 * commands, then the window's own, then App. An application-wide event filter keeps the modifiers
 * of the current keystroke, so that refresh and dispatch see the same Alt state.
 */
#include "mainwindow/MainWindow.h"
#include "device/UnitItems.h"

#include "app/App.h"
#include "app/AppMenuItems.h"
#include "core/VorloCore.h"
#include "core/gui/PlainText.h"
#include "core/gui/PrefManagerWindows.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WindowExtensions.h"
#include "core/gui/WindowMenu.h"
#include "device/Glintar.h"
#include "mainwindow/GLListBox.h"
#include "mainwindow/GLListDelegate.h"
#include "mainwindow/GLListModel.h"
#include "mainwindow/GLListSort.h"
#include "mainwindow/MainMenu.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/SecondaryWindowParent.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <algorithm>

namespace {
namespace A = AppMenuItems;
namespace W = MainWindowItems;
const QString kEllipsis = QString(QChar(0x2026));

// The match is exact, case included, unlike the look-up of toolbar items.
bool isEditItem(const QString &name)
{
    return std::find(W::kEditItems.begin(), W::kEditItems.end(), name) != W::kEditItems.end();
}

// A spin box edits through a line edit that is its child, so with the focus on the spin box that
// child is searched for. A null focus gives nullptr, since qobject_cast passes null through.
QLineEdit *lineEditOf(QWidget *focus)
{
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}
} // namespace

// --- the surface -------------------------------------------------------------------------------

MainSurface::MainSurface(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainSurface"));
}

void MainSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor::fromRgb(MainWindow::kSeparatorLine), 1));
    // The list starts at y = 1, so this row of pixels stays uncovered above it.
    painter.drawLine(0, 0, width(), 0);
}

void MainSurface::mousePressEvent(QMouseEvent *event)
{
    // Reaches Event_MouseDown, which takes the focus off the field being edited.
    emit pressed();
    QWidget::mousePressEvent(event);
}

void MainSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

// --- building ----------------------------------------------------------------------------------

MainWindow::MainWindow(App &appIn, MainWindowEnvironment environment)
    : mApp(appIn), mServices(std::move(environment))
{
    // The Alt checks use the keyboard service without a null test, so one has to exist before any
    // menu refresh or context menu can run.
    if (!mServices.keyboard)
        mServices.keyboard = std::make_shared<KeyboardState>();
    // The folder must be set before CreateControls, because the toolbar loads its icons while it
    // is being constructed. A folder given in the environment wins over App's resources folder.
    const QString pictures =
        mServices.picturesFolder.isEmpty() ? mApp.environment().resourcesFolder : mServices.picturesFolder;
    if (Pictures::folder() != pictures)
        Pictures::setFolder(pictures);

    Layout();
    CreateControls();
    Constructor();
    Show();
    if (QCoreApplication::instance()) {
        // Installed after Show(), so the window's own first show event does not pass through the
        // filter, which hands shown windows a parent.
        qApp->installEventFilter(this);
        // A quit from the menu or from App still saves where the window was.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            // The flag is set only by a save made with App already quitting, so such a close is
            // not followed by a second save here. After a close that itself started the quit, the
            // flag is still false and the position is saved once more.
            if (!mSavedOnQuit)
                Event_CancelClose(true);
        });
    }
}

MainWindow::~MainWindow()
{
    // There is no application object left to take the filter from when the window outlives it.
    if (QCoreApplication::instance())
        qApp->removeEventFilter(this);
    WindowMenu::RemoveWindow(this);
    // The panels are children of the surface and die in QWidget's destructor, after our members:
    // their destroyed() must no longer reach the list.
    for (QWidget *panel : std::as_const(mPanels))
        disconnect(panel, &QObject::destroyed, this, nullptr);
    mPanels.clear();
}

void MainWindow::Layout()
{
    // The window owns its menu bar (setMenuBar takes it over).
    mMenu = new MainMenu(this);
    setMenuBar(mMenu);
    connect(mMenu, &MainMenu::itemChosen, this, &MainWindow::dispatchItem);
    connect(mMenu, &MainMenu::menuAboutToShow, this, &MainWindow::RefreshMenuItems);
    // The window entries go below the bar's own Window menu.
    if (QMenu *windowMenu = mMenu->menu(QStringLiteral("WindowMenu")); WindowMenu::rootMenu() != windowMenu)
        WindowMenu::SetRootMenu(windowMenu);

    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Glintar Control"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(kWidth, kHeight);
    // Minimum and maximum width are equal, so only the height can change, from 572 up to 32000.
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kMaxHeight);
    if (const QScreen *main = QGuiApplication::primaryScreen()) {
        const QRect area = main->availableGeometry();
        // Centres the window in the free area. With an area of 1920 by 1040 at the origin the
        // centre is (959, 519), and less (500, 286) the corner lands at (459, 233). Constructor
        // asks for the saved position afterwards.
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

void MainWindow::CreateControls()
{
    mToolbar = new MainToolbar(this);
    addToolBar(Qt::TopToolBarArea, mToolbar);
    connect(mToolbar, &QToolBar::actionTriggered, this, &MainWindow::myToolbar_Action);

    mSurface = new MainSurface(this);
    setCentralWidget(mSurface);
    connect(mSurface, &MainSurface::pressed, this, &MainWindow::Event_MouseDown);
    connect(mSurface, &MainSurface::resized, this, &MainWindow::layoutSurface);

    // The leading :: is needed because the member function GLListBox() hides the class name inside
    // MainWindow.
    mList = new ::GLListBox(mSurface);
    // The model is handed a look-up by id into App's registry rather than the units themselves. A
    // row can therefore outlive its unit, and users of unitAt must expect nullptr.
    mModel = new GLListModel([this](const QString &id) { return this->mApp.GetGLByID(id); }, mList);
    mList->setModel(mModel);
    // Activation and appearance are passed as functions, not values, so the delegate can ask for
    // the state at the time it needs it.
    mDelegate = new GLListDelegate(
        *mModel, [this] { return rowsActive(); }, [this] { return darkAppearance(); }, mList);
    mList->setItemDelegate(mDelegate);
    mList->setGeometry(0, 0, kListWidth, kHeight);
    mList->setContextMenuBuilder(
        [this](QMenu &root, int x, int y) { return GLListBox_ConstructContextualMenu(root, x, y); });
    // Connected after setModel(), which gives the view a new selection model; a connection made to
    // an earlier one would hear nothing of this list.
    connect(mList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::GLListBox_Change);
    connect(mList, &QAbstractItemView::doubleClicked, this, &MainWindow::GLListBox_DoubleClick);
    GLListBox_Open();
}

void MainWindow::Constructor()
{
    const int screenIndex = WindowExtensions::FindBestScreen(this);
    const QList<ScreenInfo> screens = VorloCoreGUI::currentScreens();
    // An index outside the screen list leaves the toolbar shown. A screen 600 pixels high hides
    // it, one of 601 keeps it.
    if (screenIndex >= 0 && screenIndex < screens.size() &&
        !ToolbarFitsScreen(screens.at(screenIndex).bounds.height()))
        mToolbar->setVisible(false);
    // One pixel below the grey line along the top of the surface.
    mList->move(0, 1);
    layoutSurface();
    // The saved place includes the frame, which the window manager adds only once the window is
    // on screen.
    PrefManager::GetWindowPositionWhenShown(this, true);
    WindowMenu::AddWindow(this);
}

void MainWindow::layoutSurface()
{
    // The resize signal is connected before the list is made, so a resize may arrive while mList
    // is still null.
    if (!mSurface || !mList)
        return;
    // On a surface of 1000 by 500 the list gets 252 by 499 at (0, 1) and each panel 748 by 500 at
    // (252, 0). The lower bound of 0 keeps a surface without height from giving the list a height
    // of -1.
    mList->setGeometry(0, 1, kListWidth, std::max(0, mSurface->height() - 1));
    for (QWidget *panel : std::as_const(mPanels)) {
        if (panel)
            panel->setGeometry(kListWidth, 0, std::max(0, mSurface->width() - kListWidth),
                               mSurface->height());
    }
}

void MainWindow::Show()
{
    show();
    // Each side is raised on its own, so a side that is already large enough keeps its size.
    if (width() < minimumWidth() || height() < minimumHeight())
        resize(std::max(width(), minimumWidth()), std::max(height(), minimumHeight()));
}

void MainWindow::EmbedPanel(QWidget *panel)
{
    if (!panel)
        return;
    // Read before the move, because setParent() hides a widget; the next lines put the old state
    // back.
    const bool visible = panel->isVisible();
    // From here the surface owns the panel and deletes it with itself, unless the panel is deleted
    // earlier.
    panel->setParent(mSurface);
    panel->setVisible(visible);
    mPanels.append(panel);
    // Takes a panel that dies first out of the list, so layoutSurface never touches a dangling
    // pointer. The panel is already being destroyed at this point, so only its address may be
    // used.
    connect(panel, &QObject::destroyed, this, [this, panel] { mPanels.removeAll(panel); });
    layoutSurface();
}

QAction *MainWindow::menuItem(const QString &name) const
{
    return mMenu ? mMenu->item(name) : nullptr;
}

// --- window events -----------------------------------------------------------------------------

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::Event_Activate()
{
    VorloCoreGUI::appIsActive = true;
    GLListBox_Open();
    // This is the window's remembered focus child. Clearing it means that coming back to the
    // window does not resume editing in the field that last had the focus.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    update();
    // An item view paints its rows on the viewport, so that is the widget to update. The row
    // colours depend on rowsActive(), which has just changed.
    if (mList)
        mList->viewport()->update();
}

void MainWindow::Event_Deactivate()
{
    // The rows have to lose their active colours now, since nothing else here would cause a
    // repaint.
    update();
    if (mList)
        mList->viewport()->update();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The result is not needed: Event_CancelClose always answers false, meaning do not cancel, and
    // the event is accepted in either case.
    Event_CancelClose(mApp.isQuitting());
    event->accept();
}

// Saves first, then either marks the save as done for the quit or starts the quit. When the user
// closes the window, appQuitting is false and App.Quit() is called; when App is already quitting,
// calling it again is avoided and the flag keeps the aboutToQuit handler from saving twice.
bool MainWindow::Event_CancelClose(bool appQuitting)
{
    PrefManager::SetWindowPosition(this, true);
    if (appQuitting) {
        mSavedOnQuit = true;
    } else {
        mApp.Quit();
    }
    return false;
}

bool MainWindow::Event_MouseDown()
{
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    return false;
}

bool MainWindow::_CloseWindow_Action()
{
    // A minimized window ignores the command: no position is saved and the program keeps running.
    if (isMinimized())
        return false;
    PrefManager::SetWindowPosition(this, false);
    mApp.Quit();
    return false;
}

bool MainWindow::_MinimizeWindow_Action()
{
    if (!isMinimized())
        showMinimized();
    return false;
}

// Two answers travel separately: the return value says whether the command belongs to this window,
// and result carries what its action returned. Both actions return false, so a handled command
// gives true with result false. For other names result is left untouched.
bool MainWindow::handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers, bool &result)
{
    if (itemName == W::kCloseWindow) {
        result = _CloseWindow_Action();
        return true;
    }
    if (itemName == W::kMinimizeWindow) {
        result = _MinimizeWindow_Action();
        return true;
    }
    return false;
}

bool MainWindow::servesMenuCommand(const QString &itemName)
{
    // The Edit items are counted here although handleMenuCommand does not take them, because
    // dispatchItem serves them before it gets that far.
    return itemName == W::kCloseWindow || itemName == W::kMinimizeWindow || isEditItem(itemName);
}

// --- tool items ----------------------------------------------------------------------------------

void MainWindow::EnableToolItem(const QString &name, bool enabled)
{
    if (!mToolbar)
        return;
    const QList<QAction *> items = mToolbar->actions();
    for (QAction *item : items) {
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0 && item->isEnabled() != enabled)
            item->setEnabled(enabled);
    }
}

void MainWindow::SetToolItemCaption(const QString &name, const QString &caption)
{
    if (!mToolbar)
        return;
    const QList<QAction *> items = mToolbar->actions();
    for (QAction *item : items) {
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0)
            item->setText(caption);
    }
}

void MainWindow::myToolbar_Action(QAction *item)
{
    if (!item)
        return;
    const QString name = item->objectName();
    const auto is = [&name](const char *n) {
        return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    if (is("RebuildList")) {
        // The field being edited loses the focus before the rebuild, so a line edit reports
        // editingFinished while the present list still stands.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        mApp.RebuildList();
    } else if (is(UnitItems::kSaveSettings.data())) {
        // Always a settings file: the simulator-file variant belongs to the menu command.
        if (const auto unit = mApp.selectedGL())
            unit->files().SettingsSave();
    } else if (is(UnitItems::kLoadSettings.data())) {
        if (const auto unit = mApp.selectedGL())
            unit->files().SettingsLoad();
    } else if (is(UnitItems::kInfo.data())) {
        if (const auto unit = mApp.selectedGL())
            unit->GetInfo();
    } else if (is(UnitItems::kScreenSelect.data())) {
        // The companion is shown only when its status is 3 and a unit is selected. If the status
        // has then left 3, the caption becomes "Hide Selection". With another status, or without a
        // unit, the companion is hidden and the caption returns to "Show Selection". Without a
        // companion only the caption is set.
        const std::shared_ptr<CompanionLinkHost> companion = mApp.environment().companion;
        const auto unit = mApp.selectedGL();
        QString caption = QStringLiteral("Show Selection");
        if (companion && companion->status() == 3 && unit) {
            companion->Show(unit);
            // A start that failed at once is back at 3: the captions must not claim a companion.
            if (companion->status() != 3)
                caption = QStringLiteral("Hide Selection");
        } else if (companion) {
            companion->Hide();
        }
        // The toolbar button and the menu item stand for the same command, so both captions change
        // together.
        item->setText(caption);
        if (QAction *menuShow = menuItem(UnitItems::kShowFramewick))
            menuShow->setText(caption);
        EnableToolItem(UnitItems::kInfo, true);
    }
}

// --- the device list -----------------------------------------------------------------------------

void MainWindow::GLListBox_Open()
{
    // The rows are kept in ascending order by UpdateGLList; there is nothing else to set here.
}

// Falls back to 0 when there are no preferences or the text is not a whole number: " 2 " gives 2,
// while "abc" and an empty text give 0.
qint64 MainWindow::sortOrder() const
{
    const std::shared_ptr<AppPreferences> prefs = mApp.environment().prefs;
    if (!prefs)
        return 0;
    bool ok = false;
    const qint64 value = prefs->GetPref(QStringLiteral("GLListSortOrder")).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Follows the same rules as the comparison inside UpdateGLList, and the two must be kept in step.
// This one reads the sort preference on each call, the other once for a whole sort.
bool MainWindow::GLListBox_CompareRows(int row1, int row2) const
{
    const auto unit1 = mModel->unitAt(row1);
    const auto unit2 = mModel->unitAt(row2);
    // Rows without a live unit go last, in their present order.
    if (!unit1 || !unit2) {
        if (!unit1 && !unit2)
            return row1 < row2;
        // Exactly one of the two is live here, so row1 comes first when it is that one.
        return unit1 != nullptr;
    }
    const qint64 order = sortOrder();
    return GLListSort::LiveRowLess(GLListSort::SortKey(unit1->identity().name, unit1->identity().modelNumber,
                                                       unit1->variant().simulated, order),
                                   unit1->id(),
                                   GLListSort::SortKey(unit2->identity().name, unit2->identity().modelNumber,
                                                       unit2->variant().simulated, order),
                                   unit2->id());
}

// Brings the rows in line with App in a fixed order: add, remove, sort, repaint, select. The sort
// keys are indexed by row, so they can be built only after the last removal, and the choice of row
// 0 at the end relies on live rows being sorted first.
void MainWindow::UpdateGLList()
{
    const std::vector<App::GlintarPtr> units = mApp.connectedGlintars();
    for (const App::GlintarPtr &unit : units) {
        // The check by id keeps a unit that already has a row from getting a second one. New rows
        // go to the end until the sort places them.
        if (unit && mModel->rowOf(unit->id()) < 0)
            mModel->appendRow(unit->id());
    }
    // Runs from the last row up, so a removal shifts only rows already checked. With rows 1 and 2
    // of four stale, 2 goes first and 1 keeps its number.
    for (int row = mModel->rowCount() - 1; row >= 0; --row) {
        if (!mModel->unitAt(row)) {
            VorloCore::Log(VorloCore::kInfo,
                           QStringLiteral("UpdateGLList(): removed ") + QString::number(row));
            mModel->removeRowAt(row);
        }
    }
    // The preference is read once for the whole sort, so every comparison uses the same keys.
    const qint64 order = sortOrder();
    // A row without a unit keeps an empty key; the comparison puts such rows last before it looks
    // at any key.
    std::vector<QString> keys(static_cast<size_t>(mModel->rowCount()));
    for (int row = 0; row < mModel->rowCount(); ++row) {
        if (const auto unit = mModel->unitAt(row))
            keys[static_cast<size_t>(row)] = GLListSort::SortKey(
                unit->identity().name, unit->identity().modelNumber, unit->variant().simulated, order);
    }
    // Both arguments are row numbers as they stood when the keys were built. The rows must not
    // move in the model while comparisons are still running, or the keys and unitAt would speak of
    // different rows.
    mModel->sortRows([this, &keys](int a, int b) {
        const auto unitA = mModel->unitAt(a);
        const auto unitB = mModel->unitAt(b);
        if (!unitA || !unitB)
            return unitA || unitB ? unitA != nullptr : a < b;
        return GLListSort::LiveRowLess(keys[static_cast<size_t>(a)], unitA->id(),
                                       keys[static_cast<size_t>(b)], unitB->id());
    });
    // A sort moves rows but repaints none that stayed: a unit renamed, or whose state or badge
    // changed, is drawn anew here, not at the next paint that happens by.
    mModel->repaintAll();
    // Only a lone unit is selected by itself; with two or more the choice is left to the user.
    if (!mApp.selectedGL() && mApp.connectedGlintars().size() == 1 && mModel->rowCount() > 0)
        selectRow(0);
}

void MainWindow::selectRow(int row)
{
    const QModelIndex at = mModel->index(row);
    // Selecting a new row fires selectionChanged, which runs GLListBox_Change and sets App's
    // selection before this call returns.
    mList->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    // Already selected (the unit's selection was cleared by App): the change did not fire.
    if (!mApp.selectedGL())
        GLListBox_Change();
}

void MainWindow::UpdateGLListItem(Glintar &unit)
{
    // The id is copied because the repaint may run later on the GUI thread, when the unit may be
    // gone; the posted function must not use the reference.
    const QString id = unit.id();
    const auto repaint = [this, id] {
        // Looks at every row and compares without regard to case, so each row that carries the id
        // is repainted. An id without a row does nothing.
        for (int row = 0; row < mModel->rowCount(); ++row) {
            if (mModel->idAt(row).compare(id, Qt::CaseInsensitive) == 0)
                mModel->repaintRow(row);
        }
    };
    // On the window's own thread the repaint runs at once. From another thread it is queued with
    // the window as its context, so it is dropped if the window is destroyed first.
    if (QThread::currentThread() == thread())
        repaint();
    else
        QMetaObject::invokeMethod(this, repaint, Qt::QueuedConnection);
}

void MainWindow::RemoveGLListItem(Glintar &unit)
{
    const int row = mModel->rowOf(unit.id());
    // A negative row means the unit has no row, and there is nothing to remove.
    if (row >= 0)
        mModel->removeRowAt(row);
}

void MainWindow::RemoveAllGLListRows()
{
    mModel->clear();
}

std::shared_ptr<Glintar> MainWindow::selectedRowUnit() const
{
    return mModel->unitAt(mList->selectedRow());
}

void MainWindow::GLListBox_Change()
{
    // SelectGlintar ignores a null unit.
    mApp.SelectGlintar(selectedRowUnit());
}

void MainWindow::GLListBox_DoubleClick()
{
    const auto unit = mApp.selectedGL();
    // A double click means something only for a unit whose variant has kboot set; for others it is
    // ignored. The programming tool is an optional service, and without it a warning is logged
    // instead.
    if (!unit || !unit->variant().kboot)
        return;
    if (mServices.kbootTool)
        mServices.kbootTool->Start(unit);
    else
        VorloCore::Log(VorloCore::kWarning,
                       QStringLiteral("KBootTool.Start(): no manual programming in this build for ") +
                           unit->identity().name);
}

bool MainWindow::GLListBox_ConstructContextualMenu(QMenu &root, int x, int y)
{
    // The pointed row only decides whether there is a menu at all. The captions and the choice of
    // items come from the unit of the selected row.
    const int pointed = mList->rowAt(x, y);
    if (pointed < 0)
        return false;
    if (mModel->idAt(pointed).isEmpty())
        return false;
    const auto unit = selectedRowUnit();
    if (!unit || unit->variant().kboot)
        return false;

    const QString n = PlainText::caption(unit->identity().name);
    // Two readings of Alt are kept apart. altHeld belongs to the event being handled and changes
    // the save caption; altNow also accepts the key's state at this moment and only adds the
    // console item.
    const bool altHeld = altInEvent();
    const bool altNow = altHeld || mServices.keyboard->AsyncAltKey();
    // The caption "-" makes a separator, which gets no handler. The name is captured by value
    // because the action fires after this method has returned.
    const auto item = [this, &root](const QString &caption, const QString &name) {
        auto *action = new QAction(&root);
        action->setObjectName(name);
        if (caption == QStringLiteral("-")) {
            action->setSeparator(true);
        } else {
            action->setText(caption);
            connect(action, &QAction::triggered, this, [this, name] { dispatchItem(name); });
        }
        return action;
    };
    // Index 0 stays null; the items count from 1 so that the loop below can name them by position.
    QAction *items[10] = {};
    items[1] = item(QStringLiteral("Rename ") + n + kEllipsis, A::kRename);
    items[2] = item(QStringLiteral("Get ") + n + QStringLiteral(" Info") + kEllipsis, A::kGetInfo);
    items[3] = item(QStringLiteral("-"), QStringLiteral("none"));
    // Only the caption changes with Alt, the item name does not. dispatchItem passes the modifiers
    // on to App along with the name.
    items[4] = item(altHeld ? QStringLiteral("Save simulator file for ") +
                                  PlainText::caption(unit->identity().modelNumber) + kEllipsis
                            : QStringLiteral("Save ") + n + QStringLiteral(" Settings to File") + kEllipsis,
                    A::kSaveSettings);
    items[5] = item(QStringLiteral("Load ") + n + QStringLiteral(" Settings from File") + kEllipsis,
                    A::kLoadSettings);
    items[6] = item(QStringLiteral("-"), QStringLiteral("none"));
    items[7] = item(QStringLiteral("Set all ") + n + QStringLiteral(" Settings to Default") + kEllipsis,
                    A::kSetDefaults);
    items[8] = item(QStringLiteral("-"), QStringLiteral("none"));
    items[9] = item(QStringLiteral("Open ") + n + QStringLiteral(" Console") + kEllipsis, A::kOpenConsole);

    // A simulated or in-kernel unit gets "Get Info" alone. With Alt an in-kernel unit also gets
    // the console, while a unit that is simulated but not in the kernel never does.
    if (unit->variant().simulated || unit->variant().inKernel) {
        root.addAction(items[2]);
        if (unit->variant().inKernel && altNow) {
            root.addAction(items[8]);
            root.addAction(items[9]);
        }
    } else {
        // Items 1 to 7 end with the defaults command. Separator 8 is added only together with
        // console item 9, so the menu never ends in a line.
        for (int i = 1; i <= 7; ++i)
            root.addAction(items[i]);
        if (altNow) {
            root.addAction(items[8]);
            root.addAction(items[9]);
        }
    }
    // Items not shown belong to the root too and go with it.
    return true;
}

// --- the menu bar ----------------------------------------------------------------------------------

Qt::KeyboardModifiers MainWindow::choosingModifiers() const
{
    // Takes the toolkit's modifiers but replaces the Alt bit with the one from altInEvent(). If
    // the toolkit does not report Alt yet and the recorded keystroke holds it, the result includes
    // Alt.
    Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    modifiers.setFlag(Qt::AltModifier, altInEvent());
    return modifiers;
}

bool MainWindow::altInEvent() const
{
    // While a keystroke is recorded its own modifiers decide, even when they say that Alt is up;
    // otherwise the keyboard service is asked.
    return mKeystroke ? mKeystroke->testFlag(Qt::AltModifier) : mServices.keyboard->AltKey();
}

void MainWindow::dispatchItem(const QString &name)
{
    // An edit command ends here even when no editor has the focus, so App never receives one from
    // this method.
    if (isEditItem(name)) {
        editCommand(name);
        return;
    }
    const Qt::KeyboardModifiers modifiers = choosingModifiers();
    bool result = false;
    // The window's own commands stop here whatever result holds, since the return value alone says
    // that the command was taken.
    if (handleMenuCommand(name, modifiers, result))
        return;
    mApp.dispatchMenuCommand(name, modifiers);
}

bool MainWindow::editCommand(const QString &name)
{
    // The one Edit-menu dispatch for every editor kind; only "Clear" differs between them.
    const auto apply = [&name](auto *edit, auto clear) {
        if (name == W::kEditUndo)
            edit->undo();
        else if (name == W::kEditCut)
            edit->cut();
        else if (name == W::kEditCopy)
            edit->copy();
        else if (name == W::kEditPaste)
            edit->paste();
        else if (name == W::kEditClear)
            clear(edit);
        else if (name == W::kEditSelectAll)
            edit->selectAll();
        return true;
    };
    // textCursor() returns a copy, but removing text through it changes the document itself.
    // Without a selection it does nothing, whereas del() on a line edit then removes the character
    // after the cursor.
    const auto clearSelection = [](auto *edit) { edit->textCursor().removeSelectedText(); };
    QWidget *focus = QApplication::focusWidget();
    if (QLineEdit *line = lineEditOf(focus))
        return apply(line, [](QLineEdit *edit) { edit->del(); });
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return apply(text, clearSelection);
    if (auto *plainText = qobject_cast<QPlainTextEdit *>(focus))
        return apply(plainText, clearSelection);
    return false;
}

// An Edit item is enabled for the same kinds of focus widget that editCommand can serve, so a new
// editor kind has to be added in both places.
bool MainWindow::autoEnabledState(const QString &name) const
{
    if (isEditItem(name)) {
        QWidget *focus = QApplication::focusWidget();
        return lineEditOf(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus);
    }
    return true;
}

void MainWindow::RefreshMenuItems()
{
    if (!mMenu)
        return;
    for (QAction *item : mMenu->items()) {
        if (item->isSeparator())
            continue;
        // Both conditions must hold. An item without the "autoEnabled" property reads as false and
        // is therefore disabled.
        item->setEnabled(item->property("autoEnabled").toBool() && autoEnabledState(item->objectName()));
    }
    // Has to come last, because it enables items that the loop may just have disabled.
    Event_EnableMenuItems();
}

void MainWindow::Event_EnableMenuItems()
{
    const auto unit = selectedRowUnit();
    // The list and App must agree on the unit. Otherwise the items stay as RefreshMenuItems left
    // them, with the captions of the last unit.
    if (!unit || unit != mApp.selectedGL())
        return;

    const QString n = PlainText::caption(unit->identity().name);
    const QString m = PlainText::caption(unit->identity().modelNumber);
    const bool altHeld = altInEvent();
    // Both helpers below go through this look-up and skip a name that the menu bar does not have.
    const auto item = [this](QLatin1String name) { return menuItem(name); };
    const auto enable = [&item](QLatin1String name) {
        if (QAction *a = item(name))
            a->setEnabled(true);
    };
    const auto caption = [&item](QLatin1String name, const QString &text) {
        if (QAction *a = item(name))
            a->setText(text);
    };

    caption(A::kGetInfo, QStringLiteral("Get ") + n + QStringLiteral(" Info") + kEllipsis);
    enable(A::kGetInfo);
    caption(A::kRename, QStringLiteral("Rename ") + n + kEllipsis);
    caption(A::kSaveSettings,
            altHeld ? QStringLiteral("Save Simulator File for ") + m + kEllipsis
                    : QStringLiteral("Save ") + n + QStringLiteral(" Settings to File") + kEllipsis);
    caption(A::kLoadSettings,
            QStringLiteral("Load ") + n + QStringLiteral(" Settings from File") + kEllipsis);
    // Set in both directions on each refresh, so the console item disappears again once Alt is up.
    if (QAction *console = item(A::kOpenConsole))
        console->setVisible(altHeld || mServices.keyboard->AsyncAltKey());
    // A simulated unit has its captions and "Get Info" by now; the commands below stay as the
    // refresh left them.
    if (unit->variant().simulated)
        return;
    for (const QLatin1String name : {A::kRename, A::kSaveSettings, A::kLoadSettings, A::kSetDefaults,
                                     A::kUpdateSoftware, A::kGetSoftwareUpdates})
        enable(name);
    if (unit->myOculet())
        enable(A::kShowFramewick);
    if (altInEvent() || mServices.keyboard->AsyncAltKey())
        enable(A::kOpenConsole);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A shortcut acts on the items as a refresh leaves them, as a menu that opens would show
    // them: the override request comes before the shortcut is looked up.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == this) {
            // Stored before the refresh, because the refresh reads Alt through altInEvent(), which
            // looks here first.
            mKeystroke = static_cast<QKeyEvent *>(event)->modifiers();
            RefreshMenuItems();
        }
        break;
    // Ends the recorded keystroke. Were it kept, a menu item chosen later with the mouse would
    // still be judged by the modifiers of the last key, such as an Alt long released.
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
        mKeystroke.reset();
        break;
    // The filter sits on the application, so every widget's show event passes here; isWindow()
    // leaves out child widgets but lets popups such as menus through.
    case QEvent::Show:
        // Sent before the window maps, once it has its native window.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
            SecondaryWindowParent::give(*widget, *this);
        break;
    default:
        break;
    }
    // The cases above only observe, so the event still goes on to its target.
    return QMainWindow::eventFilter(watched, event);
}

// --- row colours -------------------------------------------------------------------------------------

bool MainWindow::rowsActive() const
{
    // An active program is not enough: with one of its dialogs in front, activeWindow() is that
    // dialog and the rows are drawn as inactive.
    return VorloCoreGUI::IsAppActive() && QApplication::activeWindow() == this;
}

bool MainWindow::darkAppearance() const
{
    // Lightness runs from 0 to 255 and is split at the middle: a window colour of 0x202020 has 32
    // and counts as dark, 0xF0F0F0 has 240 and counts as light.
    return palette().color(QPalette::Window).lightness() < 128;
}
