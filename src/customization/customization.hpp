#pragma once
// What the rest of the game reaches of the customise and match-settings screens on "MainObj".
#include "platform/names.hpp"

namespace ok {

// The customisation component's operations (the component is not built yet).
namespace CustomizationOps {
inline constexpr OperationName closeCustomize{"Customization.closeCustomize"};
inline constexpr OperationName MatchSettingsPanelPanelOut{"Customization.MatchSettingsPanelPanelOut"};
inline constexpr OperationName randomCustFormsNormal{"Customization.randomCustFormsNormal"};
inline constexpr OperationName randomCustFormsTournament{"Customization.randomCustFormsTournament"};
inline constexpr OperationName successcloseCustomize{"Customization.successcloseCustomize"};
} // namespace CustomizationOps

} // namespace ok
