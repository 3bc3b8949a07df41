#pragma once
// The dialog in which the user gives a unit a new name: window-modal, shown without waiting for
// it to close. "Rename" hands the name, as typed, to the unit; "Cancel", Esc and the close box
// close it without a change. Each opening makes a new dialog, deleted when it closes.

#include <QDialog>
#include <memory>

class Glintar;
class QPushButton;
class ValueTextField;

class RenameWindow : public QDialog {
    Q_OBJECT
public:
    explicit RenameWindow(QWidget *parent = nullptr);

    // The unit to rename (not owned).
    void setOwner(const std::shared_ptr<Glintar> &unit) { mOwner = unit; }
    [[nodiscard]] std::shared_ptr<Glintar> Owner() const { return mOwner.lock(); }

    void RenameButton_Action();
    void CancelButton_Action();

    ValueTextField *NameField = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *RenameButton = nullptr;

    // The most characters the name field takes.
    static constexpr int kNameLimit = 19;

private:
    std::weak_ptr<Glintar> mOwner;
};
