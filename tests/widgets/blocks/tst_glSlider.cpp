// The inverted fader: negated range, and the true value by orientation.

#include "widgets/blocks/glSlider.h"

#include <QTest>

// Checks a slider that stores its range negated, so 0 to 100 becomes -100 to 0. When the widget is
// taller than wide the value is negated too; otherwise it is stored as given.
class tst_glSlider : public QObject {
    Q_OBJECT
private slots:
    void uprightFader();
    void horizontalKeepsThePlainValue_data();
    void horizontalKeepsThePlainValue();
};

void tst_glSlider::uprightFader()
{
    glSlider s;
    s.resize(21, 139);
    s.SetMinMax(0, 100);
    QCOMPARE(s.minimum(), -100);
    QCOMPARE(s.maximum(), 0);
    s.setActualValue(30);
    QCOMPARE(s.value(), -30);
    QCOMPARE(s.ActualValue(), qint64(30));
    s.setActualValue(0);
    QCOMPARE(s.value(), 0);
    QCOMPARE(s.ActualValue(), qint64(0));
    // Beyond the range the slider holds its bound.
    s.setActualValue(250);
    // 250 becomes -250, is held at the minimum of -100, and reads back as 100.
    QCOMPARE(s.ActualValue(), qint64(100));
    // Setting the value from code must leave a raised userInput flag alone.
    s.userInput = true;
    s.setActualValue(5);
    QVERIFY(s.userInput);
}

void tst_glSlider::horizontalKeepsThePlainValue_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(139, 21);
    QTest::newRow("square counts as horizontal") << QSize(40, 40);
}

void tst_glSlider::horizontalKeepsThePlainValue()
{
#ifndef QT_NO_DEBUG
    QSKIP("a horizontal fader asserts in debug builds");
#endif
    QFETCH(QSize, size);
    glSlider s;
    s.resize(size);
    s.SetMinMax(0, 100);
    QCOMPARE(s.minimum(), -100);
    QCOMPARE(s.maximum(), 0);
    // The range is negated here as well, so only values from -100 to 0 fit: -30 goes in and comes
    // back unchanged.
    s.setActualValue(-30);
    QCOMPARE(s.value(), -30);
    QCOMPARE(s.ActualValue(), qint64(-30));
}

QTEST_MAIN(tst_glSlider)
#include "tst_glSlider.moc"
