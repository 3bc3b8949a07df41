// Framewick's window extents: every true value is the outer rectangle, positions move the outer
// corner keeping the other coordinate, sizes keep the frame's thickness; a failed outer
// rectangle reads zeros. Glintar Control's own meaning of the same values stays as it was.

#include "core/WindowPlacement.h"
#include "framewick/OuterWindowPlacement.h"
#include "support/framewick/FakeWindowExtents.h"

#include <QTest>

using namespace fw;
using namespace FramewickTest;

class TestFramewickExtents : public QObject {
    Q_OBJECT

private slots:
    void outerValues()
    {
        // Outer (100, 50)-(840, 150), content 724 x 62: frame 8 left and right, 30 above, 8 below.
        FakeWindowExtents window(QRect(108, 80, 724, 62), QMargins(8, 30, 8, 8));
        OuterWindowPlacement p(window);
        QCOMPARE(p.trueLeft(), 100);
        QCOMPARE(p.trueTop(), 50);
        QCOMPARE(p.trueWidth(), 740);
        QCOMPARE(p.trueHeight(), 100);

        p.setTrueWidth(800);
        QCOMPARE(window.content.width(), 784);
        p.setTrueHeight(100);
        QCOMPARE(window.content.height(), 62);
        p.setTrueWidth(p.trueWidth()); // the current value changes nothing
        QCOMPARE(window.content.size(), QSize(784, 62));

        p.setTrueLeft(-1200);
        QCOMPARE(window.outerRect().topLeft(), QPoint(-1200, 50));
        QCOMPARE(window.content.size(), QSize(784, 62));
        p.setTrueTop(17);
        p.setTrueLeft(33);
        QCOMPARE(window.outerRect().topLeft(), QPoint(33, 17));
    }

    void failedOuterRectangleReadsZero()
    {
        FakeWindowExtents window(QRect(108, 80, 724, 62), QMargins(8, 30, 8, 8));
        window.failing = true;
        OuterWindowPlacement p(window);
        QCOMPARE(p.trueLeft(), 0);
        QCOMPARE(p.trueWidth(), 0);
        p.setTrueLeft(40); // the other coordinate stays 0
        QCOMPARE(window.content.topLeft(), QPoint(48, 30));
        p.setTrueWidth(100); // content := value + current content width
        QCOMPARE(window.content.width(), 824);
    }
};

QTEST_MAIN(TestFramewickExtents)
#include "tst_framewick_extents.moc"
