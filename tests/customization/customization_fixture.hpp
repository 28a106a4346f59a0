#pragma once
// The match fixture with the menus, the customise screen and the match-settings panel, weather objects
// and the customisation component on "MainObj", standing in the menu after start-up.
#include "customization/Customization.hpp"
#include "match/MainMenuScript.hpp"
#include "match/match_fixture.hpp"
#include "platform/renderer.hpp"
#include "scene/menus.hpp"

namespace ok::testing {

inline void addCustomization(Scene& s) {
    MainScript& main = *s.findAny("MainObj")->getComponent<MainScript>();
    // Match players that wear outfits, as the ragdolls' torsos do.
    for (const char* name : {"BluePlayer1", "RedPlayer1"})
        if (!s.findAny(name)) s.create(name);
    for (const char* name : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"})
        s.create("Base_mesh", s.findAny(name)).addComponent<MeshRenderer>();
    main.rainObj = &s.create("rainObj");
    main.snowObj = &s.create("snowObj");
    main.rainObj->setActive(false);
    main.snowObj->setActive(false);
    buildCustomizeScreens(s, main);
}

struct CustomizeScene : MatchScene {
    void SetUp() override { build(1, addCustomization); }
    void restart() { build(1, addCustomization); }

    Customization& outfits() { return *object("MainObj").getComponent<Customization>(); }
    std::string wornBy(const char* player) {
        return object(player)
            .transform()
            .find("Base_mesh")
            ->gameObject()
            .getComponent<MeshRenderer>()
            ->material.mainTexture;
    }
    std::string previewOf(const char* slotName) {
        GameObject& figure = object(slotName);
        return figure.transform().find("Base_mesh")->gameObject().getComponent<Sprite>()->spriteName;
    }
    bool shown(const char* name) { return object(name).activeInHierarchy(); }
    void openOnePlayer() {
        call(MainMenuScriptOps::onePlayerStart);
        frames(1);
    }
};

} // namespace ok::testing
