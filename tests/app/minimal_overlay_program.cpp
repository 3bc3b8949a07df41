// The least a Qt program does to put a band on the screen the way Framewick's overlay does: one
// frameless, translucent, always-on-top widget over the whole first screen, past the window
// manager, shaped to a 14-pixel band around a selection and painted once. The yardstick the end
// to end test measures Show Selection against: both are timed from their start to a first paint
// that stays.
//
// Usage: minimal_overlay_program LEFT RIGHT TOP BOTTOM (the selection's edges in screen pixels).

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Band : public QWidget {
public:
    explicit Band(const QRect &inner)
        : mBand(QRegion(inner.adjusted(-14, -14, 14, 14)).subtracted(QRegion(inner)))
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                       Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMask(mBand);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRegion(event->region());
        painter.fillRect(rect(), Qt::transparent);
        for (const QRect &rect : mBand)
            painter.fillRect(rect, QColor(0x00, 0xA0, 0xFF, 217));
    }

private:
    QRegion mBand;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (argc != 5) {
        std::fprintf(stderr, "usage: minimal_overlay_program LEFT RIGHT TOP BOTTOM\n");
        return 2;
    }
    const int left = std::atoi(argv[1]), right = std::atoi(argv[2]), top = std::atoi(argv[3]),
              bottom = std::atoi(argv[4]);
    QApplication app(argc, argv);
    // The inner rectangle of the overlay's band: one pixel around the selection.
    Band band(QRect(QPoint(left - 1, top - 1), QPoint(right, bottom)));
    band.setGeometry(QGuiApplication::primaryScreen()->geometry());
    band.show();
    band.raise();
    return app.exec();
}
