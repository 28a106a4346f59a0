#pragma once
// UI widgets on a virtual 1280 x 720 canvas (origin at the centre, y up). A widget's position is its
// object's local position in canvas units; its drawn alpha is its own times its parents' alphas.
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/routine.hpp"
#include "platform/scene.hpp"

namespace ok {

class Widget : public Component {
  public:
    float alpha = 1;
    Color color = Color::white(); // tint; its alpha multiplies `alpha`
    Vec2 size{100, 40};
    int depth = 0; // higher draws on top

    // Alpha as drawn: own alpha and tint times every ancestor widget's.
    float finalAlpha() const;
};

class Label : public Widget {
  public:
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 28;
    Align align = Align::Center;
};

class Sprite : public Widget {
  public:
    std::string spriteName;
    bool flipX = false;
};

class ProgressBar : public Widget {
  public:
    float value = 1; // 0 to 1
    Color fillColor = Color::rgb(0x33dd55);
};

// A pressable area. Presses and releases call operations by name; a held press is one press and one
// release. Hit-testing respects `colliderEnabled` and the object's active state, not its alpha.
class Button : public Widget {
  public:
    struct Binding {
        std::string operation;
        Value argument;
    };
    bool colliderEnabled = true;
    std::vector<Binding> onPress;
    std::vector<Binding> onRelease;
    std::vector<Binding> onClick; // release over the button after a press on it

    void press();
    void release(bool over);

  private:
    void fire(const std::vector<Binding>& bindings);
    bool pressed_ = false;
};

} // namespace ok
