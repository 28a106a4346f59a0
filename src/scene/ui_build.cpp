/*
 * Assembles the interface from small widgets, with larger pieces built on smaller ones: a face
 * button is a button with sprite and label children, and a panel is an outer object holding a
 * full-screen widget with its backdrop and card. Depths passed in are base layers, and the
 * builders add one or two for parts that must show in front. The returned references let callers
 * adjust a widget after it is built.
 */
#include "scene/ui_build.hpp"

#include <algorithm>

namespace ok {

Label& addLabel(Scene& scene, const char* name, GameObject* parent, Vec3 pos, const char* text,
                float fontSize, int depth) {
    // The height follows the font, so size 30 gives 42, but the width is a fixed 300 that longer
    // texts must replace.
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
        // The icon takes 60% of the shorter side. Alone it is centred; beside a caption it moves
        // left: on a 300 by 70 button it is 42 wide at x -150 + 33.6 = -116.4.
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

// Copies the panel's size and depth as they are now, so later changes to the panel do not carry
// over.
Sprite& addBackdrop(Scene& scene, Widget& panel, float darkness) {
    Sprite& dim = addWidget<Sprite>(scene, "backdrop", &panel.gameObject(), {}, panel.size, panel.depth);
    // No picture: a plain full-screen quad is folded into one tint of everything beneath it.
    dim.color = Color::rgb(0x000000, darkness);
    dim.blocksPresses = true;
    return dim;
}

Widget& addPanel(Scene& scene, const char* objectName, const char* widgetName, GameObject& root, Vec2 size,
                 int depth, float backdrop) {
    GameObject& obj = scene.create(objectName, &root);
    Widget& panel = addWidget<Widget>(scene, widgetName, &obj, {}, {kCanvasWidth, kCanvasHeight}, depth);
    addBackdrop(scene, panel, backdrop);
    Sprite& card = addWidget<Sprite>(scene, "card", &panel.gameObject(), {}, size, depth);
    card.spriteName = "panel";
    card.color = kPanelInk;
    // Invisible until something raises the alpha, even when its object is active.
    panel.alpha = 0;
    return panel;
}

// Relies on the parent that addPanel creates; a widget without one must not be passed.
GameObject& panelObject(Widget& panel) {
    return panel.transform().parent()->gameObject();
}

void bindClick(Button& b, OperationName operation, Value argument) {
    // Appends, so binding twice leaves two entries on the button.
    b.onClick.push_back({std::string(operation.text), std::move(argument)});
}

GameObject& hidden(GameObject& o) {
    o.setActive(false);
    return o;
}

namespace {

constexpr Color kSkin = Color::rgb(0xf0c090);
constexpr Color kShorts = Color::rgb(0x2a2a33);

void figurePart(Scene& scene, const char* name, GameObject& figure, Vec3 at, Vec2 size, int depth,
                Color colour, const char* sprite = "white") {
    Sprite& s = addWidget<Sprite>(scene, name, &figure, at, size, depth);
    s.spriteName = sprite;
    s.color = colour;
}

} // namespace

// Parts are placed in unscaled units around a point in the shirt, not the figure's middle: feet
// reach -150 and the head 173, so scale 0.5 stands 161.5 high. The figure takes three layers, from
// depth to depth + 2, with the eyes in front.
GameObject& addFigure(Scene& scene, GameObject& parent, const char* name, Vec3 pos, float scale, int depth) {
    GameObject& figure = scene.create(name, &parent);
    figure.transform().setLocalPosition(pos);
    figure.transform().setLocalScale({scale, scale, 1});
    figurePart(scene, "leftLeg", figure, {-30, -112, 0}, {38, 76}, depth, kSkin);
    figurePart(scene, "rightLeg", figure, {30, -112, 0}, {38, 76}, depth, kSkin);
    figurePart(scene, "shorts", figure, {0, -62, 0}, {124, 44}, depth + 1, kShorts);
    figurePart(scene, "leftArm", figure, {-84, 20, 0}, {36, 120}, depth, kSkin);
    figurePart(scene, "rightArm", figure, {84, 20, 0}, {36, 120}, depth, kSkin);
    // Kept white so that the outfit's picture is not tinted.
    figurePart(scene, "Base_mesh", figure, {0, 20, 0}, {132, 130}, depth + 1, Color::white(), "outfit0");
    figurePart(scene, "head", figure, {0, 130, 0}, {86, 86}, depth + 1, kSkin);
    figurePart(scene, "leftEye", figure, {-16, 136, 0}, {12, 14}, depth + 2, kShorts);
    figurePart(scene, "rightEye", figure, {16, 136, 0}, {12, 14}, depth + 2, kShorts);
    return figure;
}

} // namespace ok
