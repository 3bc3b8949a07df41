// The toggle's states, colours, caption position and background colours, read back from
// rendered images.

#include "core/gui/DesignFont.h"
#include "core/gui/VorloCoreGUI.h"
#include "widgets/blocks/ToggleButton.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {
QImage render(ToggleButton &b)
{
    QImage img(b.size(), QImage::Format_RGB32);
    // Magenta is none of the colours the tests expect, so a pixel the button leaves unpainted
    // cannot pass for fill, bevel or caption.
    img.fill(Qt::magenta);
    b.render(&img);
    return img;
}
QRgb at(const QImage &img, int x, int y)
{
    // Dropping the alpha byte lets the results be compared with plain 0xRRGGBB numbers. An opaque
    // black pixel is 0xFF000000 and becomes 0.
    return img.pixel(x, y) & 0xFFFFFF;
}

// Leftmost column holding caption colour inside the bevel, or -1.
int firstCaptionColumn(const QImage &img, QRgb caption)
{
    // Columns are the outer loop, so the first hit is the leftmost one. The outermost pixels are
    // skipped because the bevel is there. Only exact matches count, so blended edge pixels of a
    // glyph are passed over.
    for (int x = 1; x < img.width() - 1; ++x)
        for (int y = 1; y < img.height() - 1; ++y)
            if (at(img, x, y) == caption)
                return x;
    return -1;
}
} // namespace

class tst_ToggleButton : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function and each data row. It restores the shared static
    // flag that colours and captionPosition change, so their order does not matter.
    void init() { VorloCoreGUI::appIsActive = true; }
    void clicksFlipAndRaiseAction();
    void valueOperationRaisesNothing();
    void colours_data();
    void colours();
    void captionPosition();
    void emptyCaptionStillFillsAndBevels();
    void paler_data();
    void paler();
};

void tst_ToggleButton::clicksFlipAndRaiseAction()
{
    ToggleButton b;
    b.resize(35, 20);
    QList<bool> seen;
    // The value is read inside the signal handler, so the list shows that the flip has already
    // happened when Action is raised.
    connect(&b, &ToggleButton::Action, this, [&] { seen << b.Value(); });
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(seen.isEmpty());                                       // the press alone changes nothing
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(500, -40)); // outside still counts
    QCOMPARE(seen, QList<bool>{true});
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(seen, (QList<bool>{true, false}));
}

void tst_ToggleButton::valueOperationRaisesNothing()
{
    ToggleButton b;
    QSignalSpy action(&b, &ToggleButton::Action);
    b.setValue(true);
    QVERIFY(b.Value());
    // Setting the same value again and then changing it back covers both a repeated and a real
    // change, and neither raises Action.
    b.setValue(true);
    b.setValue(false);
    QVERIFY(!b.Value());
    QCOMPARE(action.count(), 0);
}

void tst_ToggleButton::colours_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("front");
    QTest::addColumn<QColor>("activeColor");
    QTest::addColumn<QRgb>("fill");
    QTest::newRow("new toggle off: grey") << false << true << QColor(Qt::black) << QRgb(0x666666);
    QTest::newRow("on: black") << true << true << QColor(Qt::black) << QRgb(0x000000);
    QTest::newRow("green on in front") << true << true << QColor(0x00, 0xC0, 0x00) << QRgb(0x00C000);
    // The pale form keeps hue and brightness and has saturation 0.4. For 0xC0 = 192 the green
    // channel stays 192 and the other two become 192 * 0.6, about 115.
    QTest::newRow("green on, background: pale green")
        << true << false << QColor(0x00, 0xC0, 0x00) << QColor::fromHsvF(1.0f / 3, 0.4f, 0xC0 / 255.0f).rgb();
    QTest::newRow("grey off, background: same grey") << false << false << QColor(Qt::black) << QRgb(0x666666);
}

