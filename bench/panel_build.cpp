// Building the panel of a large unit and refreshing every widget once.
//
// The unit has 16 menus and 200 controls covering every presentation code the builder knows
// (and one it does not), laid out in rows as units describe them. Two figures:
//   - BuildInterface and every page shown once: pages, widgets, registration and the menu list
//     (reference: < 50 ms);
//   - a full UpdateDisplay sweep after every control's value changed (reference: < 5 ms).
// Each is the median of several runs on fresh units.
//
// Then the largest units the protocol lets describe themselves, once each: 255 menus of 56
// entries over controls 0-200; four such units; one whose every control is a pull-down of 255
// items. For each: the build (what the window waits for), the longest first show of a page, the
// resident memory the build and then showing every page added, and the closing of the panels
// with their units (what a quit waits for). Printed only; the program exits 0.

#include "device/Glintar.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/MenuContainer.h"
#include "support/UnitSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMenus = 16;
constexpr int kControls = 200;
constexpr int kRuns = 15;
// 18 widget codes, code 12 (shares the previous widget) and 5 (no widget).
constexpr int kCodes[] = {0, 1, 2, 3, 4, 6, 9, 10, 14, 12, 17, 19, 21, 22, 23, 24, 25, 27, 5};

std::shared_ptr<Glintar> makeUnit(const UnitContext &units, GlintarPanelBuilder &builder)
{
    auto unit = Glintar::create(units, nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.modelNumber = QStringLiteral("GL Oculet 40");
        identity.swVersion = QStringLiteral("2.1");
    });
    unit->setMenuContainer(builder.CreateMenuContainer(*unit));
    for (int n = 0; n < kControls; ++n) {
        auto c = std::make_shared<GLControl>();
        c->controlNumber = static_cast<quint8>(n);
        c->controlPUI = static_cast<quint8>(kCodes[n % std::size(kCodes)]);
        c->controlName = n % 7 == 0 ? QStringLiteral("Full Screen") : QStringLiteral("Control %1").arg(n);
        c->controlValueMax = 3;
        c->controlValueList = {QStringLiteral("Off"), QStringLiteral("Low"), QStringLiteral("Mid"),
                               QStringLiteral("High")};
        c->controlValueListCount = 4;
        c->controlEnabled = true;
        unit->SetGLControl(static_cast<std::size_t>(n), c);
    }
    for (int m = 0; m < kMenus; ++m) {
        auto menu = std::make_shared<GLMenu>(unit->weak_from_this());
        menu->menuName = QStringLiteral("Menu %1").arg(m);
        menu->menuNumber = static_cast<quint8>(m);
        const int first = m * kControls / kMenus;
        const int last = (m + 1) * kControls / kMenus;
        for (int n = first; n < last; ++n) {
            menu->controlNumbers << n;
            if ((n - first) % 3 == 2)
                menu->controlNumbers << 255;
        }
        unit->AppendGLMenu(menu);
    }
    return unit;
}

// The largest shapes: kLargeMenus menus of kLargeEntries entries, the controls 0-200 in turn.
constexpr int kLargeMenus = 255;
constexpr int kLargeEntries = 56;
constexpr int kLargeControls = 201;

std::shared_ptr<Glintar> makeLargeUnit(const UnitContext &units, GlintarPanelBuilder &builder, bool pullDowns)
{
    auto unit = Glintar::create(units, nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.modelNumber = QStringLiteral("GL 40");
        identity.swVersion = QStringLiteral("2.1");
    });
    unit->setMenuContainer(builder.CreateMenuContainer(*unit));
    for (int n = 0; n < kLargeControls; ++n) {
        auto c = std::make_shared<GLControl>();
        c->controlNumber = static_cast<quint8>(n);
        c->controlPUI = static_cast<quint8>(pullDowns ? 3 : kCodes[n % std::size(kCodes)]);
        c->controlName = QStringLiteral("Control %1").arg(n);
        const int items = pullDowns ? 255 : 4;
        for (int i = 0; i < items; ++i)
            c->controlValueList << QStringLiteral("Item %1").arg(i);
        c->controlValueListCount = static_cast<quint8>(items);
        c->controlValueMax = static_cast<qint16>(items - 1);
        c->controlEnabled = true;
        unit->SetGLControl(static_cast<std::size_t>(n), c);
    }
    for (int m = 0; m < kLargeMenus; ++m) {
        auto menu = std::make_shared<GLMenu>(unit->weak_from_this());
        menu->menuName = QStringLiteral("Menu %1").arg(m);
        menu->menuNumber = static_cast<quint8>(m);
        for (int e = 0; e < kLargeEntries; ++e)
            menu->controlNumbers << (m * kLargeEntries + e) % kLargeControls;
        unit->AppendGLMenu(menu);
    }
    return unit;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

