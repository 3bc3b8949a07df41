// Every fault the unit or its link can produce, driven through the whole step of a real unit
// (state machine, link, parser) against the emulator: each one ends with a log line and the unit
// either dropped or still running. Then every message type in every state, and random frames,
// cut short or filled with garbage: none may end the program.

#include "device/GLFrame.h"
#include "device/Glintar.h"
#include "device/link/RecordingHosts.h"
#include "support/EmulatedHidBackend.h"
#include "support/UnitSetup.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace GlintarTest;
using LinkTest::LinkFixture;

namespace {
enum class LinkFault { None, ErrorText, WriteFails, Unplug };

using LinkTest::Plugged;

Plugged started(LinkFixture &f)
{
    // Variant 4: period 2, two steps skipped per write.
    return f.started(QStringLiteral("Glintar"), 0x810);
}

// A unit with two menus and six controls, as after a download, for the parser's branches.
std::shared_ptr<Glintar> describedUnit(LinkFixture &f)
{
    auto unit = f.addUnit(nullptr);
    for (int n = 0; n <= 5; ++n) {
        unit->SetGLControl(n, std::make_shared<GLControl>());
        unit->GLControls()[n]->controlNumber = static_cast<quint8>(n);
        unit->GLControls()[n]->controlValueListCount = 2;
    }
    for (int m = 0; m < 2; ++m) {
        auto menu = std::make_shared<GLMenu>(unit);
        menu->controlNumbers = {0, 1, 201, 2, 255};
        unit->AppendGLMenu(menu);
    }
    GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) { download.menuCount = 2; });
    return unit;
}

QByteArray framed(const QByteArray &body)
{
    QByteArray frame = body;
    frame.prepend(static_cast<char>(body.size() + 2));
    frame.append(static_cast<char>(GLFrame::checksumOf(frame)));
    return frame;
}
} // namespace

class TestGlintarFaults : public QObject {
    Q_OBJECT

private slots:
    void everyFaultEndsLoggedAndHarmless_data()
    {
        QTest::addColumn<int>("fault"); // a reply fault, or -1
        QTest::addColumn<int>("key");   // the request it hits
        QTest::addColumn<int>("linkFault");
        QTest::addColumn<QString>("line"); // a pattern over the tagged log lines
        QTest::addColumn<bool>("dropped");

        const int none = -1;
        const int header = 0x05;
        QTest::newRow("no answer") << int(Fault::NoAnswer) << header << int(LinkFault::None)
                                   << "^_ERR: Timed out while waiting on CCS: 6$" << false;
        QTest::newRow("not acknowledged") << int(Fault::NotAcknowledged) << header << int(LinkFault::None)
                                          << "^_ERR: Timed out while waiting on CCS: 6$" << false;
        QTest::newRow("unsupported") << int(Fault::Unsupported) << header << int(LinkFault::None)
                                     << "^_ERR: Unsupported Message: 4$" << false;
        QTest::newRow("bad checksum") << int(Fault::BadChecksum) << header << int(LinkFault::None)
                                      << "^_ERR: Bad Packet Received, Bad Checksum " << false;
        QTest::newRow("length 0") << int(Fault::LengthZero) << header << int(LinkFault::None)
                                  << "^_ERR: Received bogus message-length of : 0$" << false;
        QTest::newRow("length 65") << int(Fault::Length65) << header << int(LinkFault::None)
                                   << "^_ERR: Received bogus message-length of : 65$" << false;
        QTest::newRow("short report") << int(Fault::ShortReport) << header << int(LinkFault::None)
                                      << "^_ERR: Received bogus message-length of : " << false;
        QTest::newRow("error text") << none << none << int(LinkFault::ErrorText)
                                    << "^_ERR: (HIDManager\\(\\): USB Read Error|PopMsgQueue\\(\\): USB "
                                       "Error Before Write): Protocol error$"
                                    << true;
        QTest::newRow("write fails") << none << none << int(LinkFault::WriteFails)
                                     << "^_ERR: PopMsgQueue\\(\\): USB Write Error!$" << true;
        QTest::newRow("unplug") << none << none << int(LinkFault::Unplug)
                                << "^_ERR: (HIDManager\\(\\): USB Read Error|PopMsgQueue\\(\\): USB "
                                   "Error Before Write): No such device$"
                                << true;
    }
    void everyFaultEndsLoggedAndHarmless()
    {
        QFETCH(int, fault);
        QFETCH(int, key);
        QFETCH(int, linkFault);
        QFETCH(QString, line);
        QFETCH(bool, dropped);
        LinkFixture f;
        Plugged p = started(f);
        if (fault >= 0)
            p.emulator->injectFault(static_cast<Fault>(fault), key, always);

        std::weak_ptr<Glintar> weak = p.unit;
        Glintar *raw = p.unit.get();
        p.unit.reset(); // the registry holds the only owning reference, as in the program
        for (int step = 0; step < 600 && !weak.expired(); ++step) {
            if (step == 20) {
                switch (static_cast<LinkFault>(linkFault)) {
                case LinkFault::ErrorText:
                    p.emulator->setErrorText(QStringLiteral("Protocol error"));
                    break;
                case LinkFault::WriteFails:
                    p.emulator->failWrites(0);
                    break;
                case LinkFault::Unplug:
                    p.backend->unplug(p.emulator);
                    break;
                case LinkFault::None:
                    break;
                }
            }
            raw->stateMachine().GLCommControl();
        }

        const QRegularExpression pattern(line);
        bool found = false;
        for (const QString &l : std::as_const(f.log))
            found = found || pattern.match(l).hasMatch();
        QVERIFY2(found,
                 qPrintable(line + QStringLiteral("\nnot in:\n") + f.log.mid(0, 40).join(QLatin1Char('\n'))));

        QCOMPARE(weak.expired(), dropped);
        if (!dropped) {
            QVERIFY(raw->stateMachine().connection().commEnabled);
            QVERIFY(raw->stateMachine().commControlState() != CommState::Closed);
            QVERIFY(raw->stateMachine().connection().glintarStatus == 0);
        }
    }

