#pragma once
// Names by which components reach each other's operations and routines. Each name is declared once, as
// a constant in its owner's header; the owner registers it and every caller (components, scene
// builders, tests) uses the same constant, so a misspelt name does not compile. A test checks that
// every declared name is registered by a component of the built scenes.
#include <string_view>

namespace ok {

// "Component.operation": bound to buttons and called through the engine's operation table.
struct OperationName {
    std::string_view text;
};

// A routine of one component, started and stopped by name on that component.
struct RoutineName {
    std::string_view text;
};

} // namespace ok
