// GLHID against the unit emulator: the report layout, the counters, the sticky write error, the
// calls on a link without a description or an open device, and the open failures.

#include "device/GLHID.h"
#include "device/link/RecordingHosts.h"
#include "support/EmulatedHidBackend.h"

#include <QTest>

using namespace GlintarTest;

namespace {
// Picks the enumerated entry whose path equals the unit's, so the link opens exactly that unit.
// The result is null when the path is not enumerated, and the tests dereference it unchecked, so
// the unit has to be added to this same backend first.
std::shared_ptr<GLHID> linkTo(const std::shared_ptr<EmulatedHidBackend> &backend,
                              const std::shared_ptr<UnitEmulator> &unit)
{
    for (const auto &info : backend->enumerate())
        if (info.path == unit->path())
            return std::make_shared<GLHID>(info, backend);
    return nullptr;
}
// A complete frame: the length byte 04 counts itself and the checksum. 04 + 18 + 05 is 21 hex, and
// the checksum DF brings the sum to 100 hex, whose low byte is zero.
const QByteArray kValueRequest = QByteArray::fromHex("041805DF");
} // namespace

// Each test builds its own backend, unit and link, so the read and write counters start at zero
// and no latched error carries over.
class TestGLHID : public QObject {
    Q_OBJECT

private slots:
    void writesOneReportOfTheInputLength_data()
    {
        QTest::addColumn<int>("inputLength");
        QTest::newRow("65-byte reports") << 65;
        QTest::newRow("33-byte reports") << 33;
    }
    void writesOneReportOfTheInputLength()
    {
        QFETCH(int, inputLength);
        auto backend = std::make_shared<EmulatedHidBackend>();
        UnitDescription d = sampleUnit(); // control 5 answers the value request
        d.inputReportLength = inputLength;
        auto unit = backend->addUnit(d);
        auto link = linkTo(backend, unit);
        QVERIFY(link->openConnection());

        QCOMPARE(link->Write(kValueRequest) != -1, true);
        QCOMPARE(unit->reportLog().size(), 1);
        const QByteArray report = unit->reportLog().first();
        QCOMPARE(report.size(), inputLength);
        // One zero byte precedes the frame, so the 4-byte frame fills indexes 1 to 4 and padding
        // starts at 5: 60 zeros in a 65-byte report, 28 in a 33-byte one.
        QCOMPARE(report.left(5), QByteArray(1, '\0') + kValueRequest);
        QCOMPARE(report.mid(5), QByteArray(inputLength - 5, '\0'));
        QCOMPARE(link->countWrites(), 1);
        // One write against no reads: the link now counts a reply as outstanding.
        QVERIFY(link->inReadWait());

        // The unit's answer: one report, frame first.
        const GLHID::ReadResult reply = link->Read();
        QVERIFY(reply.hasReport() && !reply.report.isEmpty());
        // A report that is read has no leading zero byte, unlike a written one. Index 0 is the
        // length, so the type byte is at index 1.
        QCOMPARE(quint8(reply.report.at(1)), quint8(0x19));
        QCOMPARE(link->countReads(), 1);
        QVERIFY(!link->inReadWait());
        // Nothing more waiting: empty, not counted.
        const GLHID::ReadResult none = link->Read();
        QCOMPARE(none.status, GLHID::ReadResult::Status::Nothing);
        QVERIFY(none.report.isEmpty());
        QCOMPARE(link->countReads(), 1);
    }

    void writeErrorIsSticky()
    {
        LinkTest::LinkFixture f;
        auto backend = std::make_shared<EmulatedHidBackend>();
        auto unit = backend->addUnit({});
        auto link = linkTo(backend, unit);
        QVERIFY(link->openConnection());
        // With 0 the very next write fails.
        unit->failWrites(0);

        QCOMPARE(link->Write(kValueRequest), -1);
        QVERIFY(link->writeError);
        // The failed attempt still counts as a write; the refused ones after it do not.
        QCOMPARE(link->countWrites(), 1);
        // Taken as a snapshot, so the check below holds whether or not the emulator counts the
        // failed write itself.
        const int deviceWrites = unit->writeCount();
        QCOMPARE(link->Write(kValueRequest), -1);
        QCOMPARE(link->Write(kValueRequest), -1);
        QCOMPARE(unit->writeCount(), deviceWrites); // the device is not touched again
        QCOMPARE(link->countWrites(), 1);
        // Two lines for three calls: the write that sets the error does not log this one, only the
        // two refused afterwards do.
        QCOMPARE(f.log.count(QStringLiteral("_ERR: GLHID.Write(): Already in writeError.")), 2);
    }

