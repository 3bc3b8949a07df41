#pragma once
// The reply parser: acts on one received frame whose length and checksum are good. A reply is
// applied only in the state that waits for it and then moves the unit on; a reply in any other
// state is logged with the state number and stores nothing (the header, rename acknowledgement,
// kernel header, notices and console output act in every state). A download reply also names
// what it answers (menu, control, item): one naming another request than the one in flight is
// late and dropped with a line. A refusal (not acknowledged) answers the request in flight as far
// as the state machine can place it: the download goes on without what was refused. Every
// control block a unit sends is read through ipc/ControlBlock.h.
//
// Each reply is decoded first (GLReply) and applied only once the whole layout has been read: a
// reply that runs past its frame decodes to "malformed" and is dropped by the receive path with
// nothing half stored.
//
// The unit's state machine makes a parser for each reply it receives. The parser reads the state
// the reply arrived in and the download's counters from the state machine and moves them on only
// through its named steps: the machine stays the one writer of its counters.

#include <QByteArray>

class Glintar;

class GlintarReplyParser {
public:
    // unit: the unit the reply comes from, whose state machine it moves on.
    explicit GlintarReplyParser(Glintar &unit) : mUnit(unit) {}

    // Applies one reply: type is the frame's byte 1, packet the whole received report. False when
    // the frame is malformed (a field runs past its end): nothing was stored then.
    [[nodiscard]] bool parse(quint8 type, const QByteArray &packet);

private:
    Glintar &mUnit;
};