void tst_ToggleButton::colours()
{
    QFETCH(bool, on);
    QFETCH(bool, front);
    QFETCH(QColor, activeColor);
    QFETCH(QRgb, fill);
    VorloCoreGUI::appIsActive = front;
    QWidget window;
    window.resize(60, 40);
    auto *b = new ToggleButton(&window);
    b->setGeometry(5, 5, 35, 20);
    b->ActiveColor = activeColor;
    b->setValue(on);
    window.show();
    // The window is made active in the background rows too, so what sets those rows apart is the
    // appIsActive flag alone.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QImage img = render(*b);
    // Row 18 is the last one above the bottom bevel at row 19, so this reads fill close to the
    // edge. No caption is set that could cover it.
    QCOMPARE(at(img, 17, 18), fill & 0xFFFFFF);
    // Bevel: black on all four edges, whatever the state.
    QCOMPARE(at(img, 0, 10), QRgb(0));
    QCOMPARE(at(img, 34, 10), QRgb(0));
    QCOMPARE(at(img, 17, 0), QRgb(0));
    QCOMPARE(at(img, 17, 19), QRgb(0));
}

void tst_ToggleButton::captionPosition()
{
    // x = trunc(W/2 - tw/2 + dx) + 1; the glyphs start at or just after x.
    ToggleButton b;
    b.resize(80, 30);
    b.Text = QStringLiteral("IIII");
    b.TextSize = 16;
    b.InactiveTextColor = QColor(0xFF, 0xFF, 0xFF);
    b.CaptionDeltaX = 10;
    QFont f = b.font();
    // The width has to be measured with the font sized as the button sizes it, so the 16 here must
    // match TextSize above.
    DesignFont::setSize(f, 16);
    const QFontMetricsF fm(f);
    const double tw = fm.horizontalAdvance(b.Text);
    // With a text width of 20 this gives trunc(40 - 10 + 10) + 1 = 41. The check allows one column
    // before and three after, since a glyph need not begin exactly at its origin.
    const int x = int(std::trunc(80 / 2.0 - tw / 2.0 + 10)) + 1;
    QApplication::setActiveWindow(nullptr);
    VorloCoreGUI::appIsActive = false; // white stays white when paled
    const QImage img = render(b);
    const int first = firstCaptionColumn(img, 0xFFFFFF);
    QVERIFY2(first >= x - 1 && first <= x + 3,
             qPrintable(QStringLiteral("first %1, x %2").arg(first).arg(x)));
    // Truncation toward zero with the caption straddling the left edge: still no crash, and
    // the fill is there.
    b.CaptionDeltaX = -200;
    const QImage left = render(b);
    QCOMPARE(at(left, 40, 28), QRgb(0x666666));
}

void tst_ToggleButton::emptyCaptionStillFillsAndBevels()
{
    ToggleButton b;
    b.resize(20, 20);
    // Text is left unset. White differs from fill and bevel, so a white pixel could only come from
    // a caption being drawn.
    b.InactiveTextColor = QColor(0xFF, 0xFF, 0xFF);
    const QImage img = render(b);
    QCOMPARE(firstCaptionColumn(img, 0xFFFFFF), -1);
    QCOMPARE(at(img, 10, 10), QRgb(0x666666));
    QCOMPARE(at(img, 0, 0), QRgb(0));
}

void tst_ToggleButton::paler_data()
{
    QTest::addColumn<QColor>("in");
    QTest::addColumn<QColor>("out");
    // A grey has no saturation, so giving it 0.4 would tint it. This row and the next require it
    // to come back unchanged.
    QTest::newRow("grey stays") << QColor(0x66, 0x66, 0x66) << QColor(0x66, 0x66, 0x66);
    QTest::newRow("white stays") << QColor(Qt::white) << QColor(Qt::white);
    // Brightness stays at 255 and saturation drops from 1 to 0.4, so the two empty channels rise
    // to 255 * 0.6 = 153 = 0x99.
    QTest::newRow("pure red") << QColor(0xFF, 0, 0) << QColor(0xFF, 0x99, 0x99);
    QTest::newRow("opaque result") << QColor(0, 0, 0xFF, 10) << QColor(0x99, 0x99, 0xFF);
}

void tst_ToggleButton::paler()
{
    QFETCH(QColor, in);
    QFETCH(QColor, out);
    const QColor p = ToggleButton::paler(in);
    QCOMPARE(p.rgb(), out.rgb());
    // QColor::rgb() reports an opaque colour whatever the alpha is, so the comparison above cannot
    // catch a kept alpha of 10. It needs its own check.
    QCOMPARE(p.alpha(), 255);
}

QTEST_MAIN(tst_ToggleButton)
#include "tst_ToggleButton.moc"
