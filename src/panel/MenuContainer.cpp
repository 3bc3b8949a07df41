#include "panel/MenuContainer.h"

#include "core/DesignFont.h"
#include "core/VorloCoreGUI.h"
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

// Row text: x 57, baseline 31; icon at (4, 4).
constexpr int kTextLeft = 57;
constexpr int kTextBaseline = 31;
constexpr int kIconOffset = 4;
constexpr int kIconSize = 44;

// Paints a row: the selected fill, the separator along the list's right edge while no scroll
// bar is shown, the icon and the proper name.
class MenuListDelegate : public QStyledItemDelegate {
public:
    explicit MenuListDelegate(MenuContainer *container)
        : QStyledItemDelegate(container), container_(container)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kListWidth, MenuListBox::kRowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ::MenuListBox *list = container_->MenuListBox();
        const QRect cell = option.rect;
        const bool active = container_->isActiveStyle();
        const bool selected = option.state.testFlag(QStyle::State_Selected);

        p->save();
        // The cell's own drawing stays inside the cell.
        p->setClipRect(cell);
        if (selected)
            p->fillRect(cell, QColor(active ? 0x4444FF : 0xCACACA));
        if (list->viewport()->width() == list->width()) {
            p->setPen(QPen(QColor(0x8F8F8F), 1));
            const int x = list->width() - 1;
            p->drawLine(x, cell.top(), x, cell.top() + list->height());
        }

        const bool dark = isDarkAppearance(list->palette());
        QRgb colour;
        if (active)
            colour = (selected || dark) ? 0xFFFFFF : 0x000000;
        else
            colour = (!selected && dark) ? 0x888888 : 0x2B2B2B;

        const QIcon icon = container_->menuIcon.value(index.row());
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
    MenuContainer *container_;
};

} // namespace

bool isDarkAppearance(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// --- MenuListBox ----------------------------------------------------------------------------

MenuListBox::MenuListBox(MenuContainer *container) : QListWidget(container), container_(container)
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
    if (container_->MenuListBox_MouseDown(pos.x(), pos.y()))
        event->accept();
    else
        QListWidget::mousePressEvent(event);
}

void MenuListBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    container_->MenuListBox_MouseUp(pos.x(), pos.y());
    event->accept();
}

void MenuListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging over the rows selects nothing: only the release does.
    event->accept();
}

void MenuListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

// --- MenuContainer --------------------------------------------------------------------------

MenuContainer::MenuContainer(QWidget *parent) : QWidget(parent)
{
    resize(kWidth, kHeight);
    menuTabPanel_ = new QStackedWidget(this);
    menuTabPanel_->setObjectName(QStringLiteral("MenuTabPanel"));
    menuTabPanel_->setGeometry(kTabLeft, kTabTop, kTabWidth, kTabHeight);
    menuListBox_ = new ::MenuListBox(this);
    menuListBox_->setObjectName(QStringLiteral("MenuListBox"));
    menuListBox_->setGeometry(0, 0, kListWidth, kHeight);
    // The page panel comes first in tab order, the list second.
    setTabOrder(menuTabPanel_, menuListBox_);

    connect(menuListBox_, &QListWidget::itemSelectionChanged, this, &MenuContainer::MenuListBox_Change);
    connect(menuTabPanel_, &QStackedWidget::currentChanged, this, &MenuContainer::MenuTabPanel_Change);
    MenuListBox_Open();
    setVisible(false);
}

MenuContainer::~MenuContainer() = default;

void MenuContainer::MenuListBox_Open()
{
    menuListBox_->move(0, 1);
}

void MenuContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list is anchored left, top and bottom; the page panel keeps its size.
    menuListBox_->resize(kListWidth, std::max(0, height()));
}

bool MenuContainer::isActiveStyle() const
{
    if (activeStyle)
        return activeStyle(*this);
    return VorloCoreGUI::IsAppActive() && QApplication::activeWindow() == window();
}

void MenuContainer::UpdateDisplay()
{
    menuListBox_->clear();
    menuIcon.clear();
    const std::shared_ptr<Glintar> unit = Owner();
    if (!unit)
        return;
    // Only the menus that got a page: a menu number is one byte.
    const QList<GLMenuPtr> menus = unit->GLMenus.mid(0, GlintarPanelBuilder::kMaxMenus);
    for (const GLMenuPtr &menu : menus) {
        if (!menu || menu->menuDisplay == 2)
            continue;
        auto *row = new QListWidgetItem(MenuIcons::GetProperName(menu->menuName));
        row->setData(Qt::UserRole, static_cast<qint64>(menu->menuNumber));
        menuListBox_->addItem(row);
        menuIcon.append(MenuIcons::GetIcon(menu->menuName));
    }

    const qint64 selected = unit->menuSelected();
    if (selected < 0 || selected >= unit->GLMenus.size() || !unit->GLMenus.at(selected))
        return;
    if (unit->GLMenus.at(selected)->menuDisplay == 2) {
        for (const GLMenuPtr &menu : unit->GLMenus) {
            if (menu && menu->menuDisplay != 2) {
                SelectMenu(menu->menuNumber);
                return;
            }
        }
    }
}

void MenuContainer::SelectMenu(qint64 menuNumber)
{
    for (int i = 0; i < menuListBox_->count(); ++i) {
        if (menuListBox_->item(i)->data(Qt::UserRole).toLongLong() == menuNumber) {
            menuListBox_->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

void MenuContainer::MenuListBox_Change()
{
    const QList<QListWidgetItem *> rows = menuListBox_->selectedItems();
    if (rows.isEmpty())
        return;
    const qint64 tag = rows.first()->data(Qt::UserRole).toLongLong();
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->setMenuSelected(tag);
    if (tag >= 0 && tag < menuTabPanel_->count())
        menuTabPanel_->setCurrentIndex(static_cast<int>(tag));
}

void MenuContainer::MenuTabPanel_Change()
{
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->setMenuRefreshControlIndex(0);
}

bool MenuContainer::MenuListBox_MouseDown(int x, int y)
{
    const QModelIndex index = menuListBox_->indexAt(QPoint(x, y));
    mouseDownRow = index.isValid() ? index.row() : -1;
    return true;
}

void MenuContainer::MenuListBox_MouseUp(int x, int y)
{
    const QModelIndex index = menuListBox_->indexAt(QPoint(x, y));
    int row = index.isValid() ? index.row() : mouseDownRow;
    if (row < 0 || row >= menuListBox_->count())
        return;
    menuListBox_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

MenuContainer *MenuContainer::of(const Glintar &unit)
{
    auto *panel = dynamic_cast<MenuContainerPanel *>(unit.menuContainer().get());
    return panel ? panel->view() : nullptr;
}

// --- MenuContainerPanel ---------------------------------------------------------------------

MenuContainerPanel::~MenuContainerPanel()
{
    if (view_)
        view_->deleteLater();
}

void MenuContainerPanel::close()
{
    if (!view_)
        return;
    view_->hide();
    view_->deleteLater();
    view_.clear();
}

void MenuContainerPanel::setVisible(bool visible)
{
    if (view_)
        view_->setVisible(visible);
}

void MenuContainerPanel::setEnabled(bool enabled)
{
    if (view_)
        view_->setEnabled(enabled);
}

bool MenuContainerPanel::menuTabPanelVisible() const
{
    return view_ && view_->MenuTabPanel()->isVisible();
}
