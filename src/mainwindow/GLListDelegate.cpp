#include "mainwindow/GLListDelegate.h"

#include "device/Glintar.h"
#include "mainwindow/GLListBox.h"
#include "mainwindow/GLListModel.h"
#include "mainwindow/QPainterRowCanvas.h"

#include <QAbstractItemView>
#include <QPainter>

GLListDelegate::GLListDelegate(const GLListModel &listModel, Flag isActive, Flag isDark, QObject *parent)
    : QStyledItemDelegate(parent), model(listModel), active(std::move(isActive)), dark(std::move(isDark))
{
}

void GLListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    GLRowDrawing::Cell cell;
    cell.selected = option.state.testFlag(QStyle::State_Selected);
    cell.active = active && active();
    cell.dark = dark && dark();
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    cell.listWidth = view ? view->width() : option.rect.width();
    cell.listHeight = view ? view->height() : option.rect.height();
    cell.columnWidth = view ? view->viewport()->width() : option.rect.width();

    painter->save();
    painter->setClipRect(option.rect);
    painter->translate(option.rect.topLeft());
    QPainterRowCanvas canvas(*painter);
    GLRowDrawing::CellBackgroundPaint(canvas, cell);
    const std::shared_ptr<Glintar> unit = model.unitAt(index.row());
    GLRowDrawing::CellTextPaint(canvas, cell, unit.get(), step);
    painter->restore();
}

QSize GLListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return {view ? view->viewport()->width() : GLListBox::kWidth, GLListBox::kRowHeight};
}
