// Reassembly of IPC frames: several frames in one read, a frame over several reads (split at
// every byte), garbage in front, and the faults the buffer skips to find the next frame.

#include "ipc/ControlBlock.h"
#include "ipc/IpcFrameBuffer.h"
#include "support/IpcNoise.h"

#include <QTest>

using Fault = IpcFrameBuffer::Fault;

namespace {
const QByteArray kBusy = QByteArray::fromHex("050101F207");
const QByteArray kSelection = QByteArray::fromHex("0E010100006402E4003202120060");
const QByteArray kRecall = QByteArray::fromHex("0601010503F0");
const QByteArray kQuit = QByteArray::fromHex("050101F009");

// Frame i of a stream of every command of the table, its arguments from random.
QByteArray tableFrame(int i, QRandomGenerator &random)
{
    namespace CB = ControlBlock;
    static const quint8 commands[] = {CB::kSelection,  CB::kSelectionRequest, CB::kSelectionReport,
                                      CB::kFullScreen, CB::kRegisterSet,      CB::kRegisterRecall,
                                      CB::kQuit,       CB::kRequestNow,       CB::kBusy,
                                      CB::kUnnamed,    CB::kSettings,         CB::kShowPreferences};
    const quint8 command = commands[i % std::size(commands)];
    return CB::build(command, IpcNoise::randomBytes(random, CB::lengthOf(command) - 5));
}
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
        // Everything the format fixes must hold: a length byte and a checksum that hold are
        // not enough. Each is one fault, and the frame behind it acts.
        const auto fault = [](Fault f) { return QList<int>{int(f)}; };
        const auto framed = [](const char *bodyHex) {
            return ControlBlock::build(QByteArray::fromHex(bodyHex));
        };
        QTest::newRow("protocol 2") << framed("0201F0") + kBusy << QList<QByteArray>{kBusy}
                                    << fault(Fault::UnknownCommand) << 0;
        QTest::newRow("target 0") << framed("0100F0") + kBusy << QList<QByteArray>{kBusy}
                                  << fault(Fault::UnknownCommand) << 0;
        QTest::newRow("command outside the table")
            << framed("010177") + kBusy << QList<QByteArray>{kBusy} << fault(Fault::UnknownCommand) << 0;
        QTest::newRow("quit of 6 bytes")
            << framed("0101F000") + kBusy << QList<QByteArray>{kBusy} << fault(Fault::WrongLength) << 0;
        QTest::newRow("selection of 5 bytes")
            << framed("010100") + kBusy << QList<QByteArray>{kBusy} << fault(Fault::WrongLength) << 0;
        // Its last byte, 0B, is a length in bounds and waits as a candidate.
        QTest::newRow("random bytes that quit by length and checksum")
            << QByteArray::fromHex("FF050000F00B") << QList<QByteArray>{} << badLength << 1;
        // A start no block can have waits for nothing: the frame behind it acts at once.
        QTest::newRow("one byte 0x14, then the quit")
            << QByteArray::fromHex("14") + kQuit << QList<QByteArray>{kQuit} << fault(Fault::UnknownCommand)
            << 0;
        // While skipping, a start that could be a report waits for its rest: the quit inside it
        // acts once the quiet time has passed (a_candidate_waits_for_its_rest_or_quiet).
        QTest::newRow("fault, a report's start, then the quit")
            << QByteArray::fromHex("FF14010102") + kQuit << QList<QByteArray>{} << badLength << 9;
        // At a frame boundary the same start is the next frame's, and what its rest may hold is
        // no frame of its own.
        QTest::newRow("a report's start holding a quit's bytes")
            << QByteArray::fromHex("14010102") + kQuit << QList<QByteArray>{} << none << 9;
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

