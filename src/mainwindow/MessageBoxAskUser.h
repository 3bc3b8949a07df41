#pragma once
// App's messages and cautions (AskUser) as Qt message boxes, in plain text.

#include "app/AskUser.h"

class MessageBoxAskUser final : public AskUser {
public:
    void showMessage(Icon icon, const QString &text) override;
    [[nodiscard]] CautionAnswer askCaution(const QString &message, const QString &explanation,
                                           const QString &action, const QString &alternate) override;
};
