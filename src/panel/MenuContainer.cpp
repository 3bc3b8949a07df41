/*
 * Keeps a unit's menu list and its stack of pages in step. A mouse release picks a row, the list's
 * selection signal then tells the unit's state machine which menu is selected and turns the page,
 * and the stack's own signal restarts the refresh. Each row carries its menu number, which also
 * serves as the page index, while menuIcon runs parallel to the rows. The unit is held weakly and
 * locked for each use, so nothing is done to a unit that is gone. The unit reaches the view
 * through a handle that copes with the view being deleted first.
 */
#include "panel/MenuContainer.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "core/gui/VorloCoreGUI.h"
#include "device/Glintar.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/MenuIcons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Geometry of the two halves, in the view's own coordinates.
constexpr int kListWidth = 198;
constexpr int kTabLeft = 218;
constexpr int kTabTop = 10;
constexpr int kTabWidth = 602;
constexpr int kTabHeight = 490;
// The notice line sits right below the content page (top 10, 415 high, on its page).
constexpr int kNoticeTop = kTabTop + 10 + 415 + 8;
// The top works out at 10 + 10 + 415 + 8 = 443, so the line ends at 467, above the stack's lower
// edge at 500.
constexpr int kNoticeHeight = 24;

// Row text: x 57, baseline 31; icon at (4, 4).
constexpr int kTextLeft = 57;
constexpr int kTextBaseline = 31;
constexpr int kIconOffset = 4;
// 4 above, 44 for the icon and 4 below fill the row height of 52.
constexpr int kIconSize = 44;

// Paints a row: the selected fill, the separator along the list's right edge while no scroll
// bar is shown, the icon and the proper name.
class MenuListDelegate : public QStyledItemDelegate {
public:
    explicit MenuListDelegate(MenuContainer *container)
        : QStyledItemDelegate(container), mContainer(container)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kListWidth, MenuListBox::kRowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ::MenuListBox *list = mContainer->MenuListBox();
        const QRect cell = option.rect;
        const bool active = mContainer->isActiveStyle();
        const bool selected = option.state.testFlag(QStyle::State_Selected);

        // The rows share one painter, so the clip, font and pen set here must not reach the next
        // row.
        p->save();
        // The cell's own drawing stays inside the cell.
        p->setClipRect(cell);
        if (selected)
            p->fillRect(cell, QColor(active ? 0x4444FF : 0xCACACA));
        // The list has no frame, so its viewport is as wide as the list only while no scroll bar
        // takes room. The line is drawn a whole list height long and the clip cuts it to the cell.
        if (list->viewport()->width() == list->width()) {
            p->setPen(QPen(QColor(0x8F8F8F), 1));
            const int x = list->width() - 1;
            p->drawLine(x, cell.top(), x, cell.top() + list->height());
        }

        const bool dark = isDarkAppearance(list->palette());
        QRgb colour;
        // A selected row in the inactive style is filled light grey, so it keeps dark text even in
        // a dark appearance; in the active style its blue fill needs white text in both
        // appearances.
        if (active)
            colour = (selected || dark) ? 0xFFFFFF : 0x000000;
        else
            colour = (!selected && dark) ? 0x888888 : 0x2B2B2B;

        // Past the end, value() gives a null icon; UpdateDisplay adds a row before it appends that
        // row's icon.
        const QIcon icon = mContainer->menuIcon.value(index.row());
        if (!icon.isNull())
            icon.paint(p, QRect(cell.left() + kIconOffset, cell.top() + kIconOffset, kIconSize, kIconSize));

        QFont font = QApplication::font();
        DesignFont::setSize(font, 14);
        font.setBold(true);
        font.setItalic(false);
        p->setFont(font);
        p->setPen(QColor(colour));
        // drawText at a point: one line, no wrapping, and no mnemonic or markup handling.
        p->drawText(QPointF(cell.left() + kTextLeft, cell.top() + kTextBaseline),
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }

private:
    MenuContainer *mContainer;
};

} // namespace

