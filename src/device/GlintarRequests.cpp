// User changes and the other requests a unit gets outside the regular polling: set value / set
// string, the widgets' set values and do-it presses and the control blocks of the screen-selection
// role (through the user-change queue), reset to defaults, rename and the selection request
// (straight onto the send queue).

#include "core/VorloCore.h"
#include "device/GLProtocol.h"
#include "device/GLRequest.h"
#include "device/Glintar.h"
#include "ipc/ControlBlock.h"

using VorloCore::Log;

namespace {

// The UTF-8 bytes of text, cut to at most maxBytes without splitting a character. A cut is
// logged at level 2 with what: the unit's buffers have no room for more.
QByteArray utf8Within(const QString &text, int maxBytes, const QString &what)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype cut = maxBytes;
    // Back up over continuation bytes (10xxxxxx) to the start of the character that would be split.
    while (cut > 0 && (static_cast<quint8>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    Log(VorloCore::kWarning, what + QStringLiteral(" text cut to ") + QString::number(cut) +
                                 QStringLiteral(" bytes: ") + QString::fromUtf8(bytes));
    return bytes;
}

} // namespace

void Glintar::SetControl(int controlNumber, const QVariant &value, const QVariant &valueString, int flag)
{
    if (value.isValid()) {
        // A refusal is logged by the queue (the settings load checks the room before it starts).
        (void)mLink.queueUserSetControl(GLRequest::setValueBody(controlNumber, value.toLongLong(), flag));
        return;
    }
    if (valueString.isValid()) {
        const QByteArray text =
            utf8Within(valueString.toString(), GLProtocol::kSetStringMaxText, QStringLiteral("SetControl()"));
        (void)mLink.queueUserSetControl(GLRequest::setStringBody(controlNumber, text));
        return;
    }
    Log(VorloCore::kError, QStringLiteral("SetControl() No valid value or valueString."));
}

void Glintar::SetAllToDefault()
{
    Log(VorloCore::kInfo, QStringLiteral("Setting all controls to default values."));
    // The pages stay out of view until the unit has answered for every control of the menu.
    for (const GLMenuPtr &menu : std::as_const(mGLMenus)) {
        if (!menu)
            continue;
        menu->setContentTop(GLMenu::kPageTopParked);
        menu->dirty = true;
    }
    for (const GLControlPtr &c : mGLControls) {
        if (!c)
            continue;
        if (c->controlModifiable && c->controlType == 0)
            SetControl(c->controlNumber, QVariant(static_cast<qint64>(c->controlValueDefault)), QVariant(),
                       0);
        else if (c->controlModifiable && c->controlType == 1)
            // A text control's default is the unit's model name.
            SetControl(c->controlNumber, QVariant(), QVariant(mIdentity.modelName), 0);
        c->dirty = true;
    }
    mStateMachine.GoToState(CommState::SendQueuedChange);
}

QString Glintar::GetControlString(int controlNumber)
{
    if (controlNumber < 0 || controlNumber >= kGLControlCount || !mGLControls[controlNumber]) {
        Log(VorloCore::kError,
            QStringLiteral("GetControlString(): No control number ") + QString::number(controlNumber));
        return {};
    }
    const GLControl &c = *mGLControls[controlNumber];
    const int index = c.controlValueCurrent;
    if (index >= 0 && index < c.controlValueList.size())
        return c.controlValueList.at(index);
    mLink.logNoise(UnitNoise::InvalidValue, VorloCore::kError, [&c, controlNumber] {
        return QStringLiteral("Invalid Value: ") + QString::number(c.controlValueCurrent) +
               QStringLiteral(" in Control Number: ") + QString::number(controlNumber);
    });
    return {};
}

void Glintar::Rename(const QString &newName)
{
    const QByteArray nameBytes = utf8Within(newName, GLProtocol::kRenameMaxText, QStringLiteral("Rename()"));
    const QByteArray message = GLRequest::renameBody(nameBytes);
    mStateMachine.GoToState(CommState::AwaitRenameHeader);
    mLink.SendGLMsg(static_cast<int>(message.size()), message);
}

void Glintar::SendOculetSelectionReq()
{
    mLink.SendGLMsg(0, GLRequest::controlBlockBody(ControlBlock::build(ControlBlock::kSelectionRequest)));
}

bool Glintar::sendControlBlock(const QByteArray &block)
{
    return mLink.queueUserSetControl(GLRequest::controlBlockBody(block));
}

bool Glintar::sendDoIt(int controlNumber)
{
    return mLink.queueUserSetControl(GLRequest::doItBody(controlNumber));
}

bool Glintar::sendValue(int controlNumber, qint64 value, int flag)
{
    return mLink.queueUserSetControl(GLRequest::shortSetValueBody(controlNumber, value, flag));
}

void Glintar::dropQueuedValues(const std::function<bool(const GLRequest::ShortSetValue &)> &drop)
{
    mLink.removeUserSetControls([&drop](const QByteArray &body) {
        const std::optional<GLRequest::ShortSetValue> v = GLRequest::readShortSetValue(body);
        return v && drop(*v);
    });
}
