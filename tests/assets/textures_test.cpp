/*
 * Checks the generated images (outfits, flags, coins, interface sprites) by their pixels, with no
 * reference pictures. Small helpers reduce images to numbers, such as mean difference, average
 * colour or count of opaque pixels, and the tests put limits on these. The limits work both ways:
 * images meant to be told apart must differ by enough, while plain colours and flag spots must lie
 * close to the expected value. The sprite library is checked separately, for holding an image
 * under each name the test lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "assets/textures.hpp"

using namespace ok;

namespace {

// Mean absolute difference per channel, 0 to 255.
double difference(const Image& a, const Image& b) {
    // Images of different size count as wholly different, which also keeps the loop from reading
    // past the smaller one.
    if (a.w != b.w || a.h != b.h) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

// Alpha is left out of the mean and returned as 1, so transparent pixels weigh as much as opaque
// ones.
Color average(const Image& image) {
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            Color c = image.pixel(x, y);
            r += c.r, g += c.g, b += c.b;
        }
    double n = double(image.w) * image.h;
    return {float(r / n), float(g / n), float(b / n), 1};
}

// Sum over three channels of 0 to 1, so black to white is 3; alpha is ignored. The limits in the
// tests are on this sum, not on one channel.
float colourDistance(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// League codes come first, then tournament codes; a code in both lists appears twice.
std::vector<std::string> allFlagNames() {
    std::vector<std::string> names = leagueCountries();
    names.insert(names.end(), tournamentCountries().begin(), tournamentCountries().end());
    return names;
}

TEST(Textures, EveryGeneratorGivesTheSameBytesTwice) {
    const std::vector<std::pair<std::string, std::function<Image()>>> generators = {
        {"outfit 0", [] { return outfitTexture(0, blueTeamColour()); }},
        {"outfit 22", [] { return outfitTexture(22, blueTeamColour()); }}, // noise-based camouflage
        {"outfit 39", [] { return outfitTexture(39, redTeamColour()); }},
        {"red default", defaultRedOutfit},
        {"flag KOR", [] { return flagTexture("KOR"); }},
        {"flag USA", [] { return flagTexture("USA"); }},
        {"coin", [] { return coinFrame(3); }},
        {"icon", [] { return uiSprite("iconSettings"); }},
        {"ball", ballTexture},
        {"pitch", pitchTexture},
    };
    for (auto& [name, make] : generators) {
        Image first = make(), second = make();
        // Two empty images would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first.rgba, second.rgba) << name;
    }
}

TEST(Textures, TheLibraryHoldsEverySpriteTheGameNames) {
    const SpriteLibrary& library = SpriteLibrary::instance();
    // Flags are stored under their bare country code. Outfits are numbered from 0 but coin frames
    // from 1, hence the different loops below.
    std::vector<std::string> expected = allFlagNames();
    for (int i = 0; i < kOutfitCount; ++i)
        expected.push_back(outfitSpriteName(i));
    for (int f = 1; f <= kCoinFrames; ++f)
        expected.push_back("gold" + std::to_string(f));
    for (const char* name :
         {"outfitRed",    "arrowLeft", "arrowRight", "blueAut",   "redAut",     "panel",
          "button",       "white",     "iconPlay",   "iconPause", "iconMenu",   "iconRematch",
          "iconSettings", "iconMusic", "iconSound",  "iconShop",  "iconTrophy", "iconGlobe",
          "iconLock",     "iconTick",  "iconClose",  "ball",      "pitch"})
        expected.push_back(name);
    for (const std::string& name : expected) {
        const Image* image = library.get(name);
        ASSERT_NE(image, nullptr) << name;
        // Four bytes a pixel, with no padding between rows.
        EXPECT_EQ(image->rgba.size(), size_t(image->w) * size_t(image->h) * 4) << name;
    }
    // One past the last outfit, then a code that belongs to no country: both must give null, not a
    // substitute image.
    EXPECT_EQ(library.get("outfit40"), nullptr);
    EXPECT_EQ(library.get("XYZ"), nullptr);
    EXPECT_EQ(library.names().size(), library.size());
}

TEST(Textures, OutfitsAreClearlyDifferentFromEachOther) {
    std::vector<Image> outfits;
    for (int i = 0; i < kOutfitCount; ++i)
        outfits.push_back(outfitTexture(i, blueTeamColour()));
    outfits.push_back(defaultRedOutfit());
    // Each pair is compared once. The difference is averaged over alpha too, so for two fully
    // opaque images a result of 12 takes a mean difference of 16 in the colour channels.
    for (size_t a = 0; a < outfits.size(); ++a)
        for (size_t b = a + 1; b < outfits.size(); ++b)
            EXPECT_GT(difference(outfits[a], outfits[b]), 12.0) << "outfits " << a << " and " << b;
}

TEST(Textures, OutfitZeroIsThePlainTeamColour) {
    // The third colour belongs to neither team, which shows that the outfit follows the colour
    // passed in.
    for (Color team : {blueTeamColour(), redTeamColour(), Color::rgb(0x20C040)}) {
        Image plain = outfitTexture(0, team);
        EXPECT_LT(colourDistance(average(plain), team), 0.08f);
        // The average alone would accept a pattern whose light and dark parts cancel out, so two
        // distant pixels are compared as well.
        Color corner = plain.pixel(0, 0), middle = plain.pixel(plain.w / 2, plain.h / 2);
        EXPECT_LT(colourDistance(corner, middle), 0.12f) << "no pattern on outfit 0";
    }
    EXPECT_LT(colourDistance(average(defaultRedOutfit()), redTeamColour()), 0.08f);
    // Outfits 1 to 39 are the same for both teams.
    EXPECT_EQ(outfitTexture(7, blueTeamColour()).rgba, outfitTexture(7, redTeamColour()).rgba);
}

TEST(Flags, ExistForEveryCountryAndAreOpaqueAndDistinct) {
    ASSERT_EQ(leagueCountries().size(), 48u);
    ASSERT_EQ(tournamentCountries().size(), 16u);
    std::vector<Image> flags;
    for (const std::string& code : allFlagNames()) {
        Image flag = flagTexture(code);
        ASSERT_EQ(flag.w, kFlagWidth) << code;
        ASSERT_EQ(flag.h, kFlagHeight) << code;
        // Alpha is the fourth byte of each pixel, so the walk starts at 3 and steps by 4.
        for (size_t i = 3; i < flag.rgba.size(); i += 4)
            ASSERT_EQ(flag.rgba[i], 255) << code;
    }
    // Only league flags are collected here, so that flags[a] matches leagueCountries()[a] in the
    // failure text.
    for (const std::string& code : leagueCountries())
        flags.push_back(flagTexture(code));
    for (size_t a = 0; a < flags.size(); ++a)
        for (size_t b = a + 1; b < flags.size(); ++b)
            EXPECT_GT(difference(flags[a], flags[b]), 3.0)
                << leagueCountries()[a] << " " << leagueCountries()[b];
    EXPECT_TRUE(flagTexture("XXX").empty());
}

// Spot colours that make each flag what it is: bands the right way round, emblems in place.
TEST(Flags, ShowTheirCountrysColoursWhereTheyBelong) {
    struct Spot {
        const char* code;
        // Position as a fraction of width and height from the top left corner; it must stay below
        // 1 or the pixel index would leave the image.
        float u, v;
        unsigned colour;
    };
    // Spots sit well inside a band or emblem. For USA, v 0.02 falls in the top red stripe, since
    // each of the 13 is about 0.077 high.
    const Spot spots[] = {
        {"FRA", 0.1f, 0.5f, 0x002395},  {"FRA", 0.9f, 0.5f, 0xED2939},   {"GER", 0.5f, 0.1f, 0x000000},
        {"GER", 0.5f, 0.9f, 0xFFCE00},  {"JPN", 0.5f, 0.5f, 0xBC002D},   {"JPN", 0.05f, 0.05f, 0xFFFFFF},
        {"SUI", 0.5f, 0.5f, 0xFFFFFF},  {"SUI", 0.05f, 0.05f, 0xDA291C}, {"ITA", 0.1f, 0.5f, 0x009246},
        {"NED", 0.5f, 0.9f, 0x21468B},  {"POL", 0.5f, 0.1f, 0xFFFFFF},   {"POL", 0.5f, 0.9f, 0xDC143C},
        {"SWE", 0.36f, 0.1f, 0xFECC02}, {"SWE", 0.1f, 0.1f, 0x006AA7},   {"BRA", 0.5f, 0.05f, 0x009C3B},
        {"BRA", 0.25f, 0.5f, 0xFFDF00}, {"CZE", 0.05f, 0.5f, 0x11457E},  {"UKR", 0.5f, 0.1f, 0x0057B7},
        {"USA", 0.9f, 0.02f, 0xB22234}, {"GBR", 0.5f, 0.5f, 0xC8102E},   {"CAN", 0.05f, 0.5f, 0xD80621},
        {"CAN", 0.5f, 0.1f, 0xFFFFFF},  {"TUR", 0.9f, 0.5f, 0xE30A17},   {"ARG", 0.5f, 0.1f, 0x74ACDF},
    };
    for (const Spot& s : spots) {
        Image flag = flagTexture(s.code);
        Color seen = flag.pixel(int(s.u * float(flag.w)), int(s.v * float(flag.h)));
        // 0.06 is about 15 steps of 255, shared by the three channels.
        EXPECT_LT(colourDistance(seen, Color::rgb(s.colour)), 0.06f) << s.code << " at " << s.u << "," << s.v;
    }
}

int opaquePixels(const Image& image) {
    int n = 0;
    // Counts pixels more than half opaque, so faint smoothed edges do not add to the area.
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        n += image.rgba[i] > 128;
    return n;
}

// The visible area stands for the angle of the coin. Index f - 1 in coverage holds frame f, so
// index 0 is the coin face on and index 4, frame 5, is edge on.
TEST(Coins, EightFramesOfOneTurn) {
    std::vector<int> coverage;
    for (int f = 1; f <= kCoinFrames; ++f)
        coverage.push_back(opaquePixels(coinFrame(f)));
    // Face on, turning to edge on at the middle frame, and back.
    for (int f = 1; f < 4; ++f)
        EXPECT_LT(coverage[size_t(f)], coverage[size_t(f - 1)]) << f;
    EXPECT_LT(coverage[4], coverage[0] / 6);
    for (int f = 5; f < kCoinFrames; ++f)
        EXPECT_GT(coverage[size_t(f)], coverage[size_t(f - 1)]) << f;
    // Frames 4 and 6 lie one step either side of the edge and must cover the same area to within
    // 5% of the full face.
    EXPECT_NEAR(coverage[3], coverage[5], coverage[0] / 20);
    // Mirrored frames cover nearly the same area, so a direct comparison is needed to show that
    // they are still different pictures.
    for (int a = 0; a < kCoinFrames; ++a)
        for (int b = a + 1; b < kCoinFrames; ++b)
            EXPECT_GT(difference(coinFrame(a + 1), coinFrame(b + 1)), 0.5);
}

TEST(UiSprites, AreWhiteSoWidgetsCanTintThem) {
    for (const std::string& name : uiSpriteNames()) {
        Image sprite = uiSprite(name);
        ASSERT_FALSE(sprite.empty()) << name;
        EXPECT_GT(opaquePixels(sprite), 0) << name;
        // Only icons and arrows must be pure white; other sprites need just some opaque pixels.
        if (name.rfind("icon", 0) == 0 || name.rfind("arrow", 0) == 0)
            for (int y = 0; y < sprite.h; ++y)
                for (int x = 0; x < sprite.w; ++x) {
                    Color c = sprite.pixel(x, y);
                    // The colour of a fully transparent pixel is never seen, so it may be
                    // anything. White sums to 3, and 2.95 allows about 12 steps of 255 in total
                    // for rounding.
                    if (c.a > 0) {
                        ASSERT_GT(c.r + c.g + c.b, 2.95f) << name << " at " << x << "," << y;
                    }
                }
    }
    EXPECT_TRUE(uiSprite("nothing").empty());
}

TEST(UiSprites, ArrowsPointTheirWay) {
    // The head of an arrow is its widest part: more ink on that side.
    auto inkBalance = [](const Image& image, bool horizontal) {
        // Sums alpha in each half and returns second minus first, so a positive result means more
        // ink on the right or at the bottom. With an odd size the middle line goes to the second
        // half: of 5 columns, 0 and 1 are first and 2 to 4 second.
        double before = 0, after = 0;
        for (int y = 0; y < image.h; ++y)
            for (int x = 0; x < image.w; ++x) {
                float a = image.pixel(x, y).a;
                bool first = horizontal ? x < image.w / 2 : y < image.h / 2;
                (first ? before : after) += a;
            }
        return after - before;
    };
    EXPECT_GT(inkBalance(uiSprite("arrowRight"), true), 0);
    EXPECT_LT(inkBalance(uiSprite("arrowLeft"), true), 0);
    EXPECT_GT(inkBalance(uiSprite("arrowDown"), false), 0);
    EXPECT_LT(inkBalance(uiSprite("arrowUp"), false), 0);
}

} // namespace
