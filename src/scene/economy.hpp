#pragma once
// Gold, the daily reward, the house adverts and the cross-promotion: their components, panels, coins
// and layout. Every layout value lives in economy.cpp.
#include "platform/scene.hpp"

namespace ok {

class MainScript;

// The page the cross-promotion's control opens (README: "Cross-promotion").
inline constexpr const char* kCrossPromotionPage = "https://orvand-kettle.example/marrowdeep";

// Call after buildCustomizeScreens() and buildHud(): the coins fly to the menu's gold counter and the
// gold-short panels park the shop's preview figures.
void buildEconomy(Scene& scene, MainScript& main);

} // namespace ok
