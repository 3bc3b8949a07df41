#pragma once
// Puts a unit into the state a test starts from, the one way tests do it. `edit` gets a copy of
// one of the unit's value structs, picked by its parameter type (the identity, the variant, or
// the state machine's connection or download counters), and the copy is written back whole:
//
//     GlintarTest::setUp(*unit, [](GlintarIdentity &identity) { identity.name = u"A"_s; });
//
// A CommState puts the state machine into that state for the next step. unitOn makes a unit on
// an emulated unit the way discovery does.

#include "device/CommState.h"
#include "device/GLHID.h"
#include "device/Glintar.h"
#include "support/EmulatedHidBackend.h"
#include "support/UnitEmulator.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace GlintarTest {

// The one way past the parts' own steps: the unit and its state machine let it write their
// structs whole, so no test reaches in any other way.
struct UnitAccess {
    template <class Edit> static void setUp(Glintar &unit, Edit &&edit)
    {
        if constexpr (std::is_invocable_v<Edit, GlintarIdentity &>) {
            GlintarIdentity identity = unit.identity();
            edit(identity);
            unit.setIdentity(identity);
        } else if constexpr (std::is_invocable_v<Edit, GlintarVariant &>) {
            GlintarVariant variant = unit.variant();
            edit(variant);
            unit.setVariant(variant);
        } else if constexpr (std::is_invocable_v<Edit, GlintarStateMachine::Connection &>) {
            GlintarStateMachine::Connection connection = unit.stateMachine().connection();
            edit(connection);
            unit.stateMachine().setConnection(connection);
        } else {
            static_assert(std::is_invocable_v<Edit, GlintarStateMachine::Download &>,
                          "setUp edits a GlintarIdentity, a GlintarVariant, or the state machine's "
                          "Connection or Download");
            GlintarStateMachine::Download download = unit.stateMachine().download();
            edit(download);
            unit.stateMachine().setDownload(download);
        }
    }
};

template <class Edit> void setUp(Glintar &unit, Edit &&edit)
{
    UnitAccess::setUp(unit, std::forward<Edit>(edit));
}

inline void setUp(Glintar &unit, CommState state)
{
    unit.stateMachine().GoToState(state);
}

// A unit on the emulated unit `emulated`, made as discovery makes one: its link on the backend's
// entry for it, the unit created with `services` and not started yet. nullptr when the backend
// does not list it.
inline std::shared_ptr<Glintar> unitOn(const std::shared_ptr<EmulatedHidBackend> &backend,
                                       const UnitEmulator &emulated, const UnitContext &services)
{
    for (const auto &info : backend->enumerate())
        if (info.path == emulated.path())
            return Glintar::create(services, std::make_shared<GLHID>(info, backend));
    return nullptr;
}

} // namespace GlintarTest
