#pragma once
// Framewick's link to Glintar Control as a recorder: every whole frame the senders would put on
// the wire, in order, and whether start-up opened the link and the control page.

#include "framewick/FramewickIPC.h"

#include <QByteArrayList>

namespace FramewickTest {

class RecordingFramewickIPC : public fw::FramewickIPC {
public:
    void attach(fw::App &app) override { attached = &app; }
    void Init() override { ++initCalls; }
    void InitHTTP(int port) override { httpPort = port; }
    bool hasTalker() const override { return talker; }

    QByteArrayList frames;
    fw::App *attached = nullptr; // what App's constructor handed in
    bool talker = true;
    int initCalls = 0;
    int httpPort = 0;

protected:
    void writeFrame(const QByteArray &frame) override { frames << frame; }
};

} // namespace FramewickTest
