#pragma once
// A unit with a panel view for the panel tests: a Glintar object made like a simulated or real
// unit (no HID link is needed to build a panel), the panel builder installed as its panel
// layer, and a host that records the tool items and row repaints.

#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/MenuContainer.h"
#include "panel/MenuContent.h"
#include "panel/base/GLControlContainer.h"
#include "support/RecordingServices.h"
#include "support/UnitSetup.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

using GlintarTest::RecordingOculet;

struct PanelFixture {
    GlintarTest::RecordingHost host;
    GlintarPanelBuilder builder;
    UnitContext units;
    QStringList log;

    PanelFixture()
    {
        units.setHost(&host);
        units.setPanel(&builder);
        VorloCore::logLevel = 0;
        VorloCore::setDebugLogSink([this](const QString &line) { log << line; });
    }
    ~PanelFixture() { VorloCore::setDebugLogSink({}); }

    // A unit with a hidden panel view, as its start-up leaves it.
    std::shared_ptr<Glintar> makeUnit(bool simulated, const QString &model = QStringLiteral("GL 10"))
    {
        auto unit = Glintar::create(units, nullptr);
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = simulated; });
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            identity.modelNumber = model;
            identity.swVersion = QStringLiteral("1.0");
        });
        unit->setMenuContainer(builder.CreateMenuContainer(*unit));
        return unit;
    }

    static GLControlPtr addControl(Glintar &unit, int number, int pui, const QString &name = QString())
    {
        auto c = std::make_shared<GLControl>();
        c->controlNumber = static_cast<quint8>(number);
        c->controlPUI = static_cast<quint8>(pui);
        c->controlName = name.isEmpty() ? QStringLiteral("Control %1").arg(number) : name;
        unit.SetGLControl(static_cast<std::size_t>(number), c);
        return c;
    }

    static GLMenuPtr addMenu(Glintar &unit, const QString &name, const QList<qint64> &entries)
    {
        auto m = std::make_shared<GLMenu>(unit.weak_from_this());
        m->menuName = name;
        m->menuNumber = static_cast<quint8>(unit.GLMenus().size());
        m->controlNumbers = entries;
        unit.AppendGLMenu(m);
        return m;
    }

    static GLControlContainer *widget(const GLControlContainerRef &ref)
    {
        return qobject_cast<GLControlContainer *>(ref.object());
    }

    int logLinesContaining(const QString &text) const
    {
        int n = 0;
        for (const QString &line : log)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
};
