// What FramewickIPC does with the bytes Framewick sends: each command's queue entry, status and
// log line, the relay's length rule, reads holding several frames or part of one, and Init's
// reading of the two preferences. The link is started for a real unit with a fake companion
// that never connects, so the receiver is fed directly, as the refresh step's poll feeds it.

#include "CompanionFixture.h"
#include "support/IpcNoise.h"
#include "support/TestUnitContext.h"

#include "device/Glintar.h"
#include "ipc/ControlBlock.h"

using namespace CompanionTest;
namespace CB = ControlBlock;

// Feeds byte strings straight into the link's receiver and checks the outcome in the unit's two
// queues, the link's status, the log and the recorded host calls. Before each test init() makes a
// fresh rig and shows the link for a new unit, which puts the status at 2, so a 2 afterwards means
// the bytes left it alone. The tests go from table rows of frames, through a frame cut across
// reads and long seeded noise, to a link with no unit. The preference test needs a second rig of
// its own, because the values must be set before the link is made.
class TestFramewickReceiver : public QObject {
    Q_OBJECT

    std::unique_ptr<Rig> mRig;
    // The test keeps its own share of the unit, so the queues can still be read after the link has
    // been shown with no unit.
    std::shared_ptr<Glintar> mUnit;

private slots:
    // Qt Test runs this before each test function and again before each data row, so no queue
    // entry, status or half-received frame carries over from one row to the next.
    void init()
    {
        mRig = std::make_unique<Rig>(QStringLiteral("never-connect"));
        mRig->env.quitGraceMs = 20; // the child never hears a quit frame
        mRig->make();
        mUnit = Glintar::create(GlintarTest::plainContext(), nullptr);
        mRig->link->Show(mUnit);
        QCOMPARE(mRig->link->status(), 2);
        // Drops what was logged while the link started; the tests count error lines and must see
        // just those their own bytes cause.
        mRig->log.clear();
    }
    void cleanup()
    {
        // The rig goes first, so the link is taken down while the test still holds the unit it was
        // shown for.
        mRig.reset();
        mUnit.reset();
    }