    void linkWithoutDescriptionOrDevice()
    {
        auto backend = std::make_shared<EmulatedHidBackend>();
        GLHID bare(std::nullopt, backend);
        QCOMPARE(bare.Error(), QString());
        QCOMPARE(bare.productID(), -1);
        QCOMPARE(bare.productString(), QString());
        QVERIFY(!bare.usbProperties());
        // Without a description Write gives 0, which is not the failure value; a link that has a
        // description but is not open gives -1.
        QCOMPARE(bare.Write(kValueRequest), 0);
        QVERIFY(!bare.openConnection());
        QCOMPARE(bare.Read().status, GLHID::ReadResult::Status::NotOpen);

        auto unit = backend->addUnit({});
        auto never = linkTo(backend, unit);
        QCOMPARE(never->Error(), QStringLiteral("Not connected!"));
        QCOMPARE(never->Write(kValueRequest), -1);
        // A refusal for want of an open device does not latch writeError and is not counted,
        // unlike a write that the device itself fails.
        QVERIFY(!never->writeError);
        QCOMPARE(never->countWrites(), 0);
        QCOMPARE(never->Read().status, GLHID::ReadResult::Status::NotOpen);
        const auto props = never->usbProperties();
        QVERIFY(props);
        // The path comes from the enumeration entry, so it can be had without opening the device.
        QCOMPARE(props->keys(), QStringList{QStringLiteral("path")});
        QCOMPARE(props->value(QStringLiteral("path")).toString(), unit->path());
    }

    // Fewer reads than writes is a reply outstanding; a write-off ends the wait without a read.
    void countsGiveTheReadWait()
    {
        auto backend = std::make_shared<EmulatedHidBackend>();
        auto unit = backend->addUnit(sampleUnit()); // control 5 answers the value request
        auto link = linkTo(backend, unit);
        QVERIFY(link->openConnection());
        for (int i = 0; i < 3; ++i)
            QVERIFY(link->Write(kValueRequest) != -1);
        QVERIFY(link->Read().hasReport());
        QVERIFY(link->Read().hasReport());
        QCOMPARE(link->countReads(), 2);
        // Three writes against two reads leave one reply due; the third read evens the counts and
        // ends the wait.
        QVERIFY(link->inReadWait());
        QVERIFY(link->Read().hasReport());
        QVERIFY(!link->inReadWait());

        QVERIFY(link->Write(kValueRequest) != -1);
        QVERIFY(link->inReadWait());
        link->writeOffOutstandingReplies();
        QVERIFY(!link->inReadWait());
        // The write-off raises the read count from 3 to 4 to match the writes, although only three
        // reports were read. After it, countReads() is no longer the number of reports received.
        QCOMPARE(link->countReads(), 4);
        QCOMPARE(link->countWrites(), 4);
    }

    void openFailures()
    {
        LinkTest::LinkFixture f;
        auto backend = std::make_shared<EmulatedHidBackend>();
        auto unit = backend->addUnit({});

        unit->failOpen(true);
        auto link = linkTo(backend, unit);
        QVERIFY(!link->openConnection());
        QVERIFY(f.logged(QStringLiteral("_ERR: openConnection, Self.hid == Nil.")));

        // The same link is used again, so a failed open must not keep a later attempt from
        // reaching the device. This time the failure is told by the device's error text instead of
        // a missing device.
        unit->failOpen(false);
        unit->setOpenErrorText(QStringLiteral("Permission denied"));
        QVERIFY(!link->openConnection());
        QVERIFY(f.logged(QStringLiteral("_ERR: openConnection failed: Permission denied")));
    }

    void closeDropsTheDevice()
    {
        auto backend = std::make_shared<EmulatedHidBackend>();
        auto unit = backend->addUnit({});
        auto link = linkTo(backend, unit);
        QVERIFY(link->openConnection());
        link->Close();
        QCOMPARE(unit->closeCount(), 1);
        // Close() lets go of the device object, which puts the link back to the answers of one
        // that was not opened.
        QVERIFY(!link->hid);
        QCOMPARE(link->Error(), QStringLiteral("Not connected!"));
        QCOMPARE(link->Write(kValueRequest), -1);
        QCOMPARE(link->Read().status, GLHID::ReadResult::Status::NotOpen);
        link->Close(); // harmless
        QCOMPARE(unit->closeCount(), 1);
    }

    void unplugTurnsReadsIntoErrors()
    {
        auto backend = std::make_shared<EmulatedHidBackend>();
        auto unit = backend->addUnit({});
        auto link = linkTo(backend, unit);
        QVERIFY(link->openConnection());
        backend->unplug(unit);
        // The link still holds its device after the unplug, so the read gives Failed and not
        // NotOpen. Callers can tell a lost unit from a closed link by this.
        QCOMPARE(link->Read().status, GLHID::ReadResult::Status::Failed);
        QVERIFY(link->Error() != QStringLiteral("Success"));
        QCOMPARE(link->Write(kValueRequest), -1);
        QVERIFY(link->writeError);
    }
};

// Runs without an application object, so a test added here cannot rely on an event loop or on Qt
// timers.
QTEST_APPLESS_MAIN(TestGLHID)
#include "tst_glhid.moc"
