// Units that answer late, slowly or not at all, refuse what they are asked, or change their
// menus, walked from plug-in through the real link against the emulator: the panel and the menu
// cache hold only what the unit said in answer to each request, and the user is told when a
// unit stops answering.

#include "support/StateFixture.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace StateTest;
using GlintarTest::always;
using GlintarTest::sampleUnit;
using GlintarTest::UnitDescription;
using GlintarTest::UnitEmulator;

namespace {

// What a unit holds of sampleUnit()'s menus once they are in (downloaded or from the cache),
// control by control.
void expectSampleMenus(const Glintar &unit)
{
    QCOMPARE(unit.GLMenus().size(), 2);
    QCOMPARE(unit.GLMenus().at(0)->menuName, u"Video"_s);
    QCOMPARE(unit.GLMenus().at(0)->controlNumbers, (QList<qint64>{0, 1, 201, 2, 3}));
    QCOMPARE(unit.GLMenus().at(1)->menuName, u"Audio"_s);
    QCOMPARE(unit.GLMenus().at(1)->controlNumbers, (QList<qint64>{4, 5}));
    const QStringList names{u"Brightness"_s, u"Input"_s, u"Title"_s, u"Resolution"_s, u"Status"_s, u"Mute"_s};
    for (int n = 0; n < names.size(); ++n) {
        QVERIFY2(unit.GLControls()[n], qPrintable(QString::number(n)));
        QCOMPARE(unit.GLControls()[n]->controlName, names.at(n));
    }
    QCOMPARE(unit.GLControls()[1]->controlValueList, (QStringList{u"HDMI"_s, u"SDI"_s, u"VGA"_s}));
    QCOMPARE(unit.GLControls()[5]->controlValueList, (QStringList{u"Off"_s, u"On"_s}));
}

// And what a download adds: the values and texts the unit had.
void expectSampleDownload(const Glintar &unit)
{
    expectSampleMenus(unit);
    QCOMPARE(unit.GLControls()[2]->controlString, u"Stage"_s);
    QCOMPARE(unit.GLControls()[4]->controlString, u"Locked"_s);
    QCOMPARE(unit.GLControls()[0]->controlValueCurrent, qint16(10));
    QCOMPARE(unit.GLControls()[1]->controlValueCurrent, qint16(1));
}

} // namespace

class TestDeviceMisbehavingUnits : public QObject {
    Q_OBJECT

private slots:
    // Every reply comes just after its wait gave up and the request went out again: each reply
    // still lands in the record of its own request, and the cache a second unit of the model
    // loads holds the unit's own panel. The rows put the late replies at different places in
    // the next wait (the link's pacing after a write differs between the variants).
    void lateRepliesLandInTheirOwnRecords_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("percent"); // the delay in reads, in percent of the time-out
        for (const int percent : {105, 110, 130, 150, 190})
            for (const auto &[product, id] : {std::pair{u"Glintar 3.0"_s, 0x800}, {u"Glintar"_s, 0x802}})
                QTest::addRow("%s, %d%%", qPrintable(product), percent) << product << id << percent;
    }
    void lateRepliesLandInTheirOwnRecords()
    {
        QFETCH(QString, product);
        QFETCH(int, productId);
        QFETCH(int, percent);
        StateFixture f;
        QTemporaryDir dir;
        f.host.cache = dir.path();
        UnitDescription d = sampleUnit();
        d.productString = product;
        d.productId = productId;
        std::shared_ptr<UnitEmulator> emu;
        auto unit = f.plugIn(d, &emu);
        const qint64 timeOut = unit->stateMachine().connection().waitCycleTimeOut;
        emu->delayReply(int(timeOut * percent / 100), std::nullopt, always);
        QVERIFY(StateFixture::stepUntilState(*unit, CommState::Refresh) > 0);
        expectSampleDownload(*unit);

        std::shared_ptr<UnitEmulator> second;
        auto cached = f.plugIn(d, &second);
        QVERIFY(StateFixture::stepUntilState(*cached, CommState::Refresh) > 0);
        QVERIFY(cached->stateMachine().download().cachedMenu);
        expectSampleMenus(*cached);
    }
};

QTEST_GUILESS_MAIN(TestDeviceMisbehavingUnits)
#include "tst_device_misbehaving_units.moc"
