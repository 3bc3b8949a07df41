// Reassembly of IPC frames: several frames in one read, a frame over several reads (split at
// every byte), garbage in front, and the faults that clear the buffer.

#include "ipc/ControlBlock.h"
#include "ipc/IpcFrameBuffer.h"

#include <QTest>

using Fault = IpcFrameBuffer::Fault;

namespace {
const QByteArray kBusy = QByteArray::fromHex("050101F207");
const QByteArray kSelection = QByteArray::fromHex("0E010100006402E4003202120060");
const QByteArray kRecall = QByteArray::fromHex("0601010503F0");
} // namespace

class TestIpcFrameBuffer : public QObject {
    Q_OBJECT

private slots:
    void whole_reads_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("pending");
        QTest::newRow("one frame") << kBusy << QList<QByteArray>{kBusy} << int(Fault::None) << 0;
        QTest::newRow("two frames in one read")
            << kBusy + kSelection << QList<QByteArray>{kBusy, kSelection} << int(Fault::None) << 0;
        QTest::newRow("three frames and a tail")
            << kBusy + kRecall + kSelection + kBusy.left(3) << QList<QByteArray>{kBusy, kRecall, kSelection}
            << int(Fault::None) << 3;
        QTest::newRow("garbage first")
            << QByteArray::fromHex("FF00") + kBusy << QList<QByteArray>{} << int(Fault::BadLength) << 0;
        QTest::newRow("garbage between frames") << kBusy + QByteArray::fromHex("02") + kRecall
                                                << QList<QByteArray>{kBusy} << int(Fault::BadLength) << 0;
        QTest::newRow("length 0") << QByteArray(1, '\0') << QList<QByteArray>{} << int(Fault::BadLength) << 0;
        QTest::newRow("length 4") << QByteArray::fromHex("04010101") << QList<QByteArray>{}
                                  << int(Fault::BadLength) << 0;
        QTest::newRow("length 21") << QByteArray::fromHex("15") << QList<QByteArray>{}
                                   << int(Fault::BadLength) << 0;
        QTest::newRow("checksum off by one after a good frame")
            << kRecall + QByteArray::fromHex("050101F208") << QList<QByteArray>{kRecall}
            << int(Fault::BadChecksum) << 0;
        QTest::newRow("partial frame only")
            << kSelection.left(13) << QList<QByteArray>{} << int(Fault::None) << 13;
    }
    void whole_reads()
    {
        QFETCH(QByteArray, read);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(int, fault);
        QFETCH(int, pending);
        IpcFrameBuffer buffer;
        const auto result = buffer.append(read);
        QCOMPARE(result.frames, frames);
        QCOMPARE(int(result.fault), fault);
        QCOMPARE(buffer.pending().size(), pending);
    }

    // The same stream cut into two reads at every position, then fed one byte per read.
    void split_at_every_byte()
    {
        const QByteArray stream = kBusy + kSelection + kRecall + ControlBlock::settings(2, 0x00FF00);
        const QList<QByteArray> expected{kBusy, kSelection, kRecall, ControlBlock::settings(2, 0x00FF00)};
        for (int cutAt = 0; cutAt <= stream.size(); ++cutAt) {
            IpcFrameBuffer buffer;
            auto first = buffer.append(stream.left(cutAt));
            const auto second = buffer.append(stream.mid(cutAt));
            QCOMPARE(first.fault, Fault::None);
            QCOMPARE(second.fault, Fault::None);
            first.frames.append(second.frames);
            QCOMPARE(first.frames, expected);
            QVERIFY(buffer.pending().isEmpty());
        }
        IpcFrameBuffer bytewise;
        QList<QByteArray> got;
        for (const char c : stream) {
            const auto r = bytewise.append(QByteArray(1, c));
            QCOMPARE(r.fault, Fault::None);
            got.append(r.frames);
            QVERIFY(bytewise.pending().size() < ControlBlock::kMaxLength);
        }
        QCOMPARE(got, expected);
    }

    // After a fault the buffer starts afresh: the next read's frames come through.
    void recovers_after_fault()
    {
        IpcFrameBuffer buffer;
        QCOMPARE(buffer.append(kSelection.left(5)).frames.size(), 0);
        const auto bad = buffer.append(QByteArray(9, '\x7F'));
        QCOMPARE(bad.fault, Fault::BadChecksum);
        QCOMPARE(bad.faultLength, 14);
        QVERIFY(buffer.pending().isEmpty());
        QCOMPARE(buffer.append(kBusy).frames, QList<QByteArray>{kBusy});
    }
};

QTEST_APPLESS_MAIN(TestIpcFrameBuffer)
#include "tst_ipc_frame_buffer.moc"