bool isDarkAppearance(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// --- MenuListBox ----------------------------------------------------------------------------

MenuListBox::MenuListBox(MenuContainer *container) : QListWidget(container), mContainer(container)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setWordWrap(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setItemDelegate(new MenuListDelegate(container));
}

void MenuListBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // MenuListBox_MouseDown returns true for each press, so the base class, which would select at
    // once, is not called.
    if (mContainer->MenuListBox_MouseDown(pos.x(), pos.y()))
        event->accept();
    else
        QListWidget::mousePressEvent(event);
}

void MenuListBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    mContainer->MenuListBox_MouseUp(pos.x(), pos.y());
    event->accept();
}

void MenuListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging over the rows selects nothing: only the release does.
    event->accept();
}

void MenuListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click as this event; without the call the next release
    // could fall back on an outdated mouseDownRow.
    mousePressEvent(event);
}

// --- MenuContainer --------------------------------------------------------------------------

MenuContainer::MenuContainer(QWidget *parent) : QWidget(parent)
{
    resize(kWidth, kHeight);
    mMenuTabPanel = new QStackedWidget(this);
    mMenuTabPanel->setObjectName(QStringLiteral("MenuTabPanel"));
    mMenuTabPanel->setGeometry(kTabLeft, kTabTop, kTabWidth, kTabHeight);
    mMenuListBox = new ::MenuListBox(this);
    mMenuListBox->setObjectName(QStringLiteral("MenuListBox"));
    mMenuListBox->setGeometry(0, 0, kListWidth, kHeight);
    // The page panel comes first in tab order, the list second.
    setTabOrder(mMenuTabPanel, mMenuListBox);
    mNotice = new QLabel(this);
    mNotice->setObjectName(QStringLiteral("Notice"));
    mNotice->setGeometry(kTabLeft, kNoticeTop, kTabWidth, kNoticeHeight);
    mNotice->setVisible(false);

    connect(mMenuListBox, &QListWidget::itemSelectionChanged, this, &MenuContainer::MenuListBox_Change);
    connect(mMenuTabPanel, &QStackedWidget::currentChanged, this, &MenuContainer::MenuTabPanel_Change);
    MenuListBox_Open();
    setVisible(false);
}

MenuContainer::~MenuContainer() = default;

void MenuContainer::MenuListBox_Open()
{
    mMenuListBox->move(0, 1);
}

void MenuContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list is anchored left, top and bottom; the page panel keeps its size.
    mMenuListBox->resize(kListWidth, std::max(0, height()));
}

bool MenuContainer::isActiveStyle() const
{
    if (activeStyle)
        return activeStyle(*this);
    return VorloCoreGUI::IsAppActive() && QApplication::activeWindow() == window();
}

void MenuContainer::UpdateDisplay()
{
    mMenuListBox->clear();
    menuIcon.clear();
    const std::shared_ptr<Glintar> unit = Owner();
    if (!unit)
        return;
    // Only the menus that got a page: a menu number is one byte.
    const QList<GLMenuPtr> menus = unit->GLMenus().mid(0, GlintarPanelBuilder::kMaxMenus);
    for (const GLMenuPtr &menu : menus) {
        // Skipping a menu skips its row and its icon together. With menus 0, 1 and 2 and menu 1
        // hidden, rows 0 and 1 carry the numbers 0 and 2, so a row index is no menu number.
        if (!menu || menu->menuDisplay == 2)
            continue;
        auto *row = new QListWidgetItem(MenuIcons::GetProperName(menu->menuName));
        row->setData(Qt::UserRole, static_cast<qint64>(menu->menuNumber));
        mMenuListBox->addItem(row);
        menuIcon.append(MenuIcons::GetIcon(menu->menuName));
    }

    const qint64 selected = unit->stateMachine().download().menuSelected;
    if (selected < 0 || selected >= unit->GLMenus().size() || !unit->GLMenus().at(selected))
        return;
    if (unit->GLMenus().at(selected)->menuDisplay == 2) {
        for (const GLMenuPtr &menu : unit->GLMenus()) {
            if (menu && menu->menuDisplay != 2) {
                // Going through the list lets its selection signal update the unit and the page as
                // a click would. When all menus are hidden, no row is selected.
                SelectMenu(menu->menuNumber);
                return;
            }
        }
    }
}

