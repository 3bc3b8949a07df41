#pragma once
// Stand-ins for the update engine's services: a resolver that answers from a table and notes
// each question, a message sink that records instead of showing, a fixed system proxy.

#include "update/MessageSink.h"
#include "update/Resolver.h"
#include "update/SystemProxy.h"

#include <QHash>
#include <QStringList>

namespace GlintarTest {

class TableResolver final : public Resolver {
public:
    // Names not in the table do not resolve; nothing is ever looked up for real.
    QHash<QString, QString> answers{{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}};
    QStringList asked;
    [[nodiscard]] QString resolve(const QString &host) override
    {
        asked << host;
        return answers.value(host);
    }
};

class RecordingMessageSink final : public MessageSink {
public:
    QStringList shown;
    void showMessage(const QString &text) override { shown << text; }
};

class FixedProxy final : public SystemProxy {
public:
    SystemProxySetting setting;
    [[nodiscard]] SystemProxySetting query() const override { return setting; }
};

} // namespace GlintarTest
