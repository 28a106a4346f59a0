#pragma once
// What the rest of the game reaches of the country league panel.
#include "platform/names.hpp"

namespace ok {

// The league component's operations (the component is not built yet).
namespace globalWorldCupOps {
inline constexpr OperationName openWorldCupPanel{"globalWorldCup.openWorldCupPanel"};
} // namespace globalWorldCupOps

} // namespace ok
