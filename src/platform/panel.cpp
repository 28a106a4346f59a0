/*
 * Runs panel fades and delayed deactivation as tweens remembered in a component on the object
 * concerned. open() and close() change the flag at once and leave the rest to fade() and
 * deactivateAfter(), which replace their own earlier tween.
 */
#include "platform/panel.hpp"

#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace ok::panel {

namespace {

// Kept on the object it concerns: the tweens the helper has running for it.
class PanelTweens : public Component {
  public:
    Tween fade;
    Tween deactivation;
};

// Adds the component on first use, so objects need no setup.
PanelTweens& tweensOf(GameObject& object) {
    if (auto* t = object.getComponent<PanelTweens>()) return *t;
    return object.addComponent<PanelTweens>();
}

} // namespace

void fade(Widget& widget, float alpha, float seconds) {
    PanelTweens& t = tweensOf(widget.gameObject());
    t.fade.kill();
    t.fade = fadeAlpha(widget, alpha, seconds).setUpdateUnscaled(true);
}

void open(GameObject& object, Widget* faded, float seconds, bool* flag) {
    // Without this, a close still in progress would hide the reopened panel.
    tweensOf(object).deactivation.kill();
    object.setActive(true);
    if (flag) *flag = true;
    if (faded) fade(*faded, 1, seconds);
}

void close(GameObject& object, Widget* faded, float seconds, bool* flag, float after) {
    if (flag) *flag = false;
    if (faded) fade(*faded, 0, seconds);
    // Runs independently of the fade, so an after shorter than seconds cuts the fade off.
    deactivateAfter(object, after);
}

void deactivateAfter(GameObject& object, float seconds) {
    PanelTweens& t = tweensOf(object);
    t.deactivation.kill();
    GameObject* target = &object;
    // The tweened value is discarded; the tween serves only as a timer for onComplete.
    t.deactivation = object.scene()
                         .tweens()
                         .value(0, 1, seconds, [](float) {})
                         .setUpdateUnscaled(true)
                         .setLink(object)
                         .onComplete([target] { target->setActive(false); });
}

// Only looks the component up: an object no helper has touched has nothing pending.
bool deactivationPending(const GameObject& object) {
    auto* t = object.getComponent<PanelTweens>();
    return t && t->deactivation.isActive();
}

} // namespace ok::panel
