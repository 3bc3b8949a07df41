// Random and mutated frames, from a fixed seed, through the receive path of units in every state
// and with every kind of menu model around them: nothing may crash or read outside the packet
// (the sanitizer build runs this too), and the unit's tables keep their shape.

#include "device/GLFrame.h"
#include "support/StateFixture.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QRandomGenerator>
#include <QTest>

using namespace StateTest;

namespace {

const QList<int> kStates{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                         20, 21, 22, 23, 24, 26, 27, 28, 29, 44, 45, 46, 47, 48, 49, 50, 51, 52, 99};
const QList<quint8> kTypes{0x02, 0x03, 0x04, 0x06, 0x08, 0x0A, 0x11, 0x13, 0x15, 0x17, 0x19, 0x1C,
                           0x41, 0x55, 0x57, 0x59, 0x5B, 0x5D, 0x61, 0x62, 0x66, 0x67, 0x80};

// One well-formed reply of every kind, to mutate.
QList<QByteArray> seedFrames()
{
    QByteArray block("\x14\x01\x01\x02", 4);
    block.append(QByteArray(15, '\x07'));
    block.append(char(GlintarTest::frameChecksum(block)));
    return {
        makeFrame(0x02),
        makeFrame(0x04),
        makeFrame(0x06, textField("X1") + textField("Model") + textField("Unit")),
        makeFrame(0x08, textField("1.0") + textField("3") + textField("SN") + textField("fs")),
        makeFrame(0x11, "\x03"),
        makeFrame(0x13, QByteArray("\x00\x04\x00\x05\xC9\xC8", 6) + textField("Video")),
        makeFrame(0x15, QByteArray("\x00\x00", 2) + textField("Gain") + beShort(-5) + beShort(5) +
                            beShort(0) + QByteArray("\x0A\x00\x01", 3) + textField("dB") +
                            QByteArray("\x02", 1)),
        makeFrame(0x17, QByteArray("\x00\x00", 2) + textField("Item")),
        makeFrame(0x19, QByteArray("\x05", 1) + beShort(-2) + "\x01"),
        makeFrame(0x1C, QByteArray("\x02", 1) + textField("Text") + "\x01"),
        makeFrame(0x41, block),
        makeFrame(0x55, "\xFF"),
        makeFrame(0x5B, textField("K1") + textField("H1") + textField("SN")),
        makeFrame(0x61, "\x03"),
        makeFrame(0x62, "console"),
        makeModuleFrame(0x41, QByteArray(48, 'a')),
        makeModuleFrame(0x02),
        makeModuleFrame(0xF3),
        // Texts without their 0x00: the whole payload, or the last field running into the fill.
        makeFrame(0x06, QByteArray(61, 'M')),
        makeFrame(0x08, textField("1.0") + textField("3") + textField("SN") + QByteArray(30, 'F')),
        makeFrame(0x15, QByteArray(2, '\0') + QByteArray(59, 'N')),
        makeFrame(0x5B, textField("K1") + textField("H1") + "SN"),
    };
}

// True when some text field of the frame's layout has no 0x00 before the checksum byte: the
// parser must then drop the frame whole. Only the plain text-first layouts are checked.
bool textRunsPastFrame(const QByteArray &packet)
{
    const int length = quint8(packet.at(0));
    if (length < 3)
        return false;
    const quint8 type = quint8(packet.at(1));
    int texts = 0;
    if (type == 0x06 || type == 0x5B)
        texts = 3;
    else if (type == 0x08)
        texts = 4;
    else
        return false;
    int p = 2;
    for (int t = 0; t < texts; ++t) {
        while (p < length - 1 && packet.at(p) != '\0')
            ++p;
        if (p >= length - 1)
            return true;
        ++p;
    }
    return false;
}

void fixChecksum(QByteArray &frame)
{
    const int length = quint8(frame.at(0));
    if (length < 1 || length > frame.size())
        return;
    frame[length - 1] = char(GlintarTest::frameChecksum(frame.left(length - 1)));
}

QByteArray randomBytes(QRandomGenerator &rng, int size)
{
    QByteArray b(size, '\0');
    for (char &c : b)
        c = char(rng.bounded(256));
    return b;
}

// A unit in a random corner of its life: some menus and controls (or none), maybe a link and a
// console, download counters anywhere, including outside the tables.
void randomModel(Glintar &unit, QRandomGenerator &rng, Console *console)
{
    unit.ClearGLMenus();
    unit.ClearGLControls();
    const int menus = rng.bounded(4);
    GlintarTest::setUp(unit, [&](GlintarStateMachine::Download &download) {
        download.menuCount = quint8(rng.bounded(2) ? menus : rng.bounded(256));
    });
    for (int m = 0; m < menus; ++m) {
        auto menu = std::make_shared<GLMenu>();
        for (int i = rng.bounded(6); i > 0; --i) {
            const int n = rng.bounded(256);
            menu->controlNumbers.append(n);
            if (n <= 200 && rng.bounded(4)) {
                auto c = std::make_shared<GLControl>();
                c->controlNumber = quint8(n);
                c->controlValueListCount = quint8(rng.bounded(4));
                c->controlValueList.resize(rng.bounded(2) ? c->controlValueListCount : rng.bounded(3));
                unit.SetGLControl(n, c);
                menu->controls.append(c);
            }
        }
        unit.AppendGLMenu(rng.bounded(8) ? menu : nullptr);
    }
    GlintarTest::setUp(unit, [&](GlintarStateMachine::Download &download) {
        download.menuReqNumber = rng.bounded(6) - 1;
        download.controlDefReqNum = rng.bounded(260) - 2;
        download.controlValListItemReqNum = rng.bounded(6) - 1;
        download.menuSelected = rng.bounded(5) - 1;
    });
    GlintarTest::setUp(unit,
                       [&](GlintarVariant &variant) { variant.protocolVersion = quint8(rng.bounded(5)); });
    unit.setMyOculet(rng.bounded(2) ? std::make_shared<Oculet>() : nullptr);
    unit.setMyConsoleWindow(
        rng.bounded(2) ? std::shared_ptr<UnitConsole>(std::shared_ptr<UnitConsole>{}, console) : nullptr);
    if (rng.bounded(3) == 0)
        unit.SetControl(rng.bounded(256), rng.bounded(100), QVariant(), 0);
}

} // namespace

