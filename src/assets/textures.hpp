#pragma once
// The game's pictures, drawn by code at start-up: outfits, flags, coin frames, arrows, panels, icons,
// the ball and the pitch. Every generator is deterministic: the same call gives the same bytes.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace ok {

// RGBA8 pixels, row 0 at the top, not premultiplied.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return w == 0 || h == 0; }
    Color pixel(int x, int y) const;
};

constexpr int kOutfitCount = 40;
constexpr int kOutfitSize = 64;
constexpr int kFlagWidth = 120;
constexpr int kFlagHeight = 80;
constexpr int kCoinFrames = 8;
constexpr int kIconSize = 64;

// Outfit 0 is the team's own plain colour; 1 to 39 are patterns, the same for both teams.
Image outfitTexture(int index, Color teamColour);
Color blueTeamColour();
Color redTeamColour();
Image defaultRedOutfit(); // the red team's outfit 0

// The league's 48 countries and the tournament's 16 (IOC codes, which are also the flag sprite names).
const std::vector<std::string>& leagueCountries();
const std::vector<std::string>& tournamentCountries();
Image flagTexture(std::string_view ioc); // empty for a code without a flag

Image coinFrame(int frame); // 1 to 8: one turn of a spinning gold coin
Image ballTexture();        // equirectangular: u around the equator, v from pole to pole
Image pitchTexture();       // the pitch seen from above, its length along u, with stripes and lines

// White (tintable) interface pictures: arrows, panels, icons; and the two "aut" banners.
const std::vector<std::string>& uiSpriteNames();
Image uiSprite(std::string_view name); // empty for an unknown name

// The power-up pickups, each named after its pickup ("GREENpowerupHeadOwnIncrease" ...), and
// "pickupBurst", the burst where the ball collects one.
const std::vector<std::string>& powerUpSpriteNames();
Image powerUpSprite(std::string_view name); // empty for an unknown name

// Every picture by sprite name: "outfit0" … "outfit39" (blue team's outfit 0), "outfitRed" (red
// team's outfit 0), the IOC codes, "gold1" … "gold8", "arrowLeft", "arrowRight", "arrowUp",
// "arrowDown", "white", "circle", "shadow", "panel", "panelBorder", "button", "blueAut", "redAut",
// "iconPlay", "iconPause", "iconMenu", "iconRematch", "iconSettings", "iconMusic", "iconSound",
// "iconShop", "iconTrophy", "iconGlobe", "iconLock", "iconTick", "iconClose", "ball", "pitch", and
// the power-up pictures.
class SpriteLibrary {
  public:
    // Built on first use, once for the process.
    static const SpriteLibrary& instance();

    const Image* get(std::string_view name) const;
    std::vector<std::string> names() const; // sorted
    size_t size() const { return images_.size(); }
    // Hands every picture over (to the renderer, which then holds the only copy).
    std::map<std::string, Image, std::less<>> takeImages() && { return std::move(images_); }

    SpriteLibrary(); // draws everything; prefer instance()

  private:
    std::map<std::string, Image, std::less<>> images_;
};

std::string outfitSpriteName(int index); // "outfit<index>"

} // namespace ok