    // Each row gives one read and the complete state expected after it. An empty queue column is a
    // check too: it says the frame put nothing there.
    void commands_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QList<QByteArray>>("userQueue");
        QTest::addColumn<QList<QByteArray>>("sendQueue");
        // Show leaves the status at 2. In these rows a relayed command or a request brings it to
        // 0, busy brings it to 4, and a refused frame leaves 2.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logLine"); // the one line at level 3, or the host call
        // A relayed frame is queued unchanged, its own length byte and checksum included, behind
        // one extra 0x40 byte. That byte is not part of the frame's checksum.
        const auto relay = [](const char *hex) {
            return QList<QByteArray>{QByteArray(1, '\x40') + QByteArray::fromHex(hex)};
        };
        const QString unknown = QStringLiteral("_ERR: Unknown IPC Message from Oculet Application");
        // The bytes of a frame, checksum included, add up to a multiple of 256; here the sum is
        // 0x200. The length byte 0x0E counts all 14 bytes, itself and the checksum too.
        QTest::newRow("selection") << QByteArray::fromHex("0E010100006402E4003202120060")
                                   << relay("0E010100006402E4003202120060") << QList<QByteArray>{} << 0
                                   << QString();
        QTest::newRow("selection request") << QByteArray::fromHex("05010101F8") << relay("05010101F8")
                                           << QList<QByteArray>{} << 0 << QString();
        QTest::newRow("full screen") << QByteArray::fromHex("05010103F6") << relay("05010103F6")
                                     << QList<QByteArray>{} << 0 << QString();
        QTest::newRow("register set 3") << QByteArray::fromHex("0601010403F1") << relay("0601010403F1")
                                        << QList<QByteArray>{} << 0 << QString();
        QTest::newRow("register recall 3") << QByteArray::fromHex("0601010503F0") << relay("0601010503F0")
                                           << QList<QByteArray>{} << 0 << QString();
        // The queued bytes are the same selection request as in the row above, but they go to the
        // message queue, not the user-change queue. The frame that came in, F1, is not passed on
        // itself.
        QTest::newRow("request now") << QByteArray::fromHex("050101F108") << QList<QByteArray>{}
                                     << QList<QByteArray>{QByteArray::fromHex("4005010101F8")} << 0
                                     << QString();
        QTest::newRow("busy") << QByteArray::fromHex("050101F207") << QList<QByteArray>{}
                              << QList<QByteArray>{} << 4 << QString();
        QTest::newRow("show preferences")
            << QByteArray::fromHex("050101F504") << QList<QByteArray>{} << QList<QByteArray>{} << 2
            << QStringLiteral("ShowSelectionPreferences");
        // The frame is well formed, as 05+01+01+F0+09 is 0x100, so it passes the length and
        // checksum tests and is turned down by its command alone.
        QTest::newRow("quit is not ours") << QByteArray::fromHex("050101F009") << QList<QByteArray>{}
                                          << QList<QByteArray>{} << 2 << unknown;
        QTest::newRow("unnamed F3") << CB::build(CB::kUnnamed) << QList<QByteArray>{} << QList<QByteArray>{}
                                    << 2 << unknown;
        QTest::newRow("outside the table")
            << CB::build(0x42) << QList<QByteArray>{} << QList<QByteArray>{} << 2 << unknown;
        // The busy frame with 08 in place of 07 adds up to 0x101. The status must stay at 2, which
        // shows the checksum is tested before the command acts.
        QTest::newRow("checksum off by one")
            << QByteArray::fromHex("050101F208") << QList<QByteArray>{} << QList<QByteArray>{} << 2
            << QStringLiteral("_ERR: Bad Checksum in IPC from Glintar Oculet App");
        // Three bytes would end before the command byte at offset 3. The two 01 bytes behind the
        // bad length add no error lines of their own.
        QTest::newRow("length byte 3")
            << QByteArray::fromHex("030101") << QList<QByteArray>{} << QList<QByteArray>{} << 2
            << QStringLiteral("_ERR: Bad Length in IPC from Glintar Oculet App: 3");
        // A well-formed frame whose length is not its command's is not sent to the unit.
        QTest::newRow("full screen of 6 bytes")
            << CB::build(CB::kFullScreen, QByteArray(1, 3)) << QList<QByteArray>{} << QList<QByteArray>{} << 2
            << QStringLiteral("_ERR: Wrong length for IPC Message from "
                              "Oculet Application: command 3, length 6");
        // build() gives a frame with no payload 5 bytes, while a selection needs 14: nine payload
        // bytes for four 16-bit edges and the aspect. The checksum is right, so the command's own
        // length is what refuses it.
        QTest::newRow("selection of 5 bytes")
            << CB::build(CB::kSelection) << QList<QByteArray>{} << QList<QByteArray>{} << 2
            << QStringLiteral("_ERR: Wrong length for IPC Message from "
                              "Oculet Application: command 0, length 5");
        // The final status shows the order: busy sets 4 and the selection then sets 0. Handled the
        // other way round, the read would end at 4.
        QTest::newRow("busy then selection in one read")
            << QByteArray::fromHex("050101F207") + QByteArray::fromHex("0E010100006402E4003202120060")
            << relay("0E010100006402E4003202120060") << QList<QByteArray>{} << 0 << QString();
        // The frames behind a bad byte are found and act; the fault is one line.
        QTest::newRow("bad length, then busy and selection in one read")
            << QByteArray::fromHex("03") + QByteArray::fromHex("050101F207") +
                   QByteArray::fromHex("0E010100006402E4003202120060")
            << relay("0E010100006402E4003202120060") << QList<QByteArray>{} << 0
            << QStringLiteral("_ERR: Bad Length in IPC from Glintar Oculet App: 3");
    }
    // Errors and preference calls are gathered into one list and compared whole, so a second
    // error, or a host call beside an error, fails the row as surely as a missing one.
    void commands()
    {
        QFETCH(QByteArray, read);
        QFETCH(QList<QByteArray>, userQueue);
        QFETCH(QList<QByteArray>, sendQueue);
        QFETCH(int, status);
        QFETCH(QString, logLine);
        mRig->link->ReceiveOculetMsg(read);
        QCOMPARE(mUnit->link().userSetControlQueue(), userQueue);
        QCOMPARE(mUnit->link().messageQueue(), sendQueue);
        QCOMPARE(mRig->link->status(), status);
        QStringList seen = mRig->log.filter(QStringLiteral("_ERR"));
        seen << mRig->host.calls.filter(QStringLiteral("ShowSelectionPreferences"));
        QCOMPARE(seen, logLine.isEmpty() ? QStringList{} : QStringList{logLine});
        // The level-0 line shows the whole read.
        QVERIFY(mRig->log.contains(QStringLiteral("DBUG: IPC Msg Rec'd: ") +
                                   QString::fromLatin1(read.toHex().toUpper())));
    }

    // Cuts the 14-byte selection after bytes 1 and 7, then puts four of busy's five bytes behind
    // its end. The receiver has to keep a partial frame between reads, and must also keep the rest
    // of a read after a complete frame has been taken from it.
    void frame_over_three_reads()
    {
        const QByteArray frame = QByteArray::fromHex("0E010100006402E4003202120060");
        mRig->link->ReceiveOculetMsg(frame.left(1));
        mRig->link->ReceiveOculetMsg(frame.mid(1, 6));
        QVERIFY(mUnit->link().userSetControlQueue().isEmpty());
        QCOMPARE(mRig->link->status(), 2);
        mRig->link->ReceiveOculetMsg(frame.mid(7) + QByteArray::fromHex("050101F2"));
        QCOMPARE(mUnit->link().userSetControlQueue(), QList<QByteArray>{QByteArray(1, '\x40') + frame});
        // The selection has acted, but busy still lacks its checksum byte; a status of 4 here
        // would mean it acted too early.
        QCOMPARE(mRig->link->status(), 0);
        mRig->link->ReceiveOculetMsg(QByteArray::fromHex("07"));
        QCOMPARE(mRig->link->status(), 4);
    }

    // Seeded random bytes in reads of 1..4096 bytes act on nothing and are one fault; frames of
    // every relayed command, each behind a run of them, all go to the unit in order, one error
    // line per run. The frame reader is the one tst_ipc_frame_buffer takes through 64 MiB; here
    // the program's dispatch stands behind it.
    void noise_acts_on_nothing()
    {
        // Random bytes can form a valid frame by chance, though very rarely. A fixed seed gives
        // the same bytes on each run, so the result does not vary.
        QRandomGenerator random(4625);
        IpcNoise::inReads(IpcNoise::randomBytes(random, 8 * 1024 * 1024), random,
                          [this](const QByteArray &read) { mRig->link->ReceiveOculetMsg(read); });
        QVERIFY(mUnit->link().userSetControlQueue().isEmpty());
        QVERIFY(mUnit->link().messageQueue().isEmpty());
        QCOMPARE(mRig->link->status(), 2);
        QVERIFY(mRig->host.calls.filter(QStringLiteral("ShowSelectionPreferences")).isEmpty());
        // The whole 8 MiB counts as one fault because no good frame interrupts it. An error line
        // per bad byte would flood the log.
        QCOMPARE(mRig->log.filter(QStringLiteral("_ERR")).size(), 1);
    }
    // With i % 5 picking the command, 20000 frames give 4000 of each relayed kind.
    void frames_behind_noise_all_act()
    {
        QRandomGenerator random(4626);
        constexpr int kFrames = 20000;
        const quint8 relayed[] = {CB::kSelection, CB::kSelectionRequest, CB::kFullScreen, CB::kRegisterSet,
                                  CB::kRegisterRecall};
        QList<QByteArray> expected;
        const QByteArray stream = IpcNoise::framesBehindNoise(random, kFrames, [&](int i) {
            const quint8 command = relayed[i % std::size(relayed)];
            // Five bytes of each length are the length byte, two fixed bytes, the command and the
            // checksum. The rest is random payload: nine bytes for a selection, one for a register
            // command and none for the two requests.
            const QByteArray frame =
                CB::build(command, IpcNoise::randomBytes(random, CB::lengthOf(command) - 5));
            // The expected list is filled while the stream is being built, so it is complete, and
            // in stream order, before the first read is delivered.
            expected << QByteArray(1, '\x40') + frame;
            return frame;
        });
        QList<QByteArray> got;
        IpcNoise::inReads(stream, random, [&](const QByteArray &read) {
            mRig->link->ReceiveOculetMsg(read);
            got << mUnit->link().userSetControlQueue();
            // Emptying the queue after each read keeps an entry from being appended to got again
            // on the next one. One read can complete several frames or none.
            mUnit->link().ClearUserSetCntlQueue();
        });
        QCOMPARE(got, expected);
        // One line per frame shows that a good frame ends a fault, so the next run of noise is
        // reported anew.
        QCOMPARE(mRig->log.filter(QStringLiteral("_ERR")).size(), kFrames);
    }

    void no_linked_unit_still_sets_status()
    {
        mRig->link->Hide();
        // The link has to be back at 3, the status it has before any Show, before it is shown
        // again.
        QVERIFY(mRig->waitForStatus(3));
        mRig->log.clear();
        mRig->link->Show(nullptr);
        QCOMPARE(mRig->link->status(), 2);
        mRig->link->ReceiveOculetMsg(QByteArray::fromHex("0E010100006402E4003202120060"));
        // The status follows the command even when there is no unit to queue it for, and that is
        // not logged as an error.
        QCOMPARE(mRig->link->status(), 0);
        mRig->link->ReceiveOculetMsg(QByteArray::fromHex("050101F108"));
        QCOMPARE(mRig->link->status(), 0);
        QVERIFY(mUnit->link().userSetControlQueue().isEmpty());
        QVERIFY(mUnit->link().messageQueue().isEmpty());
        QVERIFY(mRig->log.filter(QStringLiteral("_ERR")).isEmpty());
    }

    // The text "null" stands for a key that is not stored, which differs from a stored value that
    // is no number: an absent colour gives 0x3F3F3F, while "green" gives 0.
    void init_reads_preferences_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("activeScreen");
        QTest::addColumn<quint32>("frameColor");
        QTest::newRow("both absent: screen 0, dark grey") << "null"
                                                          << "null" << 0 << 0x3F3F3Fu;
        QTest::newRow("screen 1 of 2") << "1"
                                       << "65280" << 1 << 0x00FF00u;
        // Screens count from 0, so with two of them 0 and 1 are valid; 2 and -1 both fall back to
        // 0.
        QTest::newRow("screen 2 of 2 is out of range") << "2"
                                                       << "&hFF0000" << 0 << 0xFF0000u;
        QTest::newRow("negative screen") << "-1"
                                         << "&h3f3f3f" << 0 << 0x3F3F3Fu;
        // &h marks a hexadecimal number, and a fraction is cut off, not rounded: 255.9 gives 255,
        // which is 0xFF.
        QTest::newRow("hexadecimal screen, fraction") << "&h1"
                                                      << "255.9" << 1 << 0xFFu;
        QTest::newRow("no numbers") << "abc"
                                    << "green" << 0 << 0u;
        // Only the low 24 bits are kept, so 0xFF00FF00 becomes 0x00FF00.
        QTest::newRow("top byte of the colour dropped") << "1.7"
                                                        << "&hFF00FF00" << 1 << 0x00FF00u;
    }
    void init_reads_preferences()
    {
        QFETCH(QString, screen);
        QFETCH(QString, colour);
        QFETCH(int, activeScreen);
        QFETCH(quint32, frameColor);
        Rig plain;
        if (screen != QLatin1String("null"))
            plain.prefs.values.insert(QStringLiteral("active-screen"), screen);
        if (colour != QLatin1String("null"))
            plain.prefs.values.insert(QStringLiteral("frameColor"), colour);
        // Both preferences must be stored by now, since the link has its values as soon as it is
        // made. It has not been shown, hence status 3.
        FramewickIPC &link = plain.make();
        QCOMPARE(link.status(), 3);
        QCOMPARE(link.activeScreen(), activeScreen);
        QCOMPARE(link.frameColor(), frameColor);
    }
};

// Runs the tests under a QCoreApplication, with no GUI platform. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFramewickReceiver)
#include "tst_framewick_receiver.moc"
