#include "device/GLReply.h"

#include "device/GLFrame.h"

#include <algorithm>

namespace GLReply {

namespace {

// The fields of a reply, read in order from a place in the frame through GLFrame's bounded
// readers: a field past the frame's end, or a text without its 0x00 inside the payload, throws
// GLFrame::MalformedFrame.
class FieldReader {
public:
    FieldReader(const QByteArray &frame, int at) : mFrame(frame), mAt(at) {}

    FieldReader &byte(quint8 &value)
    {
        mAt = GLFrame::GetByte(mAt, mFrame, value);
        return *this;
    }
    // A byte nobody reads (still bound-checked).
    FieldReader &skip()
    {
        quint8 unused = 0;
        return byte(unused);
    }
    FieldReader &shortValue(qint16 &value)
    {
        mAt = GLFrame::GetShort(mAt, mFrame, value);
        return *this;
    }
    FieldReader &text(QString &value)
    {
        mAt = GLFrame::GetFrameText(mAt, mFrame, value);
        return *this;
    }
    // For fields at fixed places rather than after the one before.
    FieldReader &seek(int at)
    {
        mAt = at;
        return *this;
    }

private:
    const QByteArray &mFrame;
    int mAt;
};

// Where the fields of every reply begin: after the length byte and the message code.
constexpr int kFirstField = 2;

// Reads a reply of type R by read(fields, r), the fields from kFirstField. The one place that
// turns MalformedFrame into "malformed" (nullopt).
template <typename R, typename Read> std::optional<R> decodeFields(const QByteArray &frame, Read &&read)
{
    try {
        R r{};
        FieldReader fields(frame, kFirstField);
        read(fields, r);
        return r;
    } catch (const GLFrame::MalformedFrame &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<SystemInfo> decodeSystemInfo(const QByteArray &frame)
{
    return decodeFields<SystemInfo>(frame, [](FieldReader &f, SystemInfo &r) { f.byte(r.protocolVersion); });
}

std::optional<Header> decodeHeader(const QByteArray &frame)
{
    return decodeFields<Header>(
        frame, [](FieldReader &f, Header &r) { f.text(r.modelNumber).text(r.modelName).text(r.name); });
}

std::optional<Version> decodeVersion(const QByteArray &frame)
{
    return decodeFields<Version>(frame, [](FieldReader &f, Version &r) {
        f.text(r.swVersion).text(r.hwVersion).text(r.serialNumber).text(r.fourth);
    });
}

std::optional<MenuCount> decodeMenuCount(const QByteArray &frame)
{
    return decodeFields<MenuCount>(frame, [](FieldReader &f, MenuCount &r) { f.byte(r.count); });
}

std::optional<MenuHeader> decodeMenuHeader(const QByteArray &frame)
{
    return decodeFields<MenuHeader>(frame, [](FieldReader &f, MenuHeader &r) {
        // n entries follow the count byte, each read within the frame: a count beyond it is malformed.
        quint8 n = 0;
        f.byte(r.menuNumber).byte(n);
        r.entries.reserve(n);
        for (int i = 0; i < n; ++i) {
            quint8 v = 0;
            f.byte(v);
            r.entries.append(v);
        }
        f.text(r.menuName);
    });
}

std::optional<ControlDef> decodeControlDef(const QByteArray &frame)
{
    return decodeFields<ControlDef>(frame, [](FieldReader &f, ControlDef &r) {
        f.byte(r.control).skip().text(r.name);
        f.shortValue(r.minimum).shortValue(r.maximum).shortValue(r.defaultValue);
        f.byte(r.pui).skip().byte(r.decimals).text(r.unitName).byte(r.listCount);
    });
}

std::optional<ValueListItem> decodeValueListItem(const QByteArray &frame)
{
    return decodeFields<ValueListItem>(
        frame, [](FieldReader &f, ValueListItem &r) { f.byte(r.control).byte(r.index).text(r.item); });
}

std::optional<Value> decodeValue(const QByteArray &frame)
{
    return decodeFields<Value>(frame, [&frame](FieldReader &f, Value &r) {
        f.byte(r.control).shortValue(r.value);
        quint8 length = 0;
        FieldReader(frame, 0).byte(length);
        // The status byte is there only in a 7-byte frame: 0 enabled, 1 disabled, others enabled.
        if (length == 7)
            f.byte(r.status);
        r.enabled = !(length == 7 && r.status == 1);
    });
}

std::optional<String> decodeString(const QByteArray &frame, bool hasDisplayByte)
{
    return decodeFields<String>(frame, [hasDisplayByte](FieldReader &f, String &r) {
        f.byte(r.control).text(r.text);
        // The frame's length is not looked at: the protocol version says whether the byte exists.
        if (hasDisplayByte)
            f.byte(r.display);
    });
}

std::optional<SRecordAck> decodeSRecordAck(const QByteArray &frame)
{
    return decodeFields<SRecordAck>(frame, [](FieldReader &f, SRecordAck &r) { f.byte(r.status); });
}

std::optional<KernelHeader> decodeKernelHeader(const QByteArray &frame)
{
    return decodeFields<KernelHeader>(frame, [](FieldReader &f, KernelHeader &r) {
        f.text(r.kernelVersion).text(r.hwVersion).text(r.serialNumber);
    });
}

std::optional<ControlBlock> decodeControlBlock(const QByteArray &frame)
{
    return decodeFields<ControlBlock>(frame, [&frame](FieldReader &f, ControlBlock &r) {
        quint8 frameLength = 0;
        FieldReader(frame, 0).byte(frameLength);
        // Between the type and the frame's checksum: L - 3 bytes.
        const int n = std::max(1, frameLength - 3);
        for (int i = 0; i < n; ++i) {
            quint8 b = 0;
            f.byte(b);
            r.payload.append(static_cast<char>(b));
        }
    });
}

std::optional<quint8> decodeModuleSubCode(const QByteArray &frame)
{
    return decodeFields<quint8>(frame, [](FieldReader &f, quint8 &subCode) { f.byte(subCode); });
}

std::optional<ModuleHeader> decodeModuleHeader(const QByteArray &frame)
{
    return decodeFields<ModuleHeader>(frame, [](FieldReader &f, ModuleHeader &r) {
        // Three 16-byte slots at fixed places, each a text ended by 0x00.
        f.seek(3).text(r.serialNumber).seek(19).text(r.swVersion).seek(35).text(r.hwVersion);
    });
}

} // namespace GLReply
