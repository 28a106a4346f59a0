#pragma once
// Opening and closing panels, the one way every component does it. Opening activates the panel's
// object, raises its open flag and fades a widget in; closing lowers the flag, fades the widget out and
// deactivates the object once the fade is over, so an invisible panel's buttons take no presses. A
// panel opened again while its deactivation is still pending stays open. Fades and the deactivation run
// in real time: a panel works the same while the game is paused.
#include "platform/scene.hpp"

namespace ok {

class Widget;

namespace panel {

inline constexpr float kDeactivateAfter = 0.3f;

// `faded` may be null (nothing to fade) and so may `flag`.
void open(GameObject& object, Widget* faded, float seconds, bool* flag = nullptr);
void close(GameObject& object, Widget* faded, float seconds, bool* flag = nullptr,
           float deactivateAfter = kDeactivateAfter);
// Deactivates the object after `seconds` unless it is opened (or this is asked again) meanwhile.
void deactivateAfter(GameObject& object, float seconds = kDeactivateAfter);
// A fade of the widget that replaces any fade the helper started on it before.
void fade(Widget& widget, float alpha, float seconds);
bool deactivationPending(const GameObject& object);

} // namespace panel
} // namespace ok
