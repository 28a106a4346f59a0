#pragma once
// What the rest of the game reaches of the customise and match-settings screens on "MainObj": the flow
// the customise screen serves, the confirmed outfit of each slot, and the component's operations.
#include <cstddef>
#include <string>

#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

class Outfits : public Component {
  public:
    // "1" one player, "2" two players or computer against computer; "" until the main menu sets it.
    std::string currentStartStatus;
    // Copies of the confirmed outfit keys, refreshed when the slots are dressed.
    int sira_bluepivot = 0;
    int sira_blueguard = 0;
    int sira_redpivot = 0;
    int sira_redguard = 0;

    // The catalogue's size: outfits are numbered from 0 to outfitCount() - 1.
    virtual int outfitCount() const = 0;
    // Puts outfit `outfit` of a team's list on a figure; the red list's outfit 0 is the red default.
    virtual void dressFigure(GameObject& figure, bool blueTeam, int outfit) const = 0;

    // Writes a gold total into every gold counter of the menus.
    virtual void showGold(int gold) = 0;
    virtual size_t goldLabelCount() const = 0;
};

namespace CustomizationOps {
inline constexpr OperationName openCustomize{"Customization.openCustomize"};
inline constexpr OperationName closeCustomize{"Customization.closeCustomize"};
inline constexpr OperationName successcloseCustomize{"Customization.successcloseCustomize"};
inline constexpr OperationName formakontrol{"Customization.formakontrol"};
inline constexpr OperationName bluepivotStart{"Customization.bluepivotStart"};
inline constexpr OperationName blueguardStart{"Customization.blueguardStart"};
inline constexpr OperationName redpivotStart{"Customization.redpivotStart"};
inline constexpr OperationName redguardStart{"Customization.redguardStart"};
inline constexpr OperationName bluepivot{"Customization.bluepivot"};
inline constexpr OperationName blueguard{"Customization.blueguard"};
inline constexpr OperationName redpivot{"Customization.redpivot"};
inline constexpr OperationName redguard{"Customization.redguard"};
inline constexpr OperationName bluepivotRight{"Customization.bluepivotRight"};
inline constexpr OperationName bluepivotLeft{"Customization.bluepivotLeft"};
inline constexpr OperationName blueguardRight{"Customization.blueguardRight"};
inline constexpr OperationName blueguardLeft{"Customization.blueguardLeft"};
inline constexpr OperationName redpivotRight{"Customization.redpivotRight"};
inline constexpr OperationName redpivotLeft{"Customization.redpivotLeft"};
inline constexpr OperationName redguardRight{"Customization.redguardRight"};
inline constexpr OperationName redguardLeft{"Customization.redguardLeft"};
inline constexpr OperationName BuyFormbluepivot{"Customization.BuyFormbluepivot"};
inline constexpr OperationName BuyFormblueguard{"Customization.BuyFormblueguard"};
inline constexpr OperationName BuyFormredpivot{"Customization.BuyFormredpivot"};
inline constexpr OperationName BuyFormredguard{"Customization.BuyFormredguard"};
inline constexpr OperationName randomCustFormsNormal{"Customization.randomCustFormsNormal"};
inline constexpr OperationName randomCustFormsMulti{"Customization.randomCustFormsMulti"};
inline constexpr OperationName randomCustFormsTournament{"Customization.randomCustFormsTournament"};
inline constexpr OperationName MatchSettingsPanelPanelIn{"Customization.MatchSettingsPanelPanelIn"};
inline constexpr OperationName MatchSettingsPanelPanelOut{"Customization.MatchSettingsPanelPanelOut"};
inline constexpr OperationName powerUpButtonRight{"Customization.powerUpButtonRight"};
inline constexpr OperationName powerUpButtonLeft{"Customization.powerUpButtonLeft"};
inline constexpr OperationName WeatherButtonRight{"Customization.WeatherButtonRight"};
inline constexpr OperationName WeatherButtonLeft{"Customization.WeatherButtonLeft"};
} // namespace CustomizationOps

} // namespace ok
