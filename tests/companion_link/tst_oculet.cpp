// A unit's Oculet on a recording relay: which blocks reach Framewick (serial numbers in any
// case, before the block is read), the report fields, the redraw only on a changed block, the
// short-block rules, and SendSelection's bytes on the unit's user-change queue.

#include "companion_link/Oculet.h"
#include "device/Glintar.h"
#include "ipc/ControlBlock.h"
#include "support/LogCapture.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"

#include <QTest>
#include <memory>

namespace CB = ControlBlock;

namespace {
// Passes unit blocks to an Oculet and watches three outlets: a relay that records what is sent on,
// indicators that record redraws, and the captured log. A block is first offered to the relay,
// which takes it if the linked unit has the same serial number, and is then read by the Oculet
// itself, so a block can be relayed and still be ignored or logged as an error. In the other
// direction SendSelection writes to the unit's user-change queue. init() builds the log capture,
// unit, relay state and Oculet in that order, and cleanup() takes them down in reverse.
class RecordingRelay final : public OculetRelay {
public:
    std::shared_ptr<Glintar> linked;
    QList<QByteArray> sent;
    // Holds one flag per entry of sent, at the same index. The Oculet passes false with a unit's
    // block, which is sent as it came.
    QList<bool> framed;
    std::shared_ptr<Glintar> linkedUnit() const override { return linked; }
    void SendOculetIPCMsg(const QByteArray &data, bool frame) override
    {
        sent << data;
        framed << frame;
    }
};

// It is both a QObject and the view interface, so a test passes the same object twice to
// setIndicator: one pointer can be guarded against deletion, the other is called for redraws.
class CountingIndicator final : public QObject, public SelectionIndicatorView {
public:
    int redraws = 0;
    void SpecialUpdateDisplay() override { ++redraws; }
};

// Reads the link's last report on each redraw, as the real indicator does.
class ReportReadingIndicator final : public QObject, public SelectionIndicatorView {
public:
    // Holds a reference, so the Oculet must outlive this indicator. In the test below the
    // indicator is a local and goes before cleanup() resets the Oculet.
    explicit ReportReadingIndicator(const Oculet &oculet) : mOculet(oculet) {}
    QList<quint8> seen;
    void SpecialUpdateDisplay() override { seen << mOculet.lastReport().register1; }

private:
    const Oculet &mOculet;
};

// A unit's selection report: edges 100 740 50 530, aspect 0, video 1920 x 1080, registers 1
// and 3 lit.
const QByteArray kReport = QByteArray::fromHex("14010102006402E4003202120007800438000590");

// Offsets count from the block's length byte and may run from 1 to 18. The body starts one byte
// later, hence offset - 1; build() puts a new length byte and checksum around it. For example,
// reportWith(18, 0x80) changes body[17], the register1 byte.
QByteArray reportWith(int offset, quint8 value)
{
    QByteArray body = kReport.mid(1, 18);
    body[offset - 1] = static_cast<char>(value);
    return CB::build(body);
}
} // namespace

class TestOculet : public QObject {
    Q_OBJECT

    QStringList mLog;
    std::unique_ptr<GlintarTest::LogCapture> mCapture;
    std::shared_ptr<Glintar> mUnit;
    RecordingRelay mRelay;
    std::unique_ptr<Oculet> mOculet;

private slots:
    void init()
    {
        mLog.clear();
        mCapture = std::make_unique<GlintarTest::LogCapture>(mLog);
        mUnit = Glintar::create(GlintarTest::plainContext(), nullptr);
        // The serial is in lower case so that the relay rows can link a unit with the same serial
        // in upper case.
        GlintarTest::setUp(
            *mUnit, [&](GlintarIdentity &identity) { identity.serialNumber = QStringLiteral("gl-00017a"); });
        // Clears the recorded blocks and lets go of the unit a previous row linked. With nothing
        // linked, a test still gets its reports read, but none relayed.
        mRelay = {};
        mOculet = std::make_unique<Oculet>(mUnit, mRelay);
    }
    void cleanup()
    {
        mOculet.reset();
        mUnit.reset();
        // The capture goes last, so that it is still there while the Oculet and the unit are being
        // destroyed.
        mCapture.reset();
    }

