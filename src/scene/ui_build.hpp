#pragma once
// Small builders for the scene's interface: widgets on the 1280 x 720 canvas, labels, buttons with a
// face, panel backdrops and click bindings. The layout values stay with each screen's builder.
#include <string>

#include "platform/names.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"

namespace ok {

inline constexpr Color kCaptionInk = Color::rgb(0x243447);
inline constexpr Color kPanelInk = Color::rgb(0x16324f);
inline constexpr Color kTitleInk = Color::rgb(0xffd23f);

template <class W>
W& addWidget(Scene& scene, const char* name, GameObject* parent, Vec3 pos, Vec2 size, int depth) {
    GameObject& o = scene.create(name, parent);
    o.transform().setLocalPosition(pos);
    W& w = o.addComponent<W>();
    w.size = size;
    w.depth = depth;
    return w;
}

// A label with a soft shadow, sized to one line of its font.
Label& addLabel(Scene& scene, const char* name, GameObject* parent, Vec3 pos, const char* text,
                float fontSize, int depth);
Button& addButton(Scene& scene, const char* name, GameObject* parent, Vec3 pos, Vec2 size, int depth);
// A button that shows itself: a rounded face with a caption or an icon.
Button& addFaceButton(Scene& scene, const char* name, GameObject* parent, Vec3 pos, Vec2 size, int depth,
                      const char* caption, const char* icon = nullptr);
// A panel's dimmed backdrop, which also keeps presses from the buttons beneath the panel. It is a child
// so that the panel's own tint does not fade its contents.
Sprite& addBackdrop(Scene& scene, Widget& panel, float darkness);

// A dialog: the object `objectName` holding the faded full-screen widget `widgetName` (alpha 0) with a
// backdrop and a framed card of `size`. Returns the widget; its object is panelObject(widget).
Widget& addPanel(Scene& scene, const char* objectName, const char* widgetName, GameObject& root, Vec2 size,
                 int depth, float backdrop);
GameObject& panelObject(Widget& panel);

void bindClick(Button& b, OperationName operation, Value argument = {});

GameObject& hidden(GameObject& o);

// A flat blocky boxer like the ones on the pitch, `scale` times the customise screen's size; its
// "Base_mesh" shirt wears the outfit.
GameObject& addFigure(Scene& scene, GameObject& parent, const char* name, Vec3 pos, float scale, int depth);

} // namespace ok
