// Reassembly of IPC frames: several frames in one read, a frame over several reads (split at
// every byte), garbage in front, and the faults the buffer skips to find the next frame.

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
        QTest::addColumn<QList<int>>("faults");
        QTest::addColumn<int>("pending");
        const QList<int> none;
        const QList<int> badLength{int(Fault::BadLength)};
        const QList<int> badChecksum{int(Fault::BadChecksum)};
        QTest::newRow("one frame") << kBusy << QList<QByteArray>{kBusy} << none << 0;
        QTest::newRow("two frames in one read")
            << kBusy + kSelection << QList<QByteArray>{kBusy, kSelection} << none << 0;
        QTest::newRow("three frames and a tail")
            << kBusy + kRecall + kSelection + kBusy.left(3) << QList<QByteArray>{kBusy, kRecall, kSelection}
            << none << 3;
        // After a fault the next whole frame is found and acts, with every frame behind it.
        QTest::newRow("garbage first")
            << QByteArray::fromHex("FF00") + kBusy << QList<QByteArray>{kBusy} << badLength << 0;
        QTest::newRow("garbage between frames") << kBusy + QByteArray::fromHex("02") + kRecall
                                                << QList<QByteArray>{kBusy, kRecall} << badLength << 0;
        QTest::newRow("two faults, a frame between")
            << QByteArray::fromHex("FF") + kBusy + kRecall.left(5) + QByteArray::fromHex("EE") + kRecall
            << QList<QByteArray>{kBusy, kRecall} << QList<int>{int(Fault::BadLength), int(Fault::BadChecksum)}
            << 0;
        // The frame cut short takes in the start of the next and fails its checksum; the next is
        // then found inside it.
        QTest::newRow("frame cut short, then the next")
            << kSelection.left(5) + kBusy + kRecall << QList<QByteArray>{kBusy, kRecall} << badChecksum << 0;
        QTest::newRow("length 0") << QByteArray(1, '\0') << QList<QByteArray>{} << badLength << 0;
        QTest::newRow("length 4") << QByteArray::fromHex("04010101") << QList<QByteArray>{} << badLength << 0;
        QTest::newRow("length 21") << QByteArray::fromHex("15") << QList<QByteArray>{} << badLength << 0;
        // Its last byte, 08, is a length in bounds and waits as a frame's start may.
        QTest::newRow("checksum off by one after a good frame")
            << kRecall + QByteArray::fromHex("050101F208") << QList<QByteArray>{kRecall} << badChecksum << 1;
        // While skipping, a length byte in bounds with too few bytes behind it may be a frame:
        // it waits, as a frame's start does.
        QTest::newRow("fault, then a frame's start")
            << QByteArray::fromHex("FF") + kSelection.left(9) << QList<QByteArray>{} << badLength << 9;
        QTest::newRow("partial frame only") << kSelection.left(13) << QList<QByteArray>{} << none << 13;
    }
    void whole_reads()
    {
        QFETCH(QByteArray, read);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<int>, faults);
        QFETCH(int, pending);
        IpcFrameBuffer buffer;
        const auto result = buffer.append(read);
        QCOMPARE(result.frames, frames);
        QList<int> got;
        for (const auto &f : result.faults)
            got << int(f.fault);
        QCOMPARE(got, faults);
        QCOMPARE(buffer.pending().size(), pending);
    }

    // One bad byte in front of a long write loses none of its frames, and every later read,
    // however it is cut, keeps acting.
    void one_bad_byte_loses_nothing_behind_it()
    {
        QByteArray stream(1, '\x03');
        QList<QByteArray> expected;
        for (int i = 0; i < 2000; ++i) {
            expected << ControlBlock::settings(i % 7, quint32(i));
            stream += expected.last();
        }
        IpcFrameBuffer buffer;
        const auto whole = buffer.append(stream);
        QCOMPARE(whole.faults.size(), 1);
        QCOMPARE(whole.faults.first().fault, Fault::BadLength);
        QCOMPARE(whole.faults.first().length, 3);
        QCOMPARE(whole.frames, expected);
        // The same in reads of 7 bytes, which start most reads mid-frame.
        IpcFrameBuffer cut;
        QList<QByteArray> got;
        int faults = 0;
        for (qsizetype at = 0; at < stream.size(); at += 7) {
            const auto r = cut.append(stream.mid(at, 7));
            got << r.frames;
            faults += int(r.faults.size());
            QVERIFY(cut.pending().size() < ControlBlock::kMaxLength);
        }
        QCOMPARE(faults, 1);
        QCOMPARE(got, expected);
    }

    // A fault over many reads is one fault; what is held while skipping stays below one frame.
    void one_fault_however_many_reads_it_spans()
    {
        IpcFrameBuffer buffer;
        int faults = 0;
        // 0x10 is a length in bounds whose checksum never holds over these bytes.
        for (int i = 0; i < 300; ++i) {
            const auto r = buffer.append(QByteArray(1, i % 2 ? '\x10' : '\xFF'));
            QVERIFY(r.frames.isEmpty());
            faults += int(r.faults.size());
            QVERIFY(buffer.pending().size() < ControlBlock::kMaxLength);
        }
        QCOMPARE(faults, 1);
        QVERIFY(buffer.resynchronising());
        QList<QByteArray> got;
        for (const QByteArray &frame : {kBusy, kSelection, kRecall}) {
            const auto r = buffer.append(frame);
            QVERIFY(r.faults.isEmpty());
            got << r.frames;
        }
        QCOMPARE(got, (QList<QByteArray>{kBusy, kSelection, kRecall}));
        QVERIFY(!buffer.resynchronising());
        // A fault after the frames is a new one.
        QCOMPARE(buffer.append(QByteArray(1, '\x01')).faults.size(), 1);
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
            QVERIFY(first.faults.isEmpty());
            QVERIFY(second.faults.isEmpty());
            first.frames.append(second.frames);
            QCOMPARE(first.frames, expected);
            QVERIFY(buffer.pending().isEmpty());
        }
        IpcFrameBuffer bytewise;
        QList<QByteArray> got;
        for (const char c : stream) {
            const auto r = bytewise.append(QByteArray(1, c));
            QVERIFY(r.faults.isEmpty());
            got.append(r.frames);
            QVERIFY(bytewise.pending().size() < ControlBlock::kMaxLength);
        }
        QCOMPARE(got, expected);
    }

    // After a fault in one read, the next read's frames come through.
    void recovers_after_fault()
    {
        IpcFrameBuffer buffer;
        QCOMPARE(buffer.append(kSelection.left(5)).frames.size(), 0);
        const auto bad = buffer.append(QByteArray(9, '\x7F'));
        QCOMPARE(bad.faults.size(), 1);
        QCOMPARE(bad.faults.first().fault, Fault::BadChecksum);
        QCOMPARE(bad.faults.first().length, 14);
        QVERIFY(buffer.pending().isEmpty());
        QCOMPARE(buffer.append(kBusy).frames, QList<QByteArray>{kBusy});
    }
};

QTEST_APPLESS_MAIN(TestIpcFrameBuffer)
#include "tst_ipc_frame_buffer.moc"