    // Minimal frames of every type in every state: the parser meets each type with nothing but
    // its type byte, so every field it reads lies past the report.
    void bareFramesOfEveryTypeInEveryState()
    {
        LinkFixture f;
        auto unit = describedUnit(f);
        for (int state = 0; state <= 52; ++state) {
            for (int type = 0; type <= 0xFF; ++type) {
                GlintarTest::setUp(*unit, CommState(state));
                GlintarTest::setUp(*unit, [&](GlintarStateMachine::Connection &connection) {
                    connection.glintarStatus = 0;
                });
                GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) {
                    download.controlDefReqNum = 1;
                    download.menuReqNumber = 1;
                    download.controlValListItemReqNum = 0;
                    download.menuSelected = 0;
                });
                unit->link().ReceiveData(framed(QByteArray(1, static_cast<char>(type))));
                // And with a module sub-code or a control-block length that claims too much.
                GlintarTest::setUp(*unit, CommState(state));
                GlintarTest::setUp(*unit, [&](GlintarStateMachine::Connection &connection) {
                    connection.glintarStatus = 0;
                });
                unit->link().ReceiveData(
                    framed(QByteArray::fromHex("00FF").prepend(static_cast<char>(type))));
            }
        }
        QVERIFY(f.host.listed(*unit));
    }

    // Random frames with a good checksum, in random states, whole-report sized or cut short.
    void randomFramesNeverEndTheProgram()
    {
        LinkFixture f;
        VorloCore::logLevel = 4; // thousands of error lines are the point here, not the output
        auto unit = describedUnit(f);
        QRandomGenerator random(20261215);
        static constexpr int kStates[] = {1,  3,  5,  7,  9,  11, 13, 16, 18, 20,
                                          21, 22, 24, 27, 29, 45, 46, 48, 50, 52};
        for (int i = 0; i < 20000; ++i) {
            const int length = 2 + static_cast<int>(random.bounded(62));
            QByteArray body(length - 2, '\0');
            for (auto &b : body)
                b = static_cast<char>(random.bounded(256));
            if (i % 3 == 0 && !body.isEmpty())
                body[0] = static_cast<char>(QList<int>{0x06, 0x08, 0x13, 0x15, 0x17, 0x19, 0x1C, 0x41, 0x5B,
                                                       0x80}[static_cast<int>(random.bounded(10))]);
            QByteArray report = framed(body);
            if (i % 2 == 0)
                report.append(QByteArray(64 - report.size(), '\0'));
            GlintarTest::setUp(*unit, CommState(kStates[random.bounded(int(std::size(kStates)))]));
            GlintarTest::setUp(
                *unit, [&](GlintarStateMachine::Connection &connection) { connection.glintarStatus = 0; });
            GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) {
                download.controlDefReqNum = random.bounded(6);
                download.menuReqNumber = random.bounded(2);
                download.controlValListItemReqNum = random.bounded(2);
            });
            unit->link().ReceiveData(report);
        }
        VorloCore::logLevel = 0;
        QVERIFY(f.host.listed(*unit));
    }
};

QTEST_GUILESS_MAIN(TestGlintarFaults)
#include "tst_glintar_faults.moc"
