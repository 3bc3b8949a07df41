// The widget base: its state after construction, the owner reference, the record lookup at
// its control number, and the empty redraw of the base.

#include "device/Glintar.h"
#include "panel/base/GLControlContainer.h"
#include "support/TestUnitContext.h"

#include <QApplication>
#include <QTest>

class TestWidgetBase : public QObject {
    Q_OBJECT

private slots:
    void freshWidget()
    {
        GLControlContainer w;
        QVERIFY(!w.userInput);
        QCOMPARE(w.controlNumber, qint64(0));
        QVERIFY(!w.owner());
        QVERIFY(!w.myControl);
        QVERIFY(!w.control());
        // The base redraw changes nothing.
        const QSize size = w.size();
        w.UpdateDisplay();
        QCOMPARE(w.size(), size);
        QCOMPARE(w.children().size(), 0);
    }

    void ownerAndRecord()
    {
        auto a = Glintar::create(GlintarTest::plainContext(), nullptr);
        auto b = Glintar::create(GlintarTest::plainContext(), nullptr);
        auto record = std::make_shared<GLControl>();
        b->SetGLControl(7, record);

        GLControlContainer w;
        w.setOwner(a);
        w.setOwner(b);
        QCOMPARE(w.owner(), b);
        w.controlNumber = 7;
        QCOMPARE(w.control(), record);
        for (qint64 outside : {-1LL, 256LL, 1LL << 40}) {
            w.controlNumber = outside;
            QVERIFY(!w.control());
        }

        // A widget outliving its unit finds none.
        w.controlNumber = 7;
        b.reset();
        QVERIFY(!w.owner());
        QVERIFY(!w.control());
    }
};

QTEST_MAIN(TestWidgetBase)
#include "tst_widget_base.moc"
