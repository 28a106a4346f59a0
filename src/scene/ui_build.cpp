/*
 * Creates the widgets that the screen builders share. Larger pieces are put together from smaller
 * ones: a face button is a plain button with child sprites and a label, and a panel is a
 * full-screen widget with a backdrop and a card as children. Each helper returns a reference, so
 * callers can adjust the result further.
 */
#include "scene/ui_build.hpp"

#include <algorithm>

namespace ok {

Label& addLabel(Scene& scene, const char* name, GameObject* parent, Vec3 pos, const char* text,
                float fontSize, int depth) {
    Label& l = addWidget<Label>(scene, name, parent, pos, {300, fontSize * 1.4f}, depth);
    l.text = text;
    l.fontSize = fontSize;
    l.shadow = true;
    return l;
}

Button& addButton(Scene& scene, const char* name, GameObject* parent, Vec3 pos, Vec2 size, int depth) {
    return addWidget<Button>(scene, name, parent, pos, size, depth);
}

Button& addFaceButton(Scene& scene, const char* name, GameObject* parent, Vec3 pos, Vec2 size, int depth,
                      const char* caption, const char* icon) {
    Button& b = addButton(scene, name, parent, pos, size, depth);
    addWidget<Sprite>(scene, "face", &b.gameObject(), {}, size, depth).spriteName = "button";
    if (icon) {
        // The icon takes 60% of the shorter side. On a 300 x 70 button with a caption, side is 42
        // and x is -150 + 33.6 = -116.4, leaving 12.6 to the left edge.
        const float side = std::min(size.x, size.y) * 0.6f;
        const Vec3 at = caption ? Vec3{-size.x / 2 + side * 0.8f, 0, 0} : Vec3{};
        Sprite& mark = addWidget<Sprite>(scene, "icon", &b.gameObject(), at, {side, side}, depth + 1);
        mark.spriteName = icon;
        mark.color = kCaptionInk;
    }
    if (caption) {
        // A layer above the icons: the screen's faces, icons and captions each draw as one batch.
        Label& text = addLabel(scene, "caption", &b.gameObject(), {}, caption, size.y * 0.42f, depth + 2);
        text.size.x = size.x;
        text.color = kCaptionInk;
        text.shadow = false;
    }
    return b;
}

Sprite& addBackdrop(Scene& scene, Widget& panel, float darkness) {
    Sprite& dim = addWidget<Sprite>(scene, "backdrop", &panel.gameObject(), {}, panel.size, panel.depth);
    // No picture: a plain full-screen quad is folded into one tint of everything beneath it.
    dim.color = Color::rgb(0x000000, darkness);
    // Needed because the backdrop, not the panel, is what stops presses from reaching buttons
    // underneath.
    dim.blocksPresses = true;
    return dim;
}

Widget& addPanel(Scene& scene, const char* objectName, const char* widgetName, GameObject& root, Vec2 size,
                 int depth, float backdrop) {
    GameObject& obj = scene.create(objectName, &root);
    // The widget spans the canvas whatever the card's size, since addBackdrop copies its size and
    // depth.
    Widget& panel = addWidget<Widget>(scene, widgetName, &obj, {}, {kCanvasWidth, kCanvasHeight}, depth);
    addBackdrop(scene, panel, backdrop);
    Sprite& card = addWidget<Sprite>(scene, "card", &panel.gameObject(), {}, size, depth);
    card.spriteName = "panel";
    card.color = kPanelInk;
    panel.alpha = 0;
    return panel;
}

GameObject& panelObject(Widget& panel) {
    // Relies on the nesting made by addPanel; the widget must have a parent.
    return panel.transform().parent()->gameObject();
}

void bindClick(Button& b, OperationName operation, Value argument) {
    // Appends, so binding a button twice keeps both operations.
    b.onClick.push_back({std::string(operation.text), std::move(argument)});
}

GameObject& hidden(GameObject& o) {
    o.setActive(false);
    return o;
}

} // namespace ok
