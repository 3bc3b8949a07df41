/*
 * Turns a row's view state into a GLRowDrawing::Cell and has GLRowDrawing paint it through a
 * canvas on Qt's painter. The active and dark flags are asked for at each paint, so a change shows
 * with the next repaint.
 */
#include "mainwindow/GLListDelegate.h"

#include "device/Glintar.h"
#include "mainwindow/GLListBox.h"
#include "mainwindow/GLListModel.h"
#include "mainwindow/QPainterRowCanvas.h"

#include <QAbstractItemView>
#include <QPainter>

// listModel is kept by reference and must outlive the delegate. An empty Flag counts as false.
GLListDelegate::GLListDelegate(const GLListModel &listModel, Flag isActive, Flag isDark, QObject *parent)
    : QStyledItemDelegate(parent), mModel(listModel), mActive(std::move(isActive)), mDark(std::move(isDark))
{
}

void GLListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    GLRowDrawing::Cell cell;
    cell.selected = option.state.testFlag(QStyle::State_Selected);
    cell.active = mActive && mActive();
    cell.dark = mDark && mDark();
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    cell.listWidth = view ? view->width() : option.rect.width();
    cell.listHeight = view ? view->height() : option.rect.height();
    // The viewport leaves out a visible scroll bar, so the column can be narrower than the list.
    cell.columnWidth = view ? view->viewport()->width() : option.rect.width();

    painter->save();
    // Clipped before the translation, since option.rect is in viewport coordinates. Afterwards a
    // row at y 104 draws from y 0.
    painter->setClipRect(option.rect);
    painter->translate(option.rect.topLeft());
    QPainterRowCanvas canvas(*painter);
    GLRowDrawing::CellBackgroundPaint(canvas, cell);
    // The shared pointer keeps the unit alive while its raw pointer is painted; it is null when
    // the lookup finds none.
    const std::shared_ptr<Glintar> unit = mModel.unitAt(index.row());
    GLRowDrawing::CellTextPaint(canvas, cell, unit.get(), mStep);
    painter->restore();
}

QSize GLListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return {view ? view->viewport()->width() : GLListBox::kWidth, GLListBox::kRowHeight};
}
