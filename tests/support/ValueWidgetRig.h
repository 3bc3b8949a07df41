#pragma once
// What the value-widget tests share: a page window with real widgets on a real Glintar, either
// a bare unit whose records the test fills (the user-change queue is then the thing to check),
// or a unit on the emulated HID link, stepped through its connection state machine, whose
// frames the emulator logs.

#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "device/PanelBuilder.h"
#include "device/UnitClock.h"
#include "device/UnitHost.h"
#include "device/UnitPanel.h"
#include "panel/base/GLControlContainer.h"
#include "support/EmulatedHidBackend.h"
#include "support/ManualInputState.h"
#include "support/ManualTimerSource.h"
#include "support/RecordingServices.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"
#include "widgets/blocks/BlockEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace ValueRig {

// The set-value and set-string messages of a queue or of the wire, as hex of the type byte
// and the next four bytes ("1a00007b00": control 0, value 123, flag 0).
inline QString setMessage(const QByteArray &body)
{
    return QString::fromLatin1(body.left(5).toHex());
}

inline QStringList queued(const Glintar &unit)
{
    QStringList out;
    for (const QByteArray &m : unit.link().userSetControlQueue())
        out << setMessage(m);
    return out;
}

// The set-value (0x1A) and set-string (0x1D) frames the emulated unit received, without the
// frame's length byte.
inline QStringList setFrames(const GlintarTest::UnitEmulator &emu)
{
    QStringList out;
    for (const QByteArray &frame : emu.frameLog()) {
        if (frame.size() < 3)
            continue;
        const auto type = quint8(frame.at(1));
        if (type == 0x1A || type == 0x1D)
            out << setMessage(frame.mid(1));
    }
    return out;
}

class PanelView : public UnitPanel {
public:
    void close() override {}
    void setVisible(bool) override {}
    void setEnabled(bool) override {}
    bool menuTabPanelVisible() const override { return true; }
    void showNotice(const QString &) override {}
};

// Builds the page: one widget per control of the unit for which the test registered a factory
// (by presentation code), placed in a column, opened, and registered with its record.
class Builder : public PanelBuilder {
public:
    std::map<int, std::function<GLControlContainer *()>> factories;
    QWidget *page = nullptr;
    std::map<int, GLControlContainer *> widgets; // by control number

    std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &) override
    {
        return std::make_shared<PanelView>();
    }
    void Selected(Glintar &, bool) override {}
    void BuildInterface(Glintar &unit) override
    {
        int top = 0;
        for (const GLControlPtr &c : unit.GLControls()) {
            if (!c)
                continue;
            auto f = factories.find(c->controlPUI);
            if (f == factories.end())
                continue;
            GLControlContainer *w = f->second();
            w->setOwner(unit.weak_from_this());
            w->controlNumber = c->controlNumber;
            w->setParent(page);
            w->move(0, top);
            top += w->height() + 4;
            w->show();
            w->Event_Open();
            c->controlInstances.append(w->ref());
            widgets[c->controlNumber] = w;
        }
        GlintarTest::setUp(
            unit, [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 1; });
    }
};

// A page window with the building blocks on a manual clock and pointer state.
class Page {
public:
    Blocks::ManualTimerSource timers;
    Blocks::ManualInputState input;
    // Handed to every widget with building blocks that the page makes.
    Blocks::BlockEnvironment blocks{&timers, &input};
    QWidget window;

    Page() { window.resize(700, 700); }
    // Shows the window and makes it active, so that focus events are delivered.
    bool activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

// A bare unit (no link) with records filled by the test, and widgets made by hand.
class BareUnit : public Page {
public:
    std::shared_ptr<Glintar> unit = Glintar::create(GlintarTest::plainContext(), nullptr);

    GLControl &addControl(int number, int pui)
    {
        auto c = std::make_shared<GLControl>();
        c->controlNumber = quint8(number);
        c->controlPUI = quint8(pui);
        c->controlEnabled = true;
        c->controlModifiable = true;
        unit->SetGLControl(std::size_t(number), c);
        return *c;
    }

    // Places, opens and registers a widget for control `number`.
    template <class W> W *place(int number, QPoint at = QPoint(0, 0))
    {
        W *w = nullptr;
        if constexpr (std::is_constructible_v<W, QWidget *, const Blocks::BlockEnvironment &>)
            w = new W(&window, blocks);
        else
            w = new W(&window);
        w->setOwner(unit);
        w->controlNumber = number;
        w->move(at);
        w->show();
        w->Event_Open();
        unit->GLControls()[std::size_t(number)]->controlInstances.append(w->ref());
        return w;
    }

    // The unit reports a value (and enabled state): stored, then the widgets redraw.
    void report(int number, int value, bool enabled = true)
    {
        GLControl &c = *unit->GLControls()[std::size_t(number)];
        c.controlValueCurrent = qint16(value);
        c.controlEnabled = enabled;
        UpdateControlInstances(c);
    }
};

// A unit on the emulated link, run to its refresh loop with the test's widgets on its page.
class LinkedUnit : public Page {
public:
    GlintarTest::RecordingHost host;
    Builder builder;
    GlintarTest::ManualClock clock{1000};
    UnitContext units;
    QTemporaryDir cacheDir;
    std::shared_ptr<GlintarTest::EmulatedHidBackend> backend =
        std::make_shared<GlintarTest::EmulatedHidBackend>();
    std::shared_ptr<GlintarTest::UnitEmulator> emu;
    std::shared_ptr<Glintar> unit;

    LinkedUnit()
    {
        host.cache = cacheDir.path();
        builder.page = &window;
        // The unit's debug lines would drown the test's own output.
        VorloCore::setDebugLogSink([](const QString &) {});
        units.setHost(&host);
        units.setPanel(&builder);
        units.setClock(&clock);
    }
    ~LinkedUnit()
    {
        if (unit)
            unit->Close(false);
        VorloCore::setDebugLogSink({});
    }
    LinkedUnit(const LinkedUnit &) = delete;
    LinkedUnit &operator=(const LinkedUnit &) = delete;

    // Plugs the unit in and steps it until its panel is built and it polls.
    bool plugIn(const GlintarTest::UnitDescription &d)
    {
        emu = backend->addUnit(d);
        unit = GlintarTest::unitOn(backend, *emu, units);
        if (!unit)
            return false;
        unit->Startup();
        return stepUntil([&] {
            return unit->stateMachine().connection().interfaceStatus == 1 &&
                   unit->stateMachine().commControlState() == CommState::Refresh;
        });
    }

    bool stepUntil(const std::function<bool()> &done, int maxSteps = 100000)
    {
        for (int i = 0; i < maxSteps; ++i) {
            unit->stateMachine().GLCommControl();
            if (done())
                return true;
        }
        return false;
    }
    // Steps until the wire has carried `count` set frames since the log was cleared, then a
    // few more rounds so that the answer has been parsed and every queued change sent.
    bool settle(int polls = 8)
    {
        const qsizetype start = emu->frameLog().size();
        return stepUntil([&] {
            return emu->frameLog().size() >= start + polls && unit->link().userSetControlQueue().isEmpty();
        });
    }

    template <class W> W *widget(int number) const
    {
        auto it = builder.widgets.find(number);
        return it == builder.widgets.end() ? nullptr : qobject_cast<W *>(it->second);
    }
};

} // namespace ValueRig
