#pragma once
// What the rest of the game reaches of the adverts on "PluginDeposu".
#include "platform/names.hpp"

namespace ok {

// The advert manager's operations (the manager is not built yet).
namespace adsManagerOps {
inline constexpr OperationName showIntAd{"adsManager.showIntAd"};
inline constexpr OperationName requestIntAd{"adsManager.requestIntAd"};
} // namespace adsManagerOps

} // namespace ok
