// The match-settings panel: power-ups on or off, the weather, and the panel sliding in and out.
#include "customization/Customization.hpp"

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {

constexpr float kSlide = 0.35f;
constexpr Vec3 kPanelRest{0, 24.00032f, 0};
constexpr const char* kPowerUpTexts[] = {"ON", "OFF"};
constexpr const char* kWeatherTexts[] = {"NORMAL", "RAIN", "SNOW"};

void setTexts(const std::vector<Label*>& labels, const char* text) {
    for (Label* l : labels)
        if (l) l->text = text;
}

} // namespace

void Customization::showMatchSettings() {
    const int powerUps = store().getInt("powerUpStatus_");
    if (powerUps == 0 || powerUps == 1) setTexts(powerUpTexts, kPowerUpTexts[powerUps]);
    const int weather = store().getInt("weatherStatus_");
    if (weather >= 0 && weather <= 2) setTexts(weatherTexts, kWeatherTexts[weather]);
    // The stored weather is on the pitch from the start, not only after the next press.
    engine().operations().callIfPresent(MainScriptOps::matchSettingsInitialize);
}

void Customization::powerUpToggle() {
    const int was = store().getInt("powerUpStatus_");
    if (was != 0 && was != 1) return;
    store().setInt("powerUpStatus_", 1 - was);
    setTexts(powerUpTexts, kPowerUpTexts[1 - was]);
}

// Right: normal, rain, snow, normal ...; left the other way round.
void Customization::weatherStep(int step) {
    const int was = store().getInt("weatherStatus_");
    if (was >= 0 && was <= 2) {
        const int next = (was + step + 3) % 3;
        store().setInt("weatherStatus_", next);
        setTexts(weatherTexts, kWeatherTexts[next]);
    }
    engine().operations().callIfPresent(MainScriptOps::matchSettingsInitialize);
}

void Customization::MatchSettingsPanelPanelIn() {
    if (!MatchSettingsPanel) return;
    Match* m = match();
    panel::open(*MatchSettingsPanel, MatchSettingsPanel->getComponent<Widget>(), kSlide,
                m ? &m->matchSettingsEnable : nullptr);
    Tween t = scene()
                  .tweens()
                  .moveLocal(MatchSettingsPanel->transform(), kPanelRest, kSlide)
                  .setUpdateUnscaled(true);
    if (!easeCurveIn.empty()) t.setCurve(easeCurveIn);
}

// Switched off once its fade is over.
void Customization::MatchSettingsPanelPanelOut() {
    if (!MatchSettingsPanel) return;
    Match* m = match();
    panel::close(*MatchSettingsPanel, MatchSettingsPanel->getComponent<Widget>(), kSlide,
                 m ? &m->matchSettingsEnable : nullptr, kSlide);
    Tween t = scene()
                  .tweens()
                  .moveLocal(MatchSettingsPanel->transform(), kPanelRest, kSlide)
                  .setUpdateUnscaled(true);
    if (!easeCurveOut.empty()) t.setCurve(easeCurveOut);
}

} // namespace ok
