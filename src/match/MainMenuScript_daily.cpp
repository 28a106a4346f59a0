// The main menu's part of the daily reward (its canvas, the claimed amount, the closing) and the
// turning gold-coin icons.
#include <string>

#include "match/GoldRewards.hpp"
#include "match/MainMenuScript.hpp"
#include "match/MainScript.hpp"
#include "platform/panel.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {
constexpr float kCanvasFade = 0.25f;
constexpr float kCanvasCloseFade = 0.35f;
constexpr double kCoinsBeforeCanvasBack = 1.25;
constexpr double kIconFrame = 0.1;
constexpr int kIconFrames = 8;
} // namespace

void MainMenuScript::fadeCanvas(float alpha, float seconds, bool responds) {
    if (Canvas_) panel::fade(*Canvas_, alpha, seconds);
    for (Button* b : canvasButtons)
        if (b) b->colliderEnabled = responds;
}

void MainMenuScript::dailyAc() {
    fadeCanvas(1, kCanvasFade, true);
}

void MainMenuScript::closeDailyFull() {
    fadeCanvas(0, kCanvasCloseFade, false);
    call(MainScriptOps::dailyRewPanelClose);
}

// The prize is already stored with its claim; this shows it and flies its coins.
Routine MainMenuScript::claimclaim(int GoldAmounth) {
    if (m) m->dailyRewardcanClosable = false;
    fadeCanvas(0, kCanvasFade, false);
    const std::string text = "YOU GOT [FFff00]" + std::to_string(GoldAmounth) + " [-]COINS!!!";
    for (Label* l : {dailyrewLabelAmounthtext1, dailyrewLabelAmounthtext2})
        if (l) l->text = text;
    co_await wait(kCanvasFade);
    if (auto* gold = findComponent<GoldRewards>("MainObj"))
        gold->startRoutine(GoldRewardsRoutines::gainGoldAnimDailyRew, GoldAmounth);
    co_await wait(kCoinsBeforeCanvasBack);
    fadeCanvas(1, kCanvasFade, true);
    co_await wait(kCanvasFade);
    if (m) m->dailyRewardcanClosable = true;
}

// The icons stand still while a one- or two-player match runs; elsewhere they turn through eight frames.
Routine MainMenuScript::goldSpriteTurner() {
    for (;;) {
        co_await endOfFrame();
        if (m && (m->_1player || m->_2players)) continue;
        for (int frame = 1; frame <= kIconFrames; ++frame) {
            for (Sprite* icon : goldSpriteObj)
                if (icon) icon->spriteName = "gold" + std::to_string(frame);
            co_await wait(kIconFrame);
        }
    }
}

} // namespace ok
