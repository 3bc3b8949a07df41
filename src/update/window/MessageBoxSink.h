#pragma once
// The real message sink: a modal QMessageBox in plain text.

#include "update/MessageSink.h"

class MessageBoxSink final : public MessageSink {
public:
    void showMessage(const QString &text) override;
};
