#pragma once
// Decoders of the units' replies: one per reply kind, each reading a received frame (the whole
// report, length byte first) into a small struct. A frame whose fields run past its end, or
// whose text has no 0x00 inside the payload, decodes to std::nullopt ("malformed"). They read
// nothing but the frame and change nothing, so they link alone (the fuzz targets use only these
// and GLFrame).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace GLReply {

struct SystemInfo {
    quint8 protocolVersion = 0;
};
struct Header {
    QString modelNumber;
    QString modelName;
    QString name;
};
struct Version {
    QString swVersion;
    QString hwVersion;
    QString serialNumber;
    QString fourth; // the kernel's "fast" text
};
struct MenuCount {
    quint8 count = 0;
};
struct MenuHeader {
    quint8 menuNumber = 0;
    QList<qint64> entries; // control numbers and layout codes (201..255)
    QString menuName;
};
struct ControlDef {
    quint8 control = 0; // the control described (byte 2; byte 3 is not read)
    QString name;
    qint16 minimum = 0;
    qint16 maximum = 0;
    qint16 defaultValue = 0;
    quint8 pui = 0;
    quint8 decimals = 0;
    QString unitName;
    quint8 listCount = 0;
};
struct ValueListItem {
    quint8 control = 0; // byte 2
    quint8 index = 0;   // byte 3: the item's place in the control's list
    QString item;
};
struct Value {
    quint8 control = 0;
    qint16 value = 0;
    quint8 status = 0; // read only from a 7-byte frame
    bool enabled = true;
};
struct String {
    quint8 control = 0;
    QString text;
    quint8 display = 0; // read only when the unit's protocol version is 3 or more
};
struct SRecordAck {
    quint8 status = 0;
};
struct KernelHeader {
    QString kernelVersion;
    QString hwVersion;
    QString serialNumber;
};
// What a control-block reply carries: the frame's bytes from byte 2 to its checksum, at least one
// (the block's length byte). ControlBlock (ipc/ControlBlock.h) reads the block in them.
struct ControlBlock {
    QByteArray payload;
};
struct ModuleHeader {
    QString serialNumber;
    QString swVersion;
    QString hwVersion;
};

[[nodiscard]] std::optional<SystemInfo> decodeSystemInfo(const QByteArray &frame);
[[nodiscard]] std::optional<Header> decodeHeader(const QByteArray &frame);
[[nodiscard]] std::optional<Version> decodeVersion(const QByteArray &frame);
[[nodiscard]] std::optional<MenuCount> decodeMenuCount(const QByteArray &frame);
[[nodiscard]] std::optional<MenuHeader> decodeMenuHeader(const QByteArray &frame);
[[nodiscard]] std::optional<ControlDef> decodeControlDef(const QByteArray &frame);
[[nodiscard]] std::optional<ValueListItem> decodeValueListItem(const QByteArray &frame);
[[nodiscard]] std::optional<Value> decodeValue(const QByteArray &frame);
[[nodiscard]] std::optional<String> decodeString(const QByteArray &frame, bool hasDisplayByte);
[[nodiscard]] std::optional<SRecordAck> decodeSRecordAck(const QByteArray &frame);
[[nodiscard]] std::optional<KernelHeader> decodeKernelHeader(const QByteArray &frame);
[[nodiscard]] std::optional<ControlBlock> decodeControlBlock(const QByteArray &frame);
// The module message's sub-code (byte 2).
[[nodiscard]] std::optional<quint8> decodeModuleSubCode(const QByteArray &frame);
[[nodiscard]] std::optional<ModuleHeader> decodeModuleHeader(const QByteArray &frame);

} // namespace GLReply
