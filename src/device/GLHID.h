#pragma once
// The USB HID transport of one physical unit. It holds the description discovery found, opens the
// device by its path in non-blocking mode, writes one frame as one report and reads at most one
// report per call. It knows nothing of the message protocol beyond where a frame sits in a report.

#include "platform/hid/HidBackend.h"

#include <QByteArray>
#include <QVariantMap>
#include <memory>
#include <optional>

class Glintar;

class GLHID {
public:
    // What one read gave. Glintar::HIDManager gives the unit up on Failed and on NotOpen.
    struct ReadResult {
        enum class Status {
            Report,  // one report in `report`
            Nothing, // no report was waiting
            Failed,  // the device's read failed (it is gone)
            NotOpen, // no description, or no open device
        };
        Status status = Status::Nothing;
        QByteArray report;

        [[nodiscard]] bool hasReport() const { return status == Status::Report; }
    };

    // info: the enumeration entry (absent only in tests of the link's "no description" case).
    // backend: opens info's path; shared so that it outlives the link.
    GLHID(std::optional<Hid::DeviceInfo> info, std::shared_ptr<Hid::HidBackend> backend);
    ~GLHID();
    GLHID(const GLHID &) = delete;
    GLHID &operator=(const GLHID &) = delete;

    // Opens the device by path and switches it to non-blocking reads. False (logged at
    // openFailureLevel()) when it cannot be opened or its error text is not "Success". owner is
    // not used.
    [[nodiscard]] bool openConnection(Glintar *owner = nullptr);
    // Why the last openConnection() failed: the backend's reason when it found no device,
    // Failed when the device opened with an error; None after an open that worked.
    [[nodiscard]] Hid::OpenFailure openFailure() const { return mOpenFailure; }
    // The log level of the lines an open failure writes, here and in Glintar::Startup: 3 unless
    // the discovery that made the link lowers it for a path that has failed before, so that a
    // device that will not open is reported once and not on every retry.
    void setOpenFailureLevel(int level) { mOpenFailureLevel = level; }
    [[nodiscard]] int openFailureLevel() const { return mOpenFailureLevel; }
    // Closes the device and drops the handle; later reads give NotOpen, writes -1.
    void Close();
    // The device's error text of its last operation: "Success" means no error. Empty without a
    // description, "Not connected!" without an open device.
    [[nodiscard]] QString Error() const;
    // The description's product id, -1 without a description.
    [[nodiscard]] int productID() const;
    // The description's product string, empty without a description.
    [[nodiscard]] QString productString() const;
    // One non-blocking read of at most 64 bytes: Report with the report, Nothing when none is
    // waiting, Failed on a read error (the device is gone), NotOpen without a description or an
    // open device. Only a report counts as a read.
    [[nodiscard]] ReadResult Read();
    // Writes the frame as one report of exactly the device's input-report length:
    // [0x00][frame][0x00 ...]. Returns the device's result (-1 on failure, which sets writeError),
    // -1 at once once writeError is set, 0 without a description, -1 without an open device, and
    // kDoesNotFit for a frame longer than the report holds (nothing written or counted; the link
    // itself stays good).
    [[nodiscard]] int Write(const QByteArray &frame);
    static constexpr int kDoesNotFit = -2;

    // A reply is outstanding: fewer reads returned data than writes were handed to the device.
    [[nodiscard]] bool inReadWait() const { return mCountReads < mCountWrites; }
    // No reply still outstanding is waited for any more (it timed out, or the unit went idle): the
    // reads count as caught up with the writes, since a step reads one report only while they
    // are apart, and discovery prefers a tick where they meet.
    void writeOffOutstandingReplies() { mCountReads = mCountWrites; }
    // Reads that returned data, and write calls handed to the device (failed ones included).
    [[nodiscard]] qint64 countReads() const { return mCountReads; }
    [[nodiscard]] qint64 countWrites() const { return mCountWrites; }
    // {"path": description's path}; std::nullopt without a description.
    [[nodiscard]] std::optional<QVariantMap> usbProperties() const;

    std::unique_ptr<Hid::HidDevice> hid;    // the opened device; none until openConnection
    std::optional<Hid::DeviceInfo> hidInfo; // the enumeration entry
    bool writeError = false;                // sticky: a failed write, or an error seen before a write

private:
    std::shared_ptr<Hid::HidBackend> mBackend;
    int mOpenFailureLevel = 3;
    Hid::OpenFailure mOpenFailure = Hid::OpenFailure::None;
    qint64 mCountReads = 0;
    qint64 mCountWrites = 0;
};