void MenuContainer::showNotice(const QString &text)
{
    PlainText::setLabel(mNotice, text);
    mNotice->setVisible(!text.isEmpty());
    mNotice->raise();
}

void MenuContainer::SelectMenu(qint64 menuNumber)
{
    for (int i = 0; i < mMenuListBox->count(); ++i) {
        if (mMenuListBox->item(i)->data(Qt::UserRole).toLongLong() == menuNumber) {
            mMenuListBox->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

void MenuContainer::MenuListBox_Change()
{
    const QList<QListWidgetItem *> rows = mMenuListBox->selectedItems();
    // Clearing a selection, as UpdateDisplay does, ends here: the unit keeps its selected menu and
    // the stack its page.
    if (rows.isEmpty())
        return;
    const qint64 tag = rows.first()->data(Qt::UserRole).toLongLong();
    // The unit must learn the new menu before the page turns, because turning it calls
    // MenuTabPanel_Change, which restarts the refresh in the menu selected by then.
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->stateMachine().SelectMenu(tag);
    // A number without a page leaves the stack alone, and the page already shown raises no signal,
    // so no refresh restart follows.
    if (tag >= 0 && tag < mMenuTabPanel->count())
        mMenuTabPanel->setCurrentIndex(static_cast<int>(tag));
}

void MenuContainer::MenuTabPanel_Change()
{
    // The panel shows another menu: the refresh starts over in the selected one.
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->stateMachine().RestartRefresh();
}

bool MenuContainer::MenuListBox_MouseDown(int x, int y)
{
    const QModelIndex index = mMenuListBox->indexAt(QPoint(x, y));
    mouseDownRow = index.isValid() ? index.row() : -1;
    return true;
}

void MenuContainer::MenuListBox_MouseUp(int x, int y)
{
    const QModelIndex index = mMenuListBox->indexAt(QPoint(x, y));
    // Pressing row 2 and releasing on row 4 selects 4; releasing below the last row selects 2.
    int row = index.isValid() ? index.row() : mouseDownRow;
    // The row is -1 when press and release both missed, and a recorded row may be too high if the
    // list was rebuilt shorter in between.
    if (row < 0 || row >= mMenuListBox->count())
        return;
    mMenuListBox->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

MenuContainer *MenuContainer::of(const Glintar &unit)
{
    auto *panel = dynamic_cast<MenuContainerPanel *>(unit.menuContainer().get());
    return panel ? panel->view() : nullptr;
}

// --- MenuContainerPanel ---------------------------------------------------------------------

MenuContainerPanel::~MenuContainerPanel()
{
    // The pointer is null once the view's parent has deleted it, so the view is not deleted twice.
    if (mView)
        mView->deleteLater();
}

void MenuContainerPanel::close()
{
    if (!mView)
        return;
    mView->hide();
    mView->deleteLater();
    // The view lives on until the event loop deletes it, but from here on the handle's other calls
    // and its destructor find none.
    mView.clear();
}

void MenuContainerPanel::setVisible(bool visible)
{
    if (mView)
        mView->setVisible(visible);
}

void MenuContainerPanel::setEnabled(bool enabled)
{
    if (mView)
        mView->setEnabled(enabled);
}

void MenuContainerPanel::showNotice(const QString &text)
{
    if (mView)
        mView->showNotice(text);
}

bool MenuContainerPanel::menuTabPanelVisible() const
{
    return mView && mView->MenuTabPanel()->isVisible();
}