    void report_sets_fields_and_redraws_on_change_only()
    {
        CountingIndicator indicator;
        mOculet->setIndicator(&indicator, &indicator);
        QCOMPARE(mOculet->indicator(), &indicator);

        mOculet->ReceiveControlBlock(kReport);
        // This is a copy, so it keeps the first report's values; the later checks have to ask the
        // Oculet again.
        const SelectionReport r = mOculet->lastReport();
        QCOMPARE(r.cropLeft, 100);
        QCOMPARE(r.cropRight, 740);
        QCOMPARE(r.cropTop, 50);
        QCOMPARE(r.cropBottom, 530);
        QCOMPARE(r.aspect, 0);
        QCOMPARE(r.screenWidth, 1920);
        QCOMPARE(r.screenHeight, 1080);
        QCOMPARE(r.register1, 0x05);
        QCOMPARE(indicator.redraws, 1); // the first report always redraws
        QCOMPARE(mOculet->lastReportBlock(), kReport);

        mOculet->ReceiveControlBlock(kReport);
        // The same 20 bytes came again, so the count stays at 1.
        QCOMPARE(indicator.redraws, 1);

        // A change behind offset 16 (the lit registers) redraws though no field changes.
        const QByteArray registers = reportWith(18, 0x80);
        mOculet->ReceiveControlBlock(registers);
        QCOMPARE(indicator.redraws, 2);
        QCOMPARE(mOculet->lastReportBlock(), registers);
        QCOMPARE(mOculet->lastReport().cropLeft, 100);
        QCOMPARE(mOculet->lastReport().register1, 0x80);

        // The redraw reads the report it was made for; the one before it again redraws.
        ReportReadingIndicator reader(*mOculet);
        mOculet->setIndicator(&reader, &reader);
        mOculet->ReceiveControlBlock(kReport);
        // The last report before this one had 0x80 in register1. Seeing 0x05 proves the new report
        // is stored before the redraw is asked for.
        QCOMPARE(reader.seen, QList<quint8>{0x05});
    }

    // The 16-bit fields are signed with the high byte first, while the one-byte aspect is
    // unsigned. FE D4 is 65236, less 65536 gives -300; FF FF gives -1; C8 stays 200 and does not
    // become -56.
    void signed_and_unsigned_fields()
    {
        QByteArray body = kReport.mid(1, 18);
        body[12 - 1] = char(0xC8);
        body[13 - 1] = char(0xFF);
        body[14 - 1] = char(0xFF);
        body[4 - 1] = char(0xFE);
        body[5 - 1] = char(0xD4);
        mOculet->ReceiveControlBlock(CB::build(body));
        const SelectionReport r = mOculet->lastReport();
        QCOMPARE(r.aspect, 200);
        QCOMPARE(r.screenWidth, -1);
        QCOMPARE(r.cropLeft, -300);
    }

    void indicator_held_by_guarded_pointer()
    {
        auto indicator = std::make_unique<CountingIndicator>();
        mOculet->setIndicator(indicator.get(), indicator.get());
        // Deleting the indicator without telling the Oculet must turn its pointer to null; a plain
        // pointer would be left dangling and the next report would call through it.
        indicator.reset();
        QCOMPARE(mOculet->indicator(), nullptr);
        mOculet->ReceiveControlBlock(kReport); // no redraw of a deleted widget
        // The report is still stored, so keeping it does not depend on there being an indicator.
        QCOMPARE(mOculet->lastReportBlock(), kReport);
    }

