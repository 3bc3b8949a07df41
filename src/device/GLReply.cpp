#include "device/GLReply.h"

#include "device/GLFrame.h"

namespace GLReply {

namespace {

// The frame readers throw GLFrame::MalformedFrame on a field past the frame's end; this is the
// one place that turns it into "malformed".
template <typename Fn> auto decodeWith(Fn &&fn) -> std::optional<decltype(fn())>
{
    try {
        return fn();
    } catch (const GLFrame::MalformedFrame &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<SystemInfo> decodeSystemInfo(const QByteArray &frame)
{
    return decodeWith([&] {
        SystemInfo r;
        GLFrame::GetByte(2, frame, r.protocolVersion);
        return r;
    });
}

std::optional<Header> decodeHeader(const QByteArray &frame)
{
    return decodeWith([&] {
        Header r;
        int p = GLFrame::GetFrameText(2, frame, r.modelNumber);
        p = GLFrame::GetFrameText(p, frame, r.modelName);
        GLFrame::GetFrameText(p, frame, r.name);
        return r;
    });
}

std::optional<Version> decodeVersion(const QByteArray &frame)
{
    return decodeWith([&] {
        Version r;
        int p = GLFrame::GetFrameText(2, frame, r.swVersion);
        p = GLFrame::GetFrameText(p, frame, r.hwVersion);
        p = GLFrame::GetFrameText(p, frame, r.serialNumber);
        GLFrame::GetFrameText(p, frame, r.fourth);
        return r;
    });
}

std::optional<MenuCount> decodeMenuCount(const QByteArray &frame)
{
    return decodeWith([&] {
        MenuCount r;
        GLFrame::GetByte(2, frame, r.count);
        return r;
    });
}

std::optional<MenuHeader> decodeMenuHeader(const QByteArray &frame)
{
    return decodeWith([&] {
        MenuHeader r;
        quint8 n = 0;
        GLFrame::GetByte(2, frame, r.menuNumber);
        GLFrame::GetByte(3, frame, n);
        r.entries.reserve(n);
        for (int i = 4; i <= 3 + n; ++i) {
            quint8 v = 0;
            GLFrame::GetByte(i, frame, v);
            r.entries.append(v);
        }
        GLFrame::GetFrameText(4 + n, frame, r.menuName);
        return r;
    });
}

std::optional<ControlDef> decodeControlDef(const QByteArray &frame)
{
    return decodeWith([&] {
        ControlDef r;
        quint8 unused = 0;
        int p = GLFrame::GetByte(2, frame, unused);
        p = GLFrame::GetByte(p, frame, unused);
        p = GLFrame::GetFrameText(p, frame, r.name);
        p = GLFrame::GetShort(p, frame, r.minimum);
        p = GLFrame::GetShort(p, frame, r.maximum);
        p = GLFrame::GetShort(p, frame, r.defaultValue);
        p = GLFrame::GetByte(p, frame, r.pui);
        p = GLFrame::GetByte(p, frame, unused);
        p = GLFrame::GetByte(p, frame, r.decimals);
        p = GLFrame::GetFrameText(p, frame, r.unitName);
        GLFrame::GetByte(p, frame, r.listCount);
        return r;
    });
}

std::optional<ValueListItem> decodeValueListItem(const QByteArray &frame)
{
    return decodeWith([&] {
        ValueListItem r;
        quint8 unused = 0;
        int p = GLFrame::GetByte(2, frame, unused);
        p = GLFrame::GetByte(p, frame, unused);
        GLFrame::GetFrameText(p, frame, r.item);
        return r;
    });
}

std::optional<Value> decodeValue(const QByteArray &frame)
{
    return decodeWith([&] {
        Value r;
        quint8 length = 0;
        const int p = GLFrame::GetShort(GLFrame::GetByte(2, frame, r.control), frame, r.value);
        GLFrame::GetByte(0, frame, length);
        // The status byte is there only in a 7-byte frame: 0 enabled, 1 disabled, others enabled.
        if (length == 7)
            GLFrame::GetByte(p, frame, r.status);
        r.enabled = !(length == 7 && r.status == 1);
        return r;
    });
}

std::optional<String> decodeString(const QByteArray &frame, bool hasDisplayByte)
{
    return decodeWith([&] {
        String r;
        int p = GLFrame::GetByte(2, frame, r.control);
        p = GLFrame::GetFrameText(p, frame, r.text);
        // The frame's length is not looked at: the protocol version says whether the byte exists.
        if (hasDisplayByte)
            GLFrame::GetByte(p, frame, r.display);
        return r;
    });
}

std::optional<SRecordAck> decodeSRecordAck(const QByteArray &frame)
{
    return decodeWith([&] {
        SRecordAck r;
        GLFrame::GetByte(2, frame, r.status);
        return r;
    });
}

std::optional<KernelHeader> decodeKernelHeader(const QByteArray &frame)
{
    return decodeWith([&] {
        KernelHeader r;
        int p = GLFrame::GetFrameText(2, frame, r.kernelVersion);
        p = GLFrame::GetFrameText(p, frame, r.hwVersion);
        GLFrame::GetFrameText(p, frame, r.serialNumber);
        return r;
    });
}

quint8 blockByte(const QByteArray &block, int i)
{
    return i >= 0 && i < block.size() ? static_cast<quint8>(block.at(i)) : 0;
}

std::optional<ControlBlock> decodeControlBlock(const QByteArray &frame)
{
    return decodeWith([&] {
        ControlBlock r;
        GLFrame::GetByte(2, frame, r.length);
        const int n = r.length;
        r.block = frame.mid(2, n);
        if (r.block.size() < n)
            r.block.append(QByteArray(n - r.block.size(), '\0'));
        r.checksumGood = n >= 2 && GLFrame::checksumOf(r.block.left(n - 1)) == blockByte(r.block, n - 1);
        return r;
    });
}

std::optional<quint8> decodeModuleSubCode(const QByteArray &frame)
{
    return decodeWith([&] {
        quint8 subCode = 0;
        GLFrame::GetByte(2, frame, subCode);
        return subCode;
    });
}

std::optional<ModuleHeader> decodeModuleHeader(const QByteArray &frame)
{
    return decodeWith([&] {
        // Three 16-byte slots at fixed places, each a text ended by 0x00.
        ModuleHeader r;
        GLFrame::GetFrameText(3, frame, r.serialNumber);
        GLFrame::GetFrameText(19, frame, r.swVersion);
        GLFrame::GetFrameText(35, frame, r.hwVersion);
        return r;
    });
}

} // namespace GLReply
