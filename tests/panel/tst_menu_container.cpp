// The menu view: which rows the list holds as menus hide and show, how a selection moves the
// page and the unit's selected menu, press/release selection, and how rows are painted.

#include "support/PanelFixture.h"
#include "support/UnitSetup.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {

// A unit whose menus each hold one control, with the view built for it. Menu i holds control i, so
// one number serves as control index, menu index and list tag throughout the tests.
struct ViewFixture : PanelFixture {
    std::shared_ptr<Glintar> unit;
    // Null until the constructor has run BuildInterface; of() is asked for the view only after
    // that.
    MenuContainer *view = nullptr;

    explicit ViewFixture(int menus, const QStringList &names = {})
    {
        unit = makeUnit(false);
        for (int i = 0; i < menus; ++i) {
            // The control is added before the menu that refers to it by index. Names missing from
            // the list fall back to "Menu 0", "Menu 1" and so on.
            PanelFixture::addControl(*unit, i, 1);
            PanelFixture::addMenu(*unit, names.value(i, QStringLiteral("Menu %1").arg(i)), {i});
        }
        unit->BuildInterface();
        view = MenuContainer::of(*unit);
    }

    // Each row carries its menu's index as user data, so the tags show which menus are listed and
    // not just how many: with menu 1 hidden they read 0, 2, 3.
    QList<qint64> rowTags() const
    {
        QList<qint64> tags;
        for (int i = 0; i < view->MenuListBox()->count(); ++i)
            tags << view->MenuListBox()->item(i)->data(Qt::UserRole).toLongLong();
        return tags;
    }
    // Gives the tag, not the row number, or -1 when nothing is highlighted. After a menu is hidden
    // the two differ: menu 2 may stand in row 0.
    qint64 selectedTag() const
    {
        const auto rows = view->MenuListBox()->selectedItems();
        return rows.isEmpty() ? -1 : rows.first()->data(Qt::UserRole).toLongLong();
    }
    QPoint rowCentre(int row) const { return {100, row * MenuListBox::kRowHeight + 26}; }
};

