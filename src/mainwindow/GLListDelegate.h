#pragma once
// Paints the device list's rows with the row drawing (background, then everything else) and
// gives each row its height of 52. The list's own background, highlight and text are never
// drawn.

#include "mainwindow/GLRowDrawing.h"

#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class GLListModel;

class GLListDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Whether rows are drawn in their active colours (the application is active and the main
    // window is in front), and whether the appearance is dark.
    using Flag = std::function<bool()>;

    GLListDelegate(const GLListModel &model, Flag active, Flag dark, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The spinner position every starting-up row shares (0 to 7).
    [[nodiscard]] int spinnerStep() const { return mStep; }

private:
    const GLListModel &mModel;
    Flag mActive;
    Flag mDark;
    mutable int mStep = 0;
};
