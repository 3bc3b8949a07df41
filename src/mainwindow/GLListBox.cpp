/*
 * Sets up a single-selection list view, answers which row is selected or lies under a point, and
 * leaves the context menu's content to a builder set from outside.
 */
#include "mainwindow/GLListBox.h"

#include <QContextMenuEvent>
#include <QMenu>

GLListBox::GLListBox(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("GLListBox"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setDragEnabled(false);
    // The view may then measure one row and use its size for the rest, so rows must not differ in
    // height.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setToolTip(QString());
}

int GLListBox::selectedRow() const
{
    // A view has no selection model until a model is set.
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int GLListBox::rowAt(int x, int y) const
{
    const QModelIndex at = indexAt(QPoint(x, y));
    return at.isValid() ? at.row() : -1;
}

void GLListBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!mMenuBuilder)
        return;
    QMenu root(this);
    // The builder gets viewport coordinates, the same that rowAt() takes, while exec() needs
    // global ones. The menu lives only until this method returns, so the builder must not keep a
    // pointer to it.
    if (mMenuBuilder(root, event->pos().x(), event->pos().y()) && !root.isEmpty())
        root.exec(event->globalPos());
    event->accept();
}

QItemSelectionModel::SelectionFlags GLListBox::selectionCommand(const QModelIndex &index,
                                                                const QEvent *event) const
{
    // Once a row is selected, a click below the rows keeps it.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QListView::selectionCommand(index, event);
}
