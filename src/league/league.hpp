#pragma once
// What the rest of the game reaches of the country league panel.
#include "platform/names.hpp"

namespace ok {

namespace globalWorldCupOps {
inline constexpr OperationName openWorldCupPanel{"globalWorldCup.openWorldCupPanel"};
inline constexpr OperationName closeWorldCupPanel{"globalWorldCup.closeWorldCupPanel"};
inline constexpr OperationName chooseCountryPanelOpen{"globalWorldCup.chooseCountryPanelOpen"};
inline constexpr OperationName chooseCountryPanelClose{"globalWorldCup.chooseCountryPanelClose"};
inline constexpr OperationName chooseCountry{"globalWorldCup.chooseCountry"};
inline constexpr OperationName joinToCup{"globalWorldCup.joinToCup"};
inline constexpr OperationName leaveToCup{"globalWorldCup.leaveToCup"};
inline constexpr OperationName refreshAllLists{"globalWorldCup.refreshAllLists"};
inline constexpr OperationName joinLeague{"globalWorldCup.joinLeague"};
inline constexpr OperationName getAllData{"globalWorldCup.getAllData"};
inline constexpr OperationName playTodayMatch{"globalWorldCup.playTodayMatch"};
} // namespace globalWorldCupOps

} // namespace ok
