#pragma once
// Every message box App shows goes through this one object, so tests can answer in advance.
// The message boxes themselves live with the windows (MessageBoxAskUser); App reaches them only
// through this interface.

#include <QString>

class AskUser {
public:
    enum class Icon { Stop, Warning, Note };
    // The answers of the three-button caution: its action button, its cancel button (the
    // default) and its alternate button.
    enum class CautionAnswer { Action, Cancel, Alternate };
    virtual ~AskUser() = default;
    // A modal message with an OK button.
    virtual void showMessage(Icon icon, const QString &text) = 0;
    // A modal caution with a message, an explanation, an action button, the standard cancel
    // button (the default) and an alternate button. The default answers Cancel, so a box that
    // cannot be shown never lets the caller go ahead.
    [[nodiscard]] virtual CautionAnswer askCaution(const QString &message, const QString &explanation,
                                                   const QString &action, const QString &alternate);
};
