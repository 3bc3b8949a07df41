/*
 * Keeps an ordered list of unit ids and presents it as a flat Qt model. Units are not held here:
 * unitAt() looks them up by id each time, so a row whose unit is gone stays, with an empty name.
 * Changes to the ids are announced through Qt's begin/end or layout signals, which keep views and
 * their selection in step.
 */
#include "mainwindow/GLListModel.h"

#include "device/Glintar.h"

#include <algorithm>
#include <numeric>

GLListModel::GLListModel(Lookup units, QObject *parent)
    : QAbstractListModel(parent), mLookup(std::move(units))
{
}

int GLListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mIds.size());
}

QVariant GLListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mIds.size())
        return {};
    if (role == kIdRole)
        return mIds.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (const auto unit = unitAt(index.row()))
            return unit->identity().name;
        return QString();
    }
    return {};
}

QString GLListModel::idAt(int row) const
{
    return row >= 0 && row < mIds.size() ? mIds.at(row) : QString();
}

std::shared_ptr<Glintar> GLListModel::unitAt(int row) const
{
    // idAt() turns a row out of range into an empty id, so callers may pass -1.
    const QString id = idAt(row);
    if (id.isEmpty() || !mLookup)
        return nullptr;
    return mLookup(id);
}

int GLListModel::rowOf(const QString &id) const
{
    for (qsizetype i = 0; i < mIds.size(); ++i) {
        // Ids match whatever their case, so "AB1" finds "ab1"; the first match wins.
        if (mIds.at(i).compare(id, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void GLListModel::appendRow(const QString &id)
{
    const int row = static_cast<int>(mIds.size());
    beginInsertRows(QModelIndex(), row, row);
    mIds.append(id);
    endInsertRows();
}

void GLListModel::removeRowAt(int row)
{
    if (row < 0 || row >= mIds.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    mIds.removeAt(row);
    endRemoveRows();
}

void GLListModel::clear()
{
    // A reset makes views drop their selection and state, so an empty list does not cause one.
    if (mIds.isEmpty())
        return;
    beginResetModel();
    mIds.clear();
    endResetModel();
}

// less gets row numbers as they were before the sort, not ids, and must be a strict ordering. Rows
// it calls equal keep their order.
void GLListModel::sortRows(const std::function<bool(int, int)> &less)
{
    std::vector<int> order(static_cast<size_t>(mIds.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    bool moved = false;
    for (size_t i = 0; i < order.size(); ++i)
        moved = moved || order[i] != static_cast<int>(i);
    if (!moved)
        return;

    // Sent before the persistent indexes are read, because selection models save their selection
    // as such indexes in answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRowOf(order.size());
    QStringList sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.append(mIds.at(order[i]));
        // The inverse of order. Ids C, A, B sorted by name give order 1, 2, 0 and newRowOf 2, 0,
        // 1, so a selected C goes from row 0 to row 2.
        newRowOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    }
    mIds = sorted;
    QModelIndexList after;
    for (const QModelIndex &old : before)
        after.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GLListModel::repaintRow(int row)
{
    if (row < 0 || row >= mIds.size())
        return;
    const QModelIndex at = index(row);
    // The ids have not changed; the signal only makes views draw the row again, with the unit's
    // present state.
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void GLListModel::repaintAll()
{
    if (mIds.isEmpty())
        return;
    emit dataChanged(index(0), index(static_cast<int>(mIds.size()) - 1), {Qt::DisplayRole});
}