// Looks for an exact match with the alpha bits masked off, so the blended pixels at the edge of a
// letter do not count. QRect's bottom and right are inside the rectangle, hence <=. The area has
// to lie within the image.
bool hasColour(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

class TestMenuContainer : public QObject {
    Q_OBJECT

private slots:
    // Menu 1 is selected before every row. A menuDisplay of 2 takes a menu out of the list, while
    // 0 and 1 leave it in. A refreshIndex of 99 means the refresh position was not touched, 0 that
    // a change of menu started it again.
    void updateDisplay_data()
    {
        QTest::addColumn<QList<qint64>>("displays");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::addColumn<qint64>("selectedRow");
        QTest::addColumn<qint64>("menuSelected");
        QTest::addColumn<qint64>("refreshIndex");
        using L = QList<qint64>;
        // The rebuilt list has no highlighted row (-1) although menu 1 stays selected in the unit:
        // UpdateDisplay highlights a row only when it has to choose another menu.
        QTest::newRow("all shown") << L{0, 0, 0, 0} << L{0, 1, 2, 3} << qint64(-1) << qint64(1) << qint64(99);
        QTest::newRow("disabled menus stay")
            << L{1, 1, 0, 1} << L{0, 1, 2, 3} << qint64(-1) << qint64(1) << qint64(99);
        QTest::newRow("selected menu hidden")
            << L{0, 2, 0, 0} << L{0, 2, 3} << qint64(0) << qint64(0) << qint64(0);
        // The first menu still listed takes over, which is menu 2 here and not simply menu 0.
        QTest::newRow("selected and first hidden")
            << L{2, 2, 0, 0} << L{2, 3} << qint64(2) << qint64(2) << qint64(0);
        QTest::newRow("another menu hidden")
            << L{0, 0, 2, 0} << L{0, 1, 3} << qint64(-1) << qint64(1) << qint64(99);
        // There is no menu to move to, so the old selection and its page stay.
        QTest::newRow("all hidden") << L{2, 2, 2, 2} << L{} << qint64(-1) << qint64(1) << qint64(99);
    }
    void updateDisplay()
    {
        QFETCH(QList<qint64>, displays);
        QFETCH(QList<qint64>, rows);
        QFETCH(qint64, selectedRow);
        QFETCH(qint64, menuSelected);
        QFETCH(qint64, refreshIndex);
        ViewFixture f(4);
        f.view->SelectMenu(1);
        QCOMPARE(f.unit->stateMachine().download().menuSelected, qint64(1));
        QCOMPARE(f.view->MenuTabPanel()->currentIndex(), 1);
        // Set after SelectMenu, so a 0 found later can come only from UpdateDisplay.
        GlintarTest::setUp(
            *f.unit, [&](GlintarStateMachine::Download &download) { download.menuRefreshControlIndex = 99; });

        for (int i = 0; i < 4; ++i)
            f.unit->GLMenus()[i]->menuDisplay = displays[i];
        f.view->UpdateDisplay();
        QCOMPARE(f.rowTags(), rows);
        QCOMPARE(f.view->menuIcon.size(), rows.size());
        QCOMPARE(f.selectedTag(), selectedRow);
        QCOMPARE(f.unit->stateMachine().download().menuSelected, menuSelected);
        // Pages are addressed by menu index and not by row. This holds because a hidden menu keeps
        // its page, as the count of 4 at the end checks.
        QCOMPARE(f.view->MenuTabPanel()->currentIndex(), int(menuSelected));
        QCOMPARE(f.unit->stateMachine().download().menuRefreshControlIndex, refreshIndex);
        QCOMPARE(f.view->MenuTabPanel()->count(), 4);
    }

    void selectMenu()
    {
        ViewFixture f(3);
        f.unit->GLMenus()[2]->menuDisplay = 2;
        f.view->UpdateDisplay();
        f.view->SelectMenu(1);
        // The mark of 5 shows below that neither the two refused selections nor choosing the
        // current menu again restarts the refresh.
        GlintarTest::setUp(
            *f.unit, [&](GlintarStateMachine::Download &download) { download.menuRefreshControlIndex = 5; });
        f.view->SelectMenu(2);  // hidden
        f.view->SelectMenu(77); // no such menu
        QCOMPARE(f.selectedTag(), qint64(1));
        QCOMPARE(f.unit->stateMachine().download().menuSelected, qint64(1));

        // The page already shown: the row is highlighted again, the refresh position stays.
        f.view->UpdateDisplay();
        // Rebuilding the list has dropped the highlight while the unit still has menu 1 selected.
        // SelectMenu must therefore not return early just because the menu is the current one.
        QCOMPARE(f.selectedTag(), qint64(-1));
        f.view->SelectMenu(1);
        QCOMPARE(f.selectedTag(), qint64(1));
        QCOMPARE(f.unit->stateMachine().download().menuRefreshControlIndex, qint64(5));

        // A unit without menus: nothing to list or select.
        ViewFixture none(0);
        none.view->UpdateDisplay();
        none.view->SelectMenu(0);
        QCOMPARE(none.view->MenuListBox()->count(), 0);
    }

    // The menu model reaches the view through its page: hiding every control of a clean menu
    // drops its row.
    void menuDisplayChangeRebuildsList()
    {
        ViewFixture f(3);
        GLMenu &menu = *f.unit->GLMenus()[1];
        // The control must be clean, the case this test is about, and it is the menu's only one,
        // so hiding it hides the menu.
        menu.controls.first()->dirty = false;
        menu.controls.first()->controlDisplay = 2;
        // The test never calls UpdateDisplay itself; the shorter list has to come from Update
        // noticing that menuDisplay went from 0 to 2.
        menu.Update();
        QCOMPARE(menu.contentTop(), GLMenu::kPageTopShown);
        QCOMPARE(menu.menuDisplay, qint64(2));
        QCOMPARE(f.rowTags(), (QList<qint64>{0, 2}));
        QCOMPARE(f.logLinesContaining(QStringLiteral("INFO: Menu 1 Menu display change from 0 to 2")), 1);
    }

    // Rows are 52 pixels high, so three of them end at y = 156 and 300 or 400 lies below them. Y =
    // 26 is row 0, 78 is row 1 and 2 * 52 + 20 = 124 is row 2. The row under the release wins; if
    // there is none, the pressed row is taken.
    void pressAndRelease_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<qint64>("selected");
        QTest::newRow("release on another row") << QPoint(100, 26) << QPoint(100, 2 * 52 + 20) << qint64(2);
        QTest::newRow("drag out of the rows") << QPoint(100, 52 + 26) << QPoint(100, 400) << qint64(1);
        QTest::newRow("press and release below the rows")
            << QPoint(100, 300) << QPoint(100, 400) << qint64(-1);
        QTest::newRow("press below, release on a row") << QPoint(100, 300) << QPoint(100, 26) << qint64(0);
    }
    void pressAndRelease()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(qint64, selected);
        ViewFixture f(3);
        f.view->show();
        QWidget *viewport = f.view->MenuListBox()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, press);
        // The press alone selects nothing.
        QCOMPARE(f.selectedTag(), qint64(-1));
        // The move comes before the release so that the list sees a drag, as with a real mouse.
        QTest::mouseMove(viewport, release);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, release);
        QCOMPARE(f.selectedTag(), selected);
        // With nothing selected the list alone is checked, since the unit's selected menu and the
        // page have no -1 to match.
        if (selected >= 0) {
            QCOMPARE(f.unit->stateMachine().download().menuSelected, selected);
            QCOMPARE(f.view->MenuTabPanel()->currentIndex(), int(selected));
        }
    }

    // The selected row's colours are the same in light and dark, because its own fill lies behind
    // the text; only the other rows follow the appearance.
    void painting_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<QRgb>("selectedText");
        QTest::addColumn<QRgb>("otherText");
        QTest::newRow("active, light") << true << false << QRgb(0x4444FF) << QRgb(0xFFFFFF) << QRgb(0x000000);
        QTest::newRow("active, dark") << true << true << QRgb(0x4444FF) << QRgb(0xFFFFFF) << QRgb(0xFFFFFF);
        QTest::newRow("inactive, light")
            << false << false << QRgb(0xCACACA) << QRgb(0x2B2B2B) << QRgb(0x2B2B2B);
        QTest::newRow("inactive, dark")
            << false << true << QRgb(0xCACACA) << QRgb(0x2B2B2B) << QRgb(0x888888);
    }
    void painting()
    {
        QFETCH(bool, active);
        QFETCH(bool, dark);
        QFETCH(QRgb, fill);
        QFETCH(QRgb, selectedText);
        QFETCH(QRgb, otherText);
        ViewFixture f(3, {QStringLiteral("Wide & Bold"), QStringLiteral("Mid"), QStringLiteral("Last")});
        // A fixed answer in place of the view's own, so the colours do not depend on whether the
        // test window gets the focus.
        f.view->activeStyle = [active](const MenuContainer &) { return active; };
        MenuListBox *list = f.view->MenuListBox();
        // The appearance is judged from the list's palette, so two dark background colours are
        // enough; the text colours of the palette are left alone.
        if (dark) {
            QPalette p = list->palette();
            p.setColor(QPalette::Window, QColor(0x202020));
            p.setColor(QPalette::Base, QColor(0x202020));
            list->setPalette(p);
        }
        QCOMPARE(isDarkAppearance(list->palette()), dark);
        f.view->show();
        f.view->SelectMenu(1);
        const QImage image = list->viewport()->grab().toImage();
        const int row = MenuListBox::kRowHeight;

        // The selected row is filled across, the others are not.
        QCOMPARE(image.pixel(150, row + 3) & 0xFFFFFF, fill);
        QVERIFY((image.pixel(150, 3) & 0xFFFFFF) != fill);
        // The separator runs along the right edge of every row while no scroll bar shows.
        QCOMPARE(list->viewport()->width(), list->width());
        for (int r = 0; r < 3; ++r)
            QCOMPARE(image.pixel(list->width() - 1, r * row + 10) & 0xFFFFFF, 0x8F8F8Fu);
        // Text from x = 57, in the style's colour; nothing of it left of 57.
        const QRect text(57, 12, 120, 24);
        QVERIFY(hasColour(image, text.translated(0, row), selectedText));
        QVERIFY(hasColour(image, text, otherText));
        // The strip covers x = 50 to 55, just left of the text and right of the icon, at the
        // height of the selected row's text.
        QVERIFY(!hasColour(image, QRect(50, row + 12, 6, 24), selectedText));
        // The row icons (letter placeholders here) sit at (4, 4).
        QCOMPARE(image.pixel(24, 6) & 0xFFFFFF, 0x9F9F9Fu);
    }

    // The menu names are bold headings of size 14 counted in pixels, like the device rows beside
    // them: as points the text is a third wider and "Audio Levels" runs up to the list's edge.
    void headingIsFourteenPixels()
    {
        ViewFixture f(1, {QStringLiteral("Audio Levels")});
        // The active style makes the text of an unselected row pure black, the colour the scan
        // below looks for.
        f.view->activeStyle = [](const MenuContainer &) { return true; };
        f.view->show();
        MenuListBox *list = f.view->MenuListBox();
        const QImage image = list->viewport()->grab().toImage();
        QFont heading = QApplication::font();
        heading.setPixelSize(14);
        heading.setBold(true);
        const int advance = QFontMetrics(heading).horizontalAdvance(QStringLiteral("Audio Levels"));
        int inkRight = -1;
        // Goes through the columns from the start of the text and keeps the last one with black
        // ink; the end of the range leaves out the edge with the separator.
        for (int x = 57; x < image.width() - 2; ++x)
            if (hasColour(image, QRect(x, 8, 1, 36), 0x000000))
                inkRight = x;
        // The last black column may fall a little short of the advance, since a letter has space
        // beside it and soft edges. For an advance of 90, 143 to 148 is accepted. If no ink is
        // found, -1 fails the lower limit.
        QVERIFY2(inkRight >= 57 + advance - 4 && inkRight <= 57 + advance + 1,
                 qPrintable(QStringLiteral("ink to %1, 14 px text to %2").arg(inkRight).arg(57 + advance)));
    }

    void noSeparatorWithScrollBar()
    {
        // Twenty rows of 52 pixels make 1040, more than the view shows, which brings up the scroll
        // bar. It appears once the layout is done, so the test waits for it.
        ViewFixture f(20);
        f.view->activeStyle = [](const MenuContainer &) { return true; };
        f.view->show();
        MenuListBox *list = f.view->MenuListBox();
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        QVERIFY(list->viewport()->width() < list->width());
        const QImage inside = list->viewport()->grab().toImage();
        // Tests every column, so a separator drawn at the narrower viewport's own edge is caught
        // too. Y = 10 is the height at which painting finds the line in the first row.
        for (int x = 0; x < inside.width(); ++x)
            QVERIFY((inside.pixel(x, 10) & 0xFFFFFF) != 0x8F8F8Fu);
    }
};

QTEST_MAIN(TestMenuContainer)
#include "tst_menu_container.moc"
