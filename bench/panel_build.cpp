// Building the panel of a large unit and refreshing every widget once.
//
// The unit has 16 menus and 200 controls covering every presentation code the builder knows
// (and one it does not), laid out in rows as units describe them. Two figures:
//   - BuildInterface: pages, widgets, registration and the menu list (reference: < 50 ms);
//   - a full UpdateDisplay sweep after every control's value changed (reference: < 5 ms).
// Each is the median of several runs on fresh units. Printed only; the program exits 0.

#include "device/Glintar.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/MenuContainer.h"
#include "support/UnitSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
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

    std::vector<double> build, sweep;
    int widgets = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto unit = makeUnit(units, builder);
        QElapsedTimer t;
        t.start();
        unit->BuildInterface();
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
    std::printf("  BuildInterface          %8.3f ms   (reference < 50 ms)\n", median(build));
    std::printf("  UpdateDisplay sweep     %8.3f ms   (reference < 5 ms)\n", median(sweep));
    return 0;
}