    // The same stream cut into two reads at every position, then fed one byte per read: the same
    // frames and the same faults however it is cut.
    void split_at_every_byte_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::addColumn<int>("faults");
        QTest::newRow("frames back to back") << QByteArray() << 0;
        QTest::newRow("after a bad length") << QByteArray::fromHex("FF") << 1;
        // A report's start inside the garbage: whole or not yet, it never holds up the frames.
        QTest::newRow("after garbage holding a report's start") << QByteArray::fromHex("FF14010102") << 1;
        QTest::newRow("after a frame cut short") << kSelection.left(9) << 1;
    }
    void split_at_every_byte()
    {
        QFETCH(QByteArray, garbage);
        QFETCH(int, faults);
        const QByteArray stream =
            garbage + kBusy + kSelection + kQuit + kRecall + ControlBlock::settings(2, 0x00FF00);
        const QList<QByteArray> expected{kBusy, kSelection, kQuit, kRecall,
                                         ControlBlock::settings(2, 0x00FF00)};
        for (int cutAt = 0; cutAt <= stream.size(); ++cutAt) {
            IpcFrameBuffer buffer;
            auto first = buffer.append(stream.left(cutAt));
            const auto second = buffer.append(stream.mid(cutAt));
            QCOMPARE(first.faults.size() + second.faults.size(), faults);
            first.frames.append(second.frames);
            QCOMPARE(first.frames, expected);
            QVERIFY(buffer.pending().isEmpty());
        }
        IpcFrameBuffer bytewise;
        QList<QByteArray> got;
        qsizetype seen = 0;
        for (const char c : stream) {
            const auto r = bytewise.append(QByteArray(1, c));
            seen += r.faults.size();
            got.append(r.frames);
            QVERIFY(bytewise.pending().size() < ControlBlock::kMaxLength);
        }
        QCOMPARE(seen, faults);
        QCOMPARE(got, expected);
    }

    // Noise frames nothing, whatever the reads: one fault for the whole run, and what is held
    // stays below one frame.
    void noise_frames_nothing_data()
    {
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("64 MiB of random bytes") << 0 << 255 << qsizetype(64) * 1024 * 1024;
        // Every byte a length in bounds: each offset is a candidate.
        QTest::newRow("8 MiB of bytes 5 to 20") << 5 << 20 << qsizetype(8) * 1024 * 1024;
    }
    void noise_frames_nothing()
    {
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QFETCH(qsizetype, size);
        QRandomGenerator random(4620);
        QByteArray noise = IpcNoise::randomBytes(random, size);
        if (lowest != 0 || highest != 255)
            for (char &c : noise)
                c = static_cast<char>(lowest + static_cast<quint8>(c) % (highest - lowest + 1));
        IpcFrameBuffer buffer;
        qsizetype frames = 0;
        qsizetype faults = 0;
        qsizetype held = 0;
        IpcNoise::inReads(noise, random, [&](const QByteArray &read) {
            const auto r = buffer.append(read);
            frames += r.frames.size();
            faults += r.faults.size();
            held = qMax(held, buffer.pending().size());
        });
        QCOMPARE(frames, 0);
        QCOMPARE(faults, 1);
        QVERIFY(held < ControlBlock::kMaxLength);
    }

    // Every frame behind a run of random bytes comes out, whatever the reads: one fault per run.
    void every_frame_behind_noise_comes_out()
    {
        QRandomGenerator random(4621);
        constexpr int kFrames = 300000;
        QList<QByteArray> expected;
        const QByteArray stream = IpcNoise::framesBehindNoise(
            random, kFrames, [&random](int i) { return tableFrame(i, random); }, &expected);
        IpcFrameBuffer buffer;
        QList<QByteArray> got;
        qsizetype faults = 0;
        IpcNoise::inReads(stream, random, [&](const QByteArray &read) {
            const auto r = buffer.append(read);
            got += r.frames;
            faults += r.faults.size();
        });
        QCOMPARE(got, expected);
        QCOMPARE(faults, kFrames);
    }

    // While skipping, a start with a whole header of the table waits for its rest, or for the
    // quiet time: then the frame behind it acts. A start no block can have waits for nothing.
    void a_candidate_waits_for_its_rest_or_quiet_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QList<QByteArray>>("atOnce");
        QTest::addColumn<QList<QByteArray>>("afterQuiet");
        const QList<QByteArray> none;
        const QList<QByteArray> quit{kQuit};
        QTest::newRow("fault, a report's start, then the quit")
            << QByteArray::fromHex("FF14010102") + kQuit << none << quit;
        QTest::newRow("fault, a selection's start, then the quit")
            << QByteArray::fromHex("FF0E010100") + kQuit << none << quit;
        QTest::newRow("fault, a selection's first 8 bytes, then the quit")
            << QByteArray::fromHex("FF") + kSelection.left(8) + kQuit << none << quit;
        QTest::newRow("fault, a start of no whole header, then the quit")
            << QByteArray::fromHex("FF0E0101F0") + kQuit << quit << none;
        QTest::newRow("one byte 0x14, then the quit") << QByteArray::fromHex("14") + kQuit << quit << none;
        // At a frame boundary the start is the next frame's, and waits however long.
        QTest::newRow("a report's start holding a quit's bytes")
            << QByteArray::fromHex("14010102") + kQuit << none << none;
    }
    void a_candidate_waits_for_its_rest_or_quiet()
    {
        QFETCH(QByteArray, read);
        QFETCH(QList<QByteArray>, atOnce);
        QFETCH(QList<QByteArray>, afterQuiet);
        qint64 now = 1000;
        IpcFrameBuffer buffer([&now] { return now; });
        QCOMPARE(buffer.append(read).frames, atOnce);
        const bool waits = !afterQuiet.isEmpty();
        QCOMPARE(buffer.quietWaitLeftMs(), waits ? IpcFrameBuffer::kQuietMs : -1);
        now += IpcFrameBuffer::kQuietMs - 1;
        QVERIFY(buffer.endQuietWait().frames.isEmpty());
        now += 1;
        QCOMPARE(buffer.endQuietWait().frames, afterQuiet);
        QCOMPARE(buffer.quietWaitLeftMs(), -1);
        // A later frame acts as usual.
        if (waits)
            QCOMPARE(buffer.append(kBusy).frames, QList<QByteArray>{kBusy});
    }

    // After garbage, a frame split over two reads at every byte acts as itself, and the frame
    // that lies inside its first part (a full screen inside this selection) never acts. A byte of
    // its rest restarts the quiet time.
    void a_frame_split_after_garbage_acts_as_itself()
    {
        const QByteArray selection = QByteArray::fromHex("0E0101000005010103F6043801B3");
        QVERIFY(ControlBlock::examine(selection).whole);
        QVERIFY(ControlBlock::examine(selection.mid(5)).whole);
        const QByteArray stream = QByteArray::fromHex("FF") + selection + kQuit;
        for (int cutAt = 1; cutAt < stream.size(); ++cutAt) {
            qint64 now = 0;
            IpcFrameBuffer buffer([&now] { return now; });
            QList<QByteArray> got = buffer.append(stream.left(cutAt)).frames;
            now += IpcFrameBuffer::kQuietMs - 1;
            got += buffer.endQuietWait().frames;
            got += buffer.append(stream.mid(cutAt)).frames;
            now += IpcFrameBuffer::kQuietMs;
            got += buffer.endQuietWait().frames;
            QCOMPARE(got, (QList<QByteArray>{selection, kQuit}));
        }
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
