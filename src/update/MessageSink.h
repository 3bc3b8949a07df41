#pragma once
// Where the updater's modal messages go (one OK button), so tests can read them.

#include <QString>

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows text (plain text) and returns when the user has answered.
    virtual void showMessage(const QString &text) = 0;
};