    void relay_rules_data()
    {
        QTest::addColumn<QString>("linkedSerial"); // empty: no unit linked
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("relayed");
        QTest::addColumn<QString>("logLine");
        const QString unknown = QStringLiteral("_ERR: Unknown IPC Message from Glintar Control");
        QTest::newRow("report, same serial other case") << "GL-00017A" << kReport << true << QString();
        QTest::newRow("report, other serial") << "GL-00018" << kReport << false << QString();
        QTest::newRow("report, nothing linked") << QString() << kReport << false << QString();
        // Relaying does not depend on the Oculet knowing the command: the recall goes out first,
        // and the error comes from the Oculet's own reading afterwards.
        QTest::newRow("register recall relayed then logged")
            << "gl-00017a" << QByteArray::fromHex("0601010503F0") << true << unknown;
        QTest::newRow("quit relayed, nothing else")
            << "gl-00017a" << QByteArray::fromHex("050101F009") << true << QString();
        QTest::newRow("quit not linked, silent")
            << QString() << QByteArray::fromHex("050101F009") << false << QString();
        // The command byte at offset 3 says selection report, but the block ends there. It is
        // dropped without an error line, unlike the 17-byte report below.
        QTest::newRow("a 4-byte block relayed, then ignored")
            << "gl-00017a" << QByteArray::fromHex("04010102") << true << QString();
        // Fifteen body bytes plus length byte and checksum make 17, which is also what the new
        // length byte says. A report needs 20.
        QTest::newRow("a short report relayed, then malformed")
            << "gl-00017a" << CB::build(kReport.mid(1, 15)) << true
            << QStringLiteral("_ERR: Malformed selection report, length: 17");
    }
    void relay_rules()
    {
        QFETCH(QString, linkedSerial);
        QFETCH(QByteArray, block);
        QFETCH(bool, relayed);
        QFETCH(QString, logLine);
        if (!linkedSerial.isEmpty()) {
            // The linked unit is a separate object from mUnit even when the serials agree, so the
            // rows prove that the match goes by serial number and not by pointer.
            mRelay.linked = Glintar::create(GlintarTest::plainContext(), nullptr);
            GlintarTest::setUp(*mRelay.linked,
                               [&](GlintarIdentity &identity) { identity.serialNumber = linkedSerial; });
        }
        // Setting up the second unit may log too; the row must see just the lines its block
        // causes.
        mLog.clear();
        mOculet->ReceiveControlBlock(block);
        QCOMPARE(mRelay.sent, relayed ? QList<QByteArray>{block} : QList<QByteArray>{});
        if (relayed)
            QCOMPARE(mRelay.framed, QList<bool>{false});
        const QStringList errors = mLog.filter(QStringLiteral("_ERR"));
        QCOMPARE(errors, logLine.isEmpty() ? QStringList{} : QStringList{logLine});
        // A block that is not a full selection report must leave the stored report untouched,
        // still at its initial empty block and zero width.
        if (CB::byteAt(block, 3) != CB::kSelectionReport || block.size() < 20) {
            QVERIFY(mOculet->lastReportBlock().isEmpty());
            QCOMPARE(mOculet->lastReport().screenWidth, 0);
        }
    }

    // A short report (the unit's length byte says 20, fewer bytes came) reads zeros for the rest.
    void report_padded_to_its_length()
    {
        // Keeps offsets 0 to 17, cutting off register1 and the checksum, while the length byte
        // still says 20. That is what sets it apart from the malformed row above, whose length
        // byte says 17.
        QByteArray body = kReport.left(18);
        mOculet->ReceiveControlBlock(body);
        // The block is kept as received, at 18 bytes; the zeros are not added to it.
        QCOMPARE(mOculet->lastReportBlock(), body);
        const SelectionReport r = mOculet->lastReport();
        QCOMPARE(r.screenHeight, 1080);
        QCOMPARE(r.register0, 0);
        QCOMPARE(r.register1, 0);
    }

    void send_selection_queues_bytes_data()
    {
        QTest::addColumn<QList<qint64>>("args");
        QTest::addColumn<QByteArray>("entry");
        // 480 is 01E0, 1440 is 05A0, 270 is 010E and 810 is 032A, high byte first, followed by
        // aspect 02. From 0E on the bytes add up to 0x200; the leading 40 is outside the checksum.
        QTest::newRow("480 1440 270 810 aspect 2")
            << QList<qint64>{480, 1440, 270, 810, 2} << QByteArray::fromHex("400E01010001E005A0010E032A022C");
        // Values too wide for their field lose their upper bits and are not clamped: 70000 is
        // 0x11170 and is sent as 1170, 258 is 0x102 and is sent as 02, and -1 is sent as FFFF.
        QTest::newRow("-1, 70000, aspect 258")
            << QList<qint64>{-1, 70000, 0, 0, 258}
            << QByteArray(1, '\x40') + CB::build(CB::kSelection, QByteArray::fromHex("FFFF11700000000002"));
    }
    void send_selection_queues_bytes()
    {
        QFETCH(QList<qint64>, args);
        QFETCH(QByteArray, entry);
        mOculet->SendSelection(args[0], args[1], args[2], args[3], args[4]);
        // Sending the same selection again must queue a second entry: repeats are not merged, and
        // each one logs its own line.
        mOculet->SendSelection(args[0], args[1], args[2], args[3], args[4]);
        QCOMPARE(mUnit->link().userSetControlQueue(), (QList<QByteArray>{entry, entry}));
        QCOMPARE(mLog.filter(QStringLiteral("DBUG: Put in queue.")).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestOculet)
#include "tst_oculet.moc"
