#pragma once
// Message boxes answered without a display: every message is recorded; a caution takes the
// interface's own answer (Cancel, logged).

#include "app/AskUser.h"

#include <QStringList>

namespace GlintarTest {

class RecordingAskUser final : public AskUser {
public:
    QStringList messages;
    void showMessage(Icon, const QString &text) override { messages << text; }
};

} // namespace GlintarTest