class TestDeviceParserFuzz : public QObject {
    Q_OBJECT

private slots:
    void randomAndMutatedFramesInEveryState()
    {
        StateFixture f;
        f.firmware.target = QStringLiteral("SN");
        Console console;
        QRandomGenerator rng(0x474C4E54u);
        const QList<QByteArray> seeds = seedFrames();
        auto unit = f.bareUnit();
        int parsed = 0;
        int unterminatedSeen = 0;

        for (int i = 0; i < 60000; ++i) {
            if (i % 50 == 0)
                randomModel(*unit, rng, &console);
            GlintarTest::setUp(*unit, CommState(kStates.at(rng.bounded(kStates.size()))));

            QByteArray packet;
            switch (rng.bounded(3)) {
            case 0: // noise
                packet = randomBytes(rng, 1 + rng.bounded(70));
                break;
            case 1: { // a known type with a random payload, well framed
                const int length = 3 + rng.bounded(62);
                packet = randomBytes(rng, length);
                packet[0] = char(length);
                packet[1] = char(kTypes.at(rng.bounded(kTypes.size())));
                fixChecksum(packet);
                break;
            }
            default: { // a good reply, mutated
                packet = seeds.at(rng.bounded(seeds.size()));
                for (int m = rng.bounded(4); m >= 0; --m) {
                    const int at = rng.bounded(packet.size());
                    switch (rng.bounded(4)) {
                    case 0:
                        packet[at] = char(rng.bounded(256));
                        break;
                    case 1:
                        packet.truncate(std::max(1, at));
                        break;
                    case 2:
                        packet.insert(at, char(rng.bounded(256)));
                        break;
                    default:
                        packet[0] = char(rng.bounded(70));
                        break;
                    }
                }
                if (rng.bounded(5))
                    fixChecksum(packet);
                break;
            }
            }
            // Most reports arrive filled to 64 bytes; some end right after the frame.
            if (rng.bounded(2) && packet.size() < 64)
                packet.append(QByteArray(64 - packet.size(), rng.bounded(4) ? '\0' : '\xAA'));
            packet.truncate(64);

            const bool good = GLFrame::verify(packet).check == GLFrame::Check::Ok;
            if (good)
                ++parsed;
            const bool unterminated = good && textRunsPastFrame(packet);
            const CommState stateBefore = unit->stateMachine().commControlState();
            const QString nameBefore = unit->identity().name;
            const QString serialBefore = unit->identity().serialNumber;
            unit->link().ReceiveData(packet);
            if (unterminated) {
                QCOMPARE(unit->stateMachine().commControlState(), stateBefore);
                QCOMPARE(unit->identity().name, nameBefore);
                QCOMPARE(unit->identity().serialNumber, serialBefore);
                ++unterminatedSeen;
            }

            QVERIFY(unit->GLMenus().size() <= 255);
            QVERIFY(unit->stateMachine().connection().glintarStatus == 0);
            if (f.log.size() > 1000)
                f.log.clear();
        }
        // The run must have reached the parser, not only the frame test.
        QVERIFY2(parsed > 20000, qPrintable(QString::number(parsed)));
        QVERIFY2(unterminatedSeen > 500, qPrintable(QString::number(unterminatedSeen)));
    }
};

QTEST_GUILESS_MAIN(TestDeviceParserFuzz)
#include "tst_device_parser_fuzz.moc"
