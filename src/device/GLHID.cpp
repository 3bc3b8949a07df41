#include "device/GLHID.h"

#include "core/VorloCore.h"
#include "device/GLFrame.h"
#include "device/GLProtocol.h"

namespace {
const QString kSuccess = QStringLiteral("Success");
}

GLHID::GLHID(std::optional<Hid::DeviceInfo> info, std::shared_ptr<Hid::HidBackend> hidBackend)
    : hidInfo(std::move(info)), mBackend(std::move(hidBackend))
{
}

GLHID::~GLHID() = default;

bool GLHID::openConnection(Glintar *owner)
{
    Q_UNUSED(owner);
    if (!hidInfo)
        return false;
    hid = mBackend ? mBackend->openPath(hidInfo->path) : nullptr;
    if (!hid) {
        mOpenFailure = mBackend ? mBackend->lastOpenFailure() : Hid::OpenFailure::Failed;
        VorloCore::Log(mOpenFailureLevel, QStringLiteral("openConnection, Self.hid == Nil."));
        return false;
    }
    const QString error = hid->errorText();
    if (error != kSuccess) {
        mOpenFailure = Hid::OpenFailure::Failed;
        VorloCore::Log(mOpenFailureLevel, QStringLiteral("openConnection failed: ") + error);
        return false;
    }
    mOpenFailure = Hid::OpenFailure::None;
    hid->setNonBlocking(true);
    return true;
}

void GLHID::Close()
{
    if (!hidInfo || !hid)
        return;
    hid->close();
    // Drop the handle: nothing may reach a closed device through a stale pointer.
    hid.reset();
}

QString GLHID::Error() const
{
    if (!hidInfo)
        return {};
    if (!hid)
        return QStringLiteral("Not connected!");
    return hid->errorText();
}

int GLHID::productID() const
{
    return hidInfo ? hidInfo->productId : -1;
}

QString GLHID::productString() const
{
    return hidInfo ? hidInfo->productString : QString();
}

GLHID::ReadResult GLHID::Read()
{
    if (!hidInfo || !hid)
        return {ReadResult::Status::NotOpen, {}};
    auto report = hid->read(GLProtocol::kReadReportLength);
    if (!report)
        return {ReadResult::Status::Failed, {}};
    if (report->isEmpty())
        return {ReadResult::Status::Nothing, {}};
    ++mCountReads;
    return {ReadResult::Status::Report, std::move(*report)};
}

int GLHID::Write(const QByteArray &frame)
{
    if (writeError) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("GLHID.Write(): Already in writeError."));
        return -1;
    }
    if (!hidInfo)
        return 0;
    if (!hid)
        return -1;
    // The units expect reports of their input-report length, not their output-report length.
    const int reportLength = hid->inputReportLength();
    const QByteArray report = GLFrame::buildReport(frame, reportLength);
    // No frame the program builds is longer than 64 bytes, but a unit may declare shorter reports;
    // such a frame can never be sent, so it is reported to the caller rather than as success.
    if (report.isEmpty())
        return kDoesNotFit;
    const int result = hid->write(report);
    ++mCountWrites;
    if (result == -1)
        writeError = true;
    return result;
}

std::optional<QVariantMap> GLHID::usbProperties() const
{
    if (!hidInfo)
        return std::nullopt;
    return QVariantMap{{QStringLiteral("path"), hidInfo->path}};
}
