#pragma once
// The rows of the device list. A row stores only its unit's id (empty: a row without a tag);
// its text is the unit's name, read live through the lookup at each request, so it follows
// renames without being written. A row whose id names no unit is stale: it has no text.

#include <QAbstractListModel>
#include <QStringList>
#include <functional>
#include <memory>

class Glintar;

class GLListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int kIdRole = Qt::UserRole + 1;
    // Finds the unit with that id (App.GetGLByID), or nullptr.
    using Lookup = std::function<std::shared_ptr<Glintar>(const QString &id)>;

    explicit GLListModel(Lookup lookup, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

    // The id tag of a row; empty for an untagged row and for a row out of range.
    [[nodiscard]] QString idAt(int row) const;
    // The live unit of a row, or nullptr (untagged, stale, out of range).
    [[nodiscard]] std::shared_ptr<Glintar> unitAt(int row) const;
    // Index of the first row whose id equals the id without regard to case, from the start;
    // -1 when none.
    [[nodiscard]] int rowOf(const QString &id) const;

    // Appends a row with that id tag.
    void appendRow(const QString &id);
    void removeRowAt(int row);
    void clear();
    // Re-orders the rows stably by less (taking two row indexes); persistent indexes (the
    // selection) follow their rows.
    void sortRows(const std::function<bool(int, int)> &less);
    // Asks the view to repaint the row.
    void repaintRow(int row);
    // Asks the view to repaint every row (their units' names, states or badges may have changed:
    // a row's text is read live, so nothing else tells the view).
    void repaintAll();

private:
    Lookup mLookup;
    QStringList mIds;
};
