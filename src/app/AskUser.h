#pragma once
// Every message box App shows goes through this one object, so tests can answer in advance.

#include <QString>

class AskUser {
public:
    enum class Icon { Stop, Warning, Note };
    virtual ~AskUser() = default;
    // A modal message with an OK button.
    virtual void showMessage(Icon icon, const QString &text) = 0;
};

// The real one: a QMessageBox.
class MessageBoxAskUser final : public AskUser {
public:
    void showMessage(Icon icon, const QString &text) override;
};
