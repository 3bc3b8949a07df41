#pragma once
// The link to Glintar Control while this build has none: start-up says so in the log, and every
// frame that would be sent is logged as dropped, so a missing link never passes unnoticed.

#include "framewick/FramewickIPC.h"

namespace fw {

class LoggingFramewickIPC : public FramewickIPC {
public:
    // Nothing arrives without a link, so there is nothing to feed the application.
    void attach(App &) override {}
    void Init() override;
    void InitHTTP(int port) override;
    // True, so that every command reaches the log with the frame it would have sent.
    bool hasTalker() const override { return true; }

protected:
    void writeFrame(const QByteArray &frame) override;
};

} // namespace fw