struct Shape {
    const char *name;
    int units;
    bool pullDowns;
};
constexpr Shape kShapes[] = {{"255 menus x 56 entries", 1, false},
                             {"four such units", 4, false},
                             {"every control a 255-item pull-down", 1, true}};

// One shape in a process of its own, so that its memory is its own: built, then every page shown
// when showAll, then closed.
void largeShape(const Shape &shape, bool showAll, const UnitContext &units, GlintarPanelBuilder &builder)
{
    std::vector<std::shared_ptr<Glintar>> made;
    for (int i = 0; i < shape.units; ++i)
        made.push_back(makeLargeUnit(units, builder, shape.pullDowns));
    const double before = residentMiB();
    QElapsedTimer t;
    t.start();
    for (const auto &unit : made)
        unit->BuildInterface();
    QCoreApplication::processEvents();
    const double build = t.nsecsElapsed() / 1e6;

    double longestPage = 0;
    for (const auto &unit : made) {
        QStackedWidget *pages = MenuContainer::of(*unit)->MenuTabPanel();
        for (int p = 0; showAll && p < pages->count(); ++p) {
            t.restart();
            pages->setCurrentIndex(p);
            QCoreApplication::processEvents();
            longestPage = std::max(longestPage, t.nsecsElapsed() / 1e6);
        }
    }
    const double grown = residentMiB() - before;

    t.restart();
    for (const auto &unit : made)
        unit->menuContainer()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    made.clear();
    const double closing = t.nsecsElapsed() / 1e6;
    if (showAll)
        std::printf("  %-36s every page shown: longest page %6.1f ms  +%6.1f MiB  close %7.1f ms\n", "",
                    longestPage, grown, closing);
    else
        std::printf("  %-36s build %7.1f ms  +%6.1f MiB  close %7.1f ms\n", shape.name, build, grown,
                    closing);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    GlintarPanelBuilder builder;
    UnitContext units;
    units.setPanel(&builder);
    if (argc == 3) {
        largeShape(kShapes[std::clamp(std::atoi(argv[1]), 0, 2)], std::atoi(argv[2]) != 0, units, builder);
        return 0;
    }

    std::vector<double> build, sweep;
    int widgets = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto unit = makeUnit(units, builder);
        QElapsedTimer t;
        t.start();
        unit->BuildInterface();
        // Every page shown once: a page's widgets are made on its first show.
        QStackedWidget *pages = MenuContainer::of(*unit)->MenuTabPanel();
        for (int p = 0; p < pages->count(); ++p)
            pages->setCurrentIndex(p);
        build.push_back(t.nsecsElapsed() / 1e6);

        widgets = 0;
        for (const GLMenuPtr &m : unit->GLMenus())
            widgets += m->controlContainers.size();

        t.restart();
        for (const GLControlPtr &c : unit->GLControls()) {
            if (!c)
                continue;
            c->controlValueCurrent = static_cast<qint16>((c->controlValueCurrent + 1) % 4);
            c->dirty = false;
            UpdateControlInstances(*c);
        }
        sweep.push_back(t.nsecsElapsed() / 1e6);
        unit->menuContainer()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::printf("panel_build: %d menus, %d controls, %d widgets, median of %d runs\n", kMenus, kControls,
                widgets, kRuns);
    std::printf("  BuildInterface, all shown %6.3f ms   (reference < 50 ms)\n", median(build));
    std::printf("  UpdateDisplay sweep     %8.3f ms   (reference < 5 ms)\n", median(sweep));

    std::printf("largest units (window waits < 250 ms, quit < 1 s):\n");
    std::fflush(stdout);
    for (int k = 0; k < int(std::size(kShapes)); ++k) {
        for (const char *showAll : {"0", "1"}) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedChannels);
            one.start(QCoreApplication::applicationFilePath(),
                      {QString::number(k), QString::fromLatin1(showAll)});
            one.waitForFinished(-1);
        }
    }
    return 0;
}
