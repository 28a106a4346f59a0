// The online client's request runner, its handler table, the connectivity watch and the
// network-problem dialog, and the widget helpers the other parts share.
#include "online/ApiClass_.hpp"

#include <charconv>

#include "match/match.hpp"
#include "online/service_address.hpp"
#include "platform/engine.hpp"
#include "platform/http.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

#include <algorithm>
#include <optional>

namespace ok {

namespace {

// Runner log texts; the handler name follows each, never the address (it carries the token).
constexpr std::string_view kLoaded = "Sayfa yüklendi. - ";
// The runner appends the handler name to each text, and retryOrGiveUp picks between a plain line
// for an attempt that will be repeated and a "3 times" line for the last one.
constexpr std::string_view kTimeout = "Timeout. - ";
constexpr std::string_view kTimeoutFinal = "Timeout 3 times - ";
constexpr std::string_view kError = "Yüklendi ama hata var  - ";
constexpr std::string_view kErrorFinal = "Yüklendi ama hata var 3 times - ";
constexpr std::string_view kEmpty = "Sayfa yüklendi. Hata Yok ama Boş sayfa. - ";
// The last malformed reply is logged with this line too, so in a log it can stand for an empty
// page or for JSON that would not parse.
constexpr std::string_view kEmptyFinal = "Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - ";
constexpr std::string_view kMalformed = "JSON Bozuk - ";

} // namespace

// The digit test comes first and from_chars must then consume the whole text. A number too large
// for an int, such as "99999999999", makes from_chars report an error, so the caller gets nullopt
// and not a clipped value.
std::optional<int> parsedInt(const JsonNode& node) {
    std::optional<std::string> text = node.text();
    if (!text || !isDigits(*text)) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

void ApiClass_::awake() {
    // The keys are the handler names that callers pass to request and that dispatch looks up when
    // the reply arrives. A name used in a request but absent here would cost the reply: dispatch
    // logs an error and drops it.
    handlers_ = {
        {"firstRegistrationForRegister", &ApiClass_::firstRegistrationForRegister},
        {"firstRegistrationForLogin", &ApiClass_::firstRegistrationForLogin},
        {"userNickNameRegistration", &ApiClass_::userNickNameRegistration},
        {"leaderBoard", &ApiClass_::leaderBoard},
        {"leaderBoard_2", &ApiClass_::leaderBoard_2},
        {"getMyInfo", &ApiClass_::getMyInfo},
        {"getMyInfo_2", &ApiClass_::getMyInfo_2},
        {"getSeasonInfo", &ApiClass_::getSeasonInfo},
        {"givePenaltyForLeavers", &ApiClass_::givePenaltyForLeavers},
        {"FullleaderBoard", &ApiClass_::FullleaderBoard},
        {"getHourlyOnlineCountNum_1", &ApiClass_::getHourlyOnlineCountNum_1},
        {"getHourlyOnlineCountNum_2", &ApiClass_::getHourlyOnlineCountNum_2},
        {"getHourlyOnlineCountNum_3", &ApiClass_::getHourlyOnlineCountNum_3},
        {"getOpponentUsers", &ApiClass_::getOpponentUsers},
        {"startGameApi", &ApiClass_::startGameApi},
        {"endGameApi", &ApiClass_::endGameApi},
    };
    defineOperation(ApiClass_Ops::startFake, &ApiClass_::startFake);
    defineOperation(ApiClass_Ops::tryRegisterUsername, &ApiClass_::tryRegisterUsername);
    defineOperation(ApiClass_Ops::updateLastInfoStatus, &ApiClass_::updateLastInfoStatus);
    defineOperation(ApiClass_Ops::LeaderBoardFullStart, &ApiClass_::LeaderBoardFullStart);
    defineOperation(ApiClass_Ops::LeaderBoardFullStartNext, &ApiClass_::LeaderBoardFullStartNext);
    defineOperation(ApiClass_Ops::LeaderBoardFullStartPrev, &ApiClass_::LeaderBoardFullStartPrev);
    defineOperation(ApiClass_Ops::getHourlyOnlineCount, &ApiClass_::getHourlyOnlineCount);
    defineOperation(ApiClass_Ops::mpRoom_1, &ApiClass_::mpRoom_1);
    defineOperation(ApiClass_Ops::mpRoom_2, &ApiClass_::mpRoom_2);
    defineOperation(ApiClass_Ops::mpRoom_3, &ApiClass_::mpRoom_3);
    defineOperation(ApiClass_Ops::sideDestiny, &ApiClass_::sideDestiny);
    defineOperation(ApiClass_Ops::cancelSearch, &ApiClass_::cancelSearch);
    defineOperation(ApiClass_Ops::endGameFunction, &ApiClass_::endGameFunction);
    defineOperation(ApiClass_Ops::MultiRematchRequestIncoming, &ApiClass_::MultiRematchRequestIncoming);
    defineOperation(ApiClass_Ops::RematchRequestCanceledButton, &ApiClass_::RematchRequestCanceledButton);
    defineOperation(ApiClass_Ops::startnetworkControl, &ApiClass_::startnetworkControl);
    defineOperation(ApiClass_Ops::stopnetworkControl, &ApiClass_::stopnetworkControl);
    defineOperation(ApiClass_Ops::netProblemLeave, &ApiClass_::netProblemLeave);
    // Routines that must be stopped or restarted from elsewhere are registered by name, because
    // stopRoutine is given that name. One-off sequences such as connectedSequence are started
    // directly instead.
    defineRoutine(ApiClass_Routines::networkControl, &ApiClass_::networkControl);
    defineRoutine(ApiClass_Routines::connectingAnimation, &ApiClass_::connectingAnimation);
    defineRoutine(ApiClass_Routines::checkingAnimation, &ApiClass_::checkingAnimation);
    defineRoutine(ApiClass_Routines::loggingInAnimation, &ApiClass_::loggingInAnimation);
    defineRoutine(ApiClass_Routines::searchingAnimation, &ApiClass_::searchingAnimation);
    defineRoutine(ApiClass_Routines::playerFoundAnimation, &ApiClass_::playerFoundAnimation);
    defineRoutine(ApiClass_Routines::spamTimer, &ApiClass_::spamTimer);
}

void ApiClass_::onDestroy() {
    *alive_ = false;
}

// A development key: the network-problem dialog at once.
void ApiClass_::update() {
    if (input().keyDown(Key::K)) netproblemDetected(time().timeScale(), true);
    // The registration buttons are polled each frame, so they follow the typing without a change
    // event. The call returns at once while the nickname field is hidden.
    regButtonState();
}

// ---- The runner ----

void ApiClass_::request(std::string_view endpoint, const std::vector<AddressPart>& parts, std::string handler,
                        std::uint64_t search, std::function<void()> onGiveUp) {
    // The address is built and checked before anything is sent. One unfit value leaves url empty,
    // and onGiveUp then runs at once, inside this call, so a caller must have its state ready
    // before it calls request.
    GameAddress address = gameAddress(engine().serviceAddress(), endpoint, parts);
    if (!address.url) {
        log::warn(std::string(endpoint) + ": the stored " + address.badParameter +
                  " is not fit for an address; nothing sent - " + handler);
        if (onGiveUp) onGiveUp();
        return;
    }
    log::debug("request " + std::string(endpoint) + " - " + handler);
    Request r{std::move(*address.url), std::move(handler), 0, search, std::move(onGiveUp)};
    startRoutine(getRequest(std::move(r)));
}

// Search 0 marks a request that belongs to no search and is never cancelled. A request made for
// search 3 is dropped as soon as activeSearch_ holds anything else, be it 4 or 0.
bool ApiClass_::cancelled(const Request& r) const {
    return r.search != 0 && r.search != activeSearch_;
}

// Runs a single attempt; a retry is a new routine with its own timer and reply slot. The request
// is taken by value because the coroutine has to own it across its suspensions.
Routine ApiClass_::getRequest(Request r) {
    HttpClient* http = engine().http();
    if (!http) {
        log::error("no HTTP client: " + r.handler);
        co_return;
    }
    // The reply lands in shared state, so a client destroyed meanwhile is never written to.
    auto reply = std::make_shared<std::optional<HttpResponse>>();
    // A reply that comes after the time limit still lands in this attempt's slot, but nothing
    // reads it there, so it cannot be handled twice beside the retry's reply.
    http->get(r.url, [reply](HttpResponse response) { *reply = std::move(response); });

    double timer = 0;
    bool failed = false;
    // The slot is tested before the timer, so a reply that arrives in the frame in which the
    // budget runs out is still used.
    while (!reply->has_value()) {
        if (timer > kRequestBudget) {
            failed = true;
            break;
        }
        timer += time().deltaTime(); // game time: a paused game never times out
        co_await nextFrame();
    }
    // This test comes before the failure test, so a search the player has left causes neither a
    // retry nor a call to onGiveUp.
    if (cancelled(r)) {
        log::debug("reply for a search that was left, ignored - " + r.handler);
        co_return;
    }
    if (failed) {
        retryOrGiveUp(std::move(r), std::string(kTimeout) + r.handler,
                      std::string(kTimeoutFinal) + r.handler);
        co_return;
    }
    const HttpResponse& response = **reply;
    // Only a missing reply, an overloaded or failing service, or a request to slow down is worth
    // repeating; any other reply is the service's answer.
    if (response.httpStatus == 0 || response.httpStatus >= 500 || response.httpStatus == 429) {
        const std::string retry =
            std::string(kError) + r.handler + " = " + (response.error.empty() ? "no reply" : response.error);
        // Only a 429 with attempts left waits before it is repeated. On the third attempt (attempt
        // is 2, and 2 + 1 < 3 is false) it falls through to the common give-up path below.
        if (response.httpStatus == 429 && r.attempt + 1 < kAttempts) {
            log::info(retry);
            // The service's wish is kept between 1 and 30 seconds: a reply that asks for 0 waits
            // 1, one that asks for 120 waits 30.
            const double pause =
                std::clamp(static_cast<double>(response.retryAfterSeconds), 1.0, kLongestRetryAfter);
            co_await wait(pause);
            // The player may have left the search during the pause, so the test made before it no
            // longer holds.
            if (cancelled(r)) co_return;
            r.attempt += 1;
            startRoutine(getRequest(std::move(r)));
            co_return;
        }
        retryOrGiveUp(std::move(r), retry, std::string(kErrorFinal) + r.handler);
        co_return;
    }
    // Every other status gets here, a 404 included, and is judged by its body alone. An empty body
    // counts as a failed attempt and is repeated.
    if (response.body.empty()) {
        retryOrGiveUp(std::move(r), std::string(kEmpty) + r.handler, std::string(kEmptyFinal) + r.handler);
        co_return;
    }
    log::info(std::string(kLoaded) + r.handler);
    JsonParseResult parsed = parseJson(response.body);
    if (!parsed) {
        // The error screen is called for on each malformed reply, before the retry, and not just
        // after the last one.
        callMain(MainScriptOps::serverErrorOccurredFirstIn);
        retryOrGiveUp(std::move(r), std::string(kMalformed) + r.handler,
                      std::string(kEmptyFinal) + r.handler);
        co_await endOfFrame();
        co_return;
    }
    // Once a handler has the reply, onGiveUp is no longer called. A handler that cannot use the
    // reply must restore the state itself, as userNickNameRegistration does through
    // registrationRefused.
    dispatch(r.handler, *parsed.document);
    co_await endOfFrame();
}

void ApiClass_::retryOrGiveUp(Request r, const std::string& retryLine, const std::string& finalLine) {
    // Attempts count from 0 and kAttempts is 3, so attempts 0 and 1 are followed by another at
    // once, while attempt 2 ends in onGiveUp, if the caller gave one.
    if (r.attempt + 1 < kAttempts) {
        log::info(retryLine);
        r.attempt += 1;
        startRoutine(getRequest(std::move(r)));
        return;
    }
    log::warn(finalLine);
    if (r.onGiveUp) r.onGiveUp();
}

void ApiClass_::dispatch(const std::string& handler, const JsonNode& reply) {
    auto it = handlers_.find(handler);
    if (it == handlers_.end()) {
        log::error("no reply handler named " + handler);
        return;
    }
    (this->*(it->second))(reply);
}

// ---- Connectivity watch ----

void ApiClass_::startnetworkControl() {
    startRoutine(ApiClass_Routines::networkControl);
}

void ApiClass_::stopnetworkControl() {
    stopRoutine(ApiClass_Routines::networkControl);
}

bool ApiClass_::online() const {
    return store().getString("netStatus_") == "NetVerified";
}

// Each pass checks once and starts the routine again by name, which keeps it stoppable through
// stopnetworkControl. The first failed check does not restart it, so one loss raises one dialog
// and the watch then rests until startnetworkControl is called.
Routine ApiClass_::networkControl() {
    co_await wait(0.05);
    if (online())
        startRoutine(ApiClass_Routines::networkControl);
    else
        netproblemDetected(time().timeScale(), true);
}

// ---- Network-problem dialog ----

void ApiClass_::netproblemDetected(float lastTimeScale, bool isMine) {
    // Only the player's own connection loss during a multiplayer match opens the dialog; in any
    // other case the call does nothing.
    if (!isMine || store().getInt("isMultiplayer_") != 1) return;
    // Kept in a member for netProblemLeave, since the dialog routine and its own copy are gone by
    // the time the back button is pressed.
    timeScaleBeforeProblem_ = lastTimeScale;
    startRoutine(netProblemDialog(lastTimeScale));
}

// Real time throughout: the game stands still while the dialog is up.
Routine ApiClass_::netProblemDialog(float lastTimeScale) {
    if (store().getInt("isMultiplayer_") != 1) co_return;
    callMain(MainScriptOps::netProblemMenuIn);
    // From here game time stands still, so the waits below use real time; a wait in game time
    // would not end.
    time().setTimeScale(0);
    int counter = 10;
    setText("netProblemDetectedLabel", "Network problem detected. Trying reconnecting to server.");
    setText("netProblemDetectedCounter", "10.");
    show("netProblemDetectedLabel", true);
    show("netProblemDetectedCounter", true);
    show("netProblemDetectedBackButton", false);
    show("netProblemResultLabel", false);
    // Eleven rounds serve a counter that starts at 10: the first shows 9, the tenth shows 0, and
    // the eleventh stays at 0 and gives the connection one last second.
    for (int second = 0; second < 11; ++second) {
        co_await waitReal(1.0);
        if (counter > 0) --counter;
        setText("netProblemDetectedCounter", std::to_string(counter) + ".");
        if (online()) {
            callMain(MainScriptOps::netProblemMenuOut);
            co_await waitReal(0.2);
            // The clock starts again only after the menu has had 0.2 real seconds to leave.
            time().setTimeScale(lastTimeScale);
            co_return;
        }
    }
    // The connection did not return. The time scale stays 0 behind the result text until the back
    // button calls netProblemLeave.
    show("netProblemDetectedLabel", false);
    show("netProblemDetectedCounter", false);
    setText("netProblemResultLabel", "You have been disconnected from server.");
    show("netProblemResultLabel", true);
    show("netProblemDetectedBackButton", true);
}

// The disconnected dialog's back button: the match is left as a given-up match.
void ApiClass_::netProblemLeave() {
    callMain(MainScriptOps::netProblemMenuOut);
    // The clock is restored before the match is ended, so whatever the next two calls start in
    // game time can run.
    time().setTimeScale(timeScaleBeforeProblem_);
    endGameFunction(1);
    callMain(MainScriptOps::returnMenuinGame);
}

// ---- Collaborators and widgets ----

Match* ApiClass_::match() const {
    return findComponent<Match>("MainObj");
}

void ApiClass_::callMain(OperationName name) {
    engine().operations().callIfPresent(name);
}

// The root's own widgets, active or not; they live as long as the root, so the look-ups are kept.
GameObject* ApiClass_::part(std::string_view name) const {
    // A depth-first walk from the root; the first widget found under a name is remembered and wins
    // over later ones of the same name. A miss is not remembered, so it costs a full walk each
    // time. A cached widget must not be destroyed before the root.
    auto cached = parts_.find(std::string(name));
    if (cached != parts_.end()) return cached->second;
    std::vector<Transform*> stack{&gameObject().transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject().name() == name) {
            parts_.emplace(std::string(name), &t->gameObject());
            return &t->gameObject();
        }
        for (Transform* child : t->children())
            stack.push_back(child);
    }
    return nullptr;
}

Widget* ApiClass_::widget(std::string_view name) const {
    GameObject* o = part(name);
    return o ? o->getComponent<Widget>() : nullptr;
}

// Writes to a label, an input field or both, whichever the object has. An unknown name is ignored,
// so a misspelt one shows up only as text that does not change.
void ApiClass_::setText(std::string_view name, const std::string& text) {
    if (GameObject* o = part(name)) {
        if (auto* l = o->getComponent<Label>()) l->text = text;
        if (auto* f = o->getComponent<InputField>()) f->text = text;
    }
}

void ApiClass_::setPair(const std::string& name, const std::string& text) {
    setText(name, text);
    setText(name + "S", text);
}

void ApiClass_::fade(std::string_view name, float alpha, float seconds) {
    // Fades run on unscaled time, so they still finish while the dialog holds the time scale at 0.
    if (Widget* w = widget(name)) fadeAlpha(*w, alpha, seconds).setUpdateUnscaled(true);
}

void ApiClass_::show(std::string_view name, bool visible) {
    if (GameObject* o = part(name)) o->setActive(visible);
}

} // namespace ok
