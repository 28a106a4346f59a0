#include "platform/ui.hpp"

#include "platform/engine.hpp"

namespace ok {

float Widget::finalAlpha() const {
    float a = alpha * color.a;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (const Widget* w = t->gameObject().getComponent<Widget>()) a *= w->alpha * w->color.a;
    return a;
}

void Button::press() {
    pressed_ = true;
    fire(onPress);
}

void Button::release(bool over) {
    if (!pressed_) return;
    pressed_ = false;
    fire(onRelease);
    if (over) fire(onClick);
}

void Button::fire(const std::vector<Binding>& bindings) {
    // Copy: an operation may rebind this button.
    auto copy = bindings;
    for (const auto& b : copy) engine().operations().call(b.operation, b.argument);
}

} // namespace ok
