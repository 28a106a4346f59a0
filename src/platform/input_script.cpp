/*
 * Turns a text of timed steps into a list sorted by frame and replays it by frame number. load
 * hands the file's text to parse, which builds one step per line and adds the place to any error.
 * feed, type and shotsAt each scan the whole list for their own kinds of step and keep no
 * position, so the steps of a frame number that is never asked for are not delivered. For a tap to
 * show in its own frame, feed must run before that frame's beginFrame.
 */
#include "platform/input_script.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/gamepads.hpp"
#include "platform/sdl_keys.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {

// The mouse's pointer: a scripted click is a mouse click.
constexpr int kScriptPointer = 0;

// Digits alone, so a sign is refused. The limit of nine digits keeps the value at most 999999999,
// which fits a 32-bit long, so stol cannot overflow.
bool wholeNumber(const std::string& word, long& out) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9)
        return false;
    out = std::stol(word);
    return true;
}

bool number(const std::string& word, float& out) {
    std::istringstream in(word);
    in >> out;
    // The whole word must be used up: "12px" stops at the p and fails, as does the empty word left
    // by a missing coordinate.
    return in && in.peek() == std::char_traits<char>::eof() && std::isfinite(out);
}

std::string trimmed(std::string_view text) {
    // Dropping the carriage return lets files with Windows line endings parse, since load reads
    // them in binary.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

ScriptStep parseLine(const std::string& line) {
    std::istringstream in(line);
    std::string frameWord, verb;
    in >> frameWord >> verb;
    ScriptStep step;
    if (!wholeNumber(frameWord, step.frame) || step.frame < 1)
        throw InputScriptError("expected a frame number from 1, got '" + frameWord + "'");
    std::string rest;
    // Takes the remainder as one piece, so key names, typed text and file names may contain
    // spaces.
    std::getline(in, rest);
    rest = trimmed(rest);
    if (verb == "click") {
        std::istringstream xy(rest);
        std::string x, y, extra;
        xy >> x >> y >> extra;
        // A third word lands in extra, so "click 10 20 5" is refused rather than cut short.
        if (!number(x, step.canvas.x) || !number(y, step.canvas.y) || !extra.empty())
            throw InputScriptError("expected 'click X Y' with two numbers, got 'click " + rest + "'");
        step.kind = ScriptStep::Kind::Click;
    } else if (verb == "key") {
        auto key = keyNamed(rest);
        if (!key) throw InputScriptError("'" + rest + "' is not a key the game uses");
        step.kind = ScriptStep::Kind::Key;
        step.key = *key;
    } else if (verb == "pad") {
        std::istringstream words(rest);
        std::string slotWord, name, extra;
        words >> slotWord >> name >> extra;
        long slot = 0;
        auto button = padButtonNamed(name);
        if (!wholeNumber(slotWord, slot) || slot >= kMaxPads || !button || !extra.empty())
            throw InputScriptError("expected 'pad SLOT BUTTON' with a slot below " +
                                   std::to_string(kMaxPads) + " and a button the game reads, got 'pad " +
                                   rest + "'");
        step.kind = ScriptStep::Kind::Pad;
        step.padSlot = int(slot);
        step.padButton = *button;
    } else if (verb == "type") {
        if (rest.empty()) throw InputScriptError("expected 'type TEXT', got 'type' alone");
        step.kind = ScriptStep::Kind::Type;
        step.text = rest;
    } else if (verb == "shot") {
        // Five characters is the shortest name with something before the ending: "a.png" passes,
        // ".png" does not.
        if (rest.size() < 5 || !rest.ends_with(".png"))
            throw InputScriptError("expected 'shot FILE.png', got 'shot " + rest + "'");
        step.kind = ScriptStep::Kind::Shot;
        step.file = rest;
    } else {
        throw InputScriptError("expected click, key, pad, type or shot, got '" + verb + "'");
    }
    return step;
}

} // namespace

InputScript InputScript::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputScriptError("cannot read input script " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

InputScript InputScript::parse(std::string_view text, const std::string& origin) {
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        try {
            script.steps_.push_back(parseLine(line));
        } catch (const InputScriptError& e) {
            throw InputScriptError(origin + " line " + std::to_string(number) + ": " + e.what());
        }
    }
    // Stable, so steps of the same frame keep their written order and two type steps insert their
    // text in that order. lastFrame relies on the sorting.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return script;
}

void InputScript::feed(long frame, Input& input, Vec2 screen) const {
    const CanvasFit fit = CanvasFit::of(screen);
    for (const ScriptStep& s : steps_) {
        if (s.frame != frame) continue;
        if (s.kind == ScriptStep::Kind::Click) {
            // Down and up before one frame: the input reports the press now and the release a frame later.
            const Vec2 at = fit.toScreen(s.canvas);
            input.pointerPressed(kScriptPointer, at);
            input.pointerReleased(kScriptPointer, at);
        } else if (s.kind == ScriptStep::Kind::Key) {
            // A key step at frame 5 reads as down and held in frame 5 and up in frame 6. Tapping
            // the same key again at frame 6 gives a second down there and puts the up off to frame
            // 7.
            input.pressKey(s.key);
            input.releaseKey(s.key);
        } else if (s.kind == ScriptStep::Kind::Pad) {
            input.padPressed(s.padSlot, s.padButton);
            input.padReleased(s.padSlot, s.padButton);
        }
    }
}

void InputScript::type(long frame, UiInput& ui) const {
    for (const ScriptStep& s : steps_)
        if (s.frame == frame && s.kind == ScriptStep::Kind::Type)
            ui.queueText({TextEdit::Kind::Insert, s.text});
}

std::vector<std::string> InputScript::shotsAt(long frame) const {
    std::vector<std::string> files;
    for (const ScriptStep& s : steps_)
        if (s.frame == frame && s.kind == ScriptStep::Kind::Shot) files.push_back(s.file);
    return files;
}

} // namespace ok
