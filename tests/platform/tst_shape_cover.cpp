// The rectangles an overlay's windows take over its shape: every pixel of the shape covered, and
// none over what a frame encloses or the screen around it, also where handles and labels stick
// out of the band; a table of shapes as the frame makes them.

#include "platform/overlay/ShapeCover.h"

#include <QTest>

namespace {

// A band of this width around the rectangle inside (its outer edge `width` out from it).
QRegion band(const QRect &inside, int width)
{
    return QRegion(inside.adjusted(-width, -width, width, width)) - QRegion(inside);
}

// A handle's disc, as the frame draws it (row runs of an ellipse).
QRegion disc(QPoint centre, int radius)
{
    return QRegion(QRect(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), QRegion::Ellipse);
}

qint64 pixels(const QRegion &region)
{
    qint64 n = 0;
    for (const QRect &rect : region)
        n += qint64{rect.width()} * rect.height();
    return n;
}

} // namespace

class TestShapeCover : public QObject {
    Q_OBJECT

private slots:
    void coversTheShapeAlone_data()
    {
        QTest::addColumn<QRegion>("shape");
        // What no rectangle may reach: the enclosed area and points off the shape.
        QTest::addColumn<QRegion>("clear");
        QTest::addColumn<int>("most");

        const QRect inside(400, 300, 1000, 500);
        const QRegion plain = band(inside, 15);
        const QRegion around = QRegion(0, 0, 1920, 1080) - QRegion(inside.adjusted(-40, -40, 40, 40));
        QTest::newRow("empty") << QRegion() << QRegion(0, 0, 100, 100) << 0;
        QTest::newRow("one rectangle") << QRegion(10, 10, 50, 20) << QRegion() << 1;
        QTest::newRow("apart") << (QRegion(10, 10, 50, 20) + QRegion(200, 15, 30, 30))
                               << QRegion(70, 10, 120, 40) << 2;
        QTest::newRow("a disc") << disc({100, 100}, 13) << QRegion() << 1;
        QTest::newRow("a band") << plain << (QRegion(inside) + around) << 4;

        // The corner and middle handles of "Manual": discs over the band's corners and halfway
        // along each side, sticking out 6 px; and a label above the top-left corner.
        QRegion handles = plain;
        for (const QPoint at :
             {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(),
              QPoint(inside.center().x(), inside.top()), QPoint(inside.center().x(), inside.bottom()),
              QPoint(inside.left(), inside.center().y()), QPoint(inside.right(), inside.center().y())})
            handles +=
                disc(at - QPoint(8, 8) +
                         QPoint(at.x() > inside.center().x() ? 16 : 0, at.y() > inside.center().y() ? 16 : 0),
                     13);
        // A side's rectangle stays as wide as the band: the screen beside it is clear, except where
        // a disc sticks out.
        const QRegion besideLeft = QRegion(inside.left() - 40, inside.top() + 60, 24, 150);
        QTest::newRow("handles") << handles << (QRegion(inside.adjusted(6, 6, -6, -6)) + besideLeft) << 30;
        const QRegion label(inside.left() + 9, inside.top() - 40, 300, 30);
        QTest::newRow("handles and a label") << (handles + label)
                                             << (QRegion(inside.adjusted(6, 6, -6, -6)) + besideLeft +
                                                 QRegion(inside.left() + 320, inside.top() - 60, 300, 30))
                                             << 31;
        // A band cut by the screen's edge: what is left of it.
        QTest::newRow("cut by the screen")
            << (band(QRect(-100, 200, 600, 300), 15) & QRegion(0, 0, 1920, 1080)) << QRegion(0, 200, 500, 300)
            << 3;
    }
    void coversTheShapeAlone()
    {
        QFETCH(QRegion, shape);
        QFETCH(QRegion, clear);
        QFETCH(int, most);
        const std::vector<QRect> rects = ShapeCover::cover(shape);
        QRegion covered;
        qint64 held = 0;
        for (const QRect &rect : rects) {
            QVERIFY2(!clear.intersects(rect), qPrintable(QStringLiteral("%1,%2 %3x%4 reaches a clear part")
                                                             .arg(rect.x())
                                                             .arg(rect.y())
                                                             .arg(rect.width())
                                                             .arg(rect.height())));
            QVERIFY(shape.boundingRect().contains(rect));
            covered += rect;
            held += qint64{rect.width()} * rect.height();
        }
        QVERIFY((shape - covered).isEmpty());
        QVERIFY2(static_cast<int>(rects.size()) <= most, qPrintable(QString::number(rects.size())));
        // What the rectangles hold off the shape: a few pixels beside each disc and no more.
        QVERIFY2(held - pixels(shape) <= pixels(shape) / 10 + ShapeCover::kSmallWaste,
                 qPrintable(QStringLiteral("%1 pixels for a shape of %2").arg(held).arg(pixels(shape))));
        QCOMPARE(ShapeCover::cover(shape), rects); // the same list for the same shape
    }
};

QTEST_GUILESS_MAIN(TestShapeCover)
#include "tst_shape_cover.moc"
