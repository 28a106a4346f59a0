// Opening the online area, the device number and its token, registration of a nickname and login.
#include "online/ApiClass_.hpp"

#include "match/match.hpp"
#include "online/service_address.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

#include <random>

namespace ok {

namespace {

// A field that still holds exactly this text counts as not filled in; regButtonState then keeps
// the green button hidden.
constexpr std::string_view kNicknamePrompt = "Enter a Nickname";
constexpr size_t kNicknameLimit = 16;

// Each text is the stem plus three characters, dots or spaces, so its length stays the same while
// the dots move.
std::vector<std::string> dotted(const std::string& stem) {
    return {stem + ".  ", stem + ".. ", stem + "...", stem + "   "};
}

} // namespace

// The account key once registered, else the bare device number. A registration flag without an
// account number (a store from an interrupted registration) falls back to the device.
std::string ApiClass_::accountKey() const {
    const std::string id = store().getString("myUserID");
    if (store().getInt("alreadyRegisteredAsUser") == 1 && isDigits(id)) return store().getString("myRUserID");
    return store().getString("phone_id");
}

// The device number comes from the operating system's entropy, once per data folder: a seeded stream
// would hand every installation the same number.
void ApiClass_::drawDeviceNumber() {
    // A valid stored number is kept, because the account key and the token are derived from it. A
    // new one lies between 100000 and 999998 and so always has six digits.
    if (isDeviceNumber(store().getString("phone_id"))) return;
    std::random_device entropy;
    std::uniform_int_distribution<int> number(100000, 999998);
    store().setString("phone_id", std::to_string(number(entropy)));
}

void ApiClass_::announce(std::string handler) {
    const std::string key = accountKey();
    // The token belongs to the key and is stored before the request reads it back. Later requests
    // send the same stored token, so announce has to run before them, and again whenever the
    // account key changes.
    store().setString("currentHash", requestToken(key));
    request("openGame",
            {{"phone_id", key, AddressPart::Kind::AccountKey},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            std::move(handler));
}

void ApiClass_::startFake() {
    if (!online()) {
        callMain(MainScriptOps::firstconnectionErrorFirstIn);
        return;
    }
    // Escape stays disabled while the connecting and login screens run; loggingInCompletion
    // enables it again.
    if (Match* m = match()) m->escCanClickable = false;
    show("OnlineRootPanel", true);
    show("ConnectingToserverPanel", true);
    setText("connectServerLabel", "CONNECTING TO SERVER.  ");
    if (Widget* w = widget("connectServerLabel")) w->alpha = 1;
    if (Widget* w = widget("connecttedServerLabel")) w->alpha = 0;
    fade("ConnectingToserver", 1, 0.1f);
    // Stopping first keeps a second opening from leaving two animations writing to the same label.
    stopRoutine(ApiClass_Routines::connectingAnimation);
    startRoutine(ApiClass_Routines::connectingAnimation);
    if (store().getInt("firstTimeOpen") == 0) {
        doesRegisterRequired = true;
        // The number must exist before announce, since accountKey falls back to it on a device
        // without an account.
        drawDeviceNumber();
        announce("firstRegistrationForRegister");
        // Set as soon as the request has been started, without waiting for its reply. If
        // registration is then not finished, the next opening takes the other branch, and
        // screenChoice still asks for a nickname because no user number is stored.
        store().setInt("firstTimeOpen", 1);
    } else {
        doesRegisterRequired = false;
        announce("firstRegistrationForRegister");
    }
}

void ApiClass_::firstRegistrationForRegister(const JsonNode& reply) {
    openGameReply(reply, true);
}

void ApiClass_::firstRegistrationForLogin(const JsonNode& reply) {
    openGameReply(reply, false);
}

// On opening the area, connected is true and the screens move on. After a registration it is
// false: registrationEnd already handles the screens and only the statistics are wanted.
void ApiClass_::openGameReply(const JsonNode& reply, bool connected) {
    std::optional<int> status = reply.member("status").integer();
    if (!status) {
        log::warn("openGame: the reply has no integer status");
        return;
    }
    if (*status != 1) {
        log::info("giris yaparken sorun oldu.");
        callMain(MainScriptOps::serverErrorOccurredFirstIn);
        return;
    }
    log::info("Server oyun açma isteği onaylandi.");
    if (connected) startRoutine(connectedSequence());
    // The statistics requests carry a user number, which a device has only after registration.
    if (store().getInt("alreadyRegisteredAsUser") == 1)
        requestStatistics();
    else
        log::info("Üyelik açılması gerekli.");
}

// The two requests run side by side and their replies may come in either order; neither handler
// relies on the other.
void ApiClass_::requestStatistics() {
    requestBoardPage(1, "leaderBoard");
    request("getMyInfo",
            {{"user_id", store().getString("myUserID"), AddressPart::Kind::Digits},
             {"phone_id", store().getString("phone_id"), AddressPart::Kind::Device},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            "getMyInfo");
}

Routine ApiClass_::connectedSequence() {
    co_await wait(1.5);
    // The animation is stopped before the fade, or it would go on rewriting the label while the
    // label disappears.
    stopRoutine(ApiClass_Routines::connectingAnimation);
    fade("connectServerLabel", 0, 0.15f);
    co_await wait(0.1);
    fade("connecttedServerLabel", 1, 0.15f);
    co_await wait(1.2);
    fade("ConnectingToserver", 0, 0.3f);
    co_await wait(0.05);
    startRoutine(screenChoice());
}

Routine ApiClass_::screenChoice() {
    co_await wait(0.2);
    // Registration is asked for on the first opening and also whenever no user number is stored,
    // whatever the first-opening flag says.
    if (doesRegisterRequired || store().getString("myUserID").empty()) {
        show("RegisterScreenPanel", true);
        if (Match* m = match()) m->firstRegistertoMultiplayer = true;
        fade("RegisterScreen", 1, 0.3f);
        setText("validLabel", "CHECKING.");
        if (Widget* w = widget("statusregLabel_")) fadeColor(*w, Color::white(), 0.1f);
        setText("statusregLabel_", "PLease Enter a Username For Register.");
        // The prompt is the field's placeholder, so the player types into an empty field.
        setText("nicknameField", "");
        show("ConnectingToserverPanel", false);
        co_return;
    }
    show("LoggingScreenPanel", true);
    fade("LoggingScreen", 1, 0.15f);
    show("ConnectingToserverPanel", false);
    startRoutine(ApiClass_Routines::loggingInAnimation);
    startRoutine(loggingInCompletion());
}

// The login screen runs on fixed times, 3.2 + 0.65 + 0.65 + 0.15 = 4.65 seconds in all, and does
// not wait for the statistics replies.
Routine ApiClass_::loggingInCompletion() {
    co_await wait(3.2);
    stopRoutine(ApiClass_Routines::loggingInAnimation);
    setText("ldslds", " SUCCEDD!   ");
    co_await wait(0.65);
    setText("ldslds", " SUCCEDD!   ");
    co_await wait(0.65);
    fade("LoggingScreen", 0, 0.15f);
    log::info("login done");
    // The connection is tested again because it may have dropped during those seconds; the menu
    // opens only if it is still there.
    if (online()) {
        callMain(MainScriptOps::MuliplayerMenuIn);
        if (Match* m = match()) m->escCanClickable = true;
    }
    // This wait equals the length of the fade above, so the panel is switched off when it has
    // become invisible.
    co_await wait(0.15);
    show("LoggingScreenPanel", false);
}

// ---- Registration ----

void ApiClass_::regButtonState() {
    GameObject* field = part("nicknameField");
    if (!field || !field->activeInHierarchy()) return;
    const std::string& text = field->getComponent<InputField>()->text;
    // The limit counts characters and not bytes, so accented letters cost no more than plain ones:
    // 16 characters pass and 17 do not.
    const bool usable = !text.empty() && text != kNicknamePrompt && utf8Length(text) <= kNicknameLimit;
    show("okButtonGreen", usable);
    show("okButtonRed", !usable);
}

void ApiClass_::tryRegisterUsername() {
    // Two locks guard the button. spamFlag opens again after 0.75 seconds, permissionFlag only
    // when the attempt is refused, so a second press cannot send a second registration while one
    // is under way or after one has succeeded.
    if (!spamFlag || !permissionFlag) return;
    spamFlag = permissionFlag = false;
    startRoutine(ApiClass_Routines::spamTimer);
    startRoutine(nameCheck());
}

Routine ApiClass_::spamTimer() {
    co_await wait(0.75);
    spamFlag = true;
}

Routine ApiClass_::nameCheck() {
    fade("validBar", 1, 0.15f);
    stopRoutine(ApiClass_Routines::checkingAnimation);
    startRoutine(ApiClass_Routines::checkingAnimation);
    co_await wait(presentationRandom().range(2.0f, 5.0f));
    std::string nickname;
    if (GameObject* field = part("nicknameField")) nickname = field->getComponent<InputField>()->text;
    // The 0 means the request belongs to no opponent search. The callback runs when a value is
    // unfit to send or the last attempt fails; without it permissionFlag would stay false and the
    // player could not try again.
    request("saveName",
            {{"username", nickname, AddressPart::Kind::Encoded},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            "userNickNameRegistration", 0, [this] { registrationRefused(); });
    co_await wait(0.15);
    fade("validBar", 0, 0.15f);
}

// Every outcome but success lets the player try again: a refusal, a reply the handler cannot read,
// or no reply at all.
void ApiClass_::registrationRefused() {
    log::info("kayıt olurken sorun oldu");
    stopRoutine(ApiClass_Routines::checkingAnimation);
    setText("validLabel", "ERROR");
    if (Widget* w = widget("statusregLabel_")) fadeColor(*w, Color{1, 0, 0, 1}, 0.1f);
    setText("statusregLabel_", "An error occurred. Please try again.");
    permissionFlag = true;
}

void ApiClass_::userNickNameRegistration(const JsonNode& reply) {
    std::optional<int> status = reply.member("status").integer();
    std::optional<std::string> id = reply.member("user_id").text();
    // Success needs status 1 and a user number made of digits, since accountKey accepts nothing
    // else as an account.
    if (status != 1 || !id || !isDigits(*id)) {
        registrationRefused();
        return;
    }
    if (Match* m = match()) m->firstRegistertoMultiplayer = false;
    log::info("kayit onaylandi ve id = " + *id);
    store().setString("myUserID", *id);
    // The registered key joins both numbers: user 57 on device 123456 becomes "57_123456".
    store().setString("myRUserID", *id + "_" + store().getString("phone_id"));
    if (GameObject* field = part("nicknameField"))
        store().setString("myUserNickName", field->getComponent<InputField>()->text);
    startRoutine(registrationEnd());
    setText("validLabel", "SUCCEEDED!");
    // The flag is set after both numbers are stored and before announce below, because accountKey
    // switches to the registered key only when the flag and the user number are both present.
    store().setInt("alreadyRegisteredAsUser", 1);
    setText("statusregLabel_", "           Registration Succeeded!           ");
    if (Widget* w = widget("statusregLabel_")) fadeColor(*w, Color{0, 1, 0, 1}, 0.1f);
    // The service is greeted again under the new key, which also replaces the stored token. The
    // reply then loads the statistics without replaying the connecting screens.
    announce("firstRegistrationForLogin");
    stopRoutine(ApiClass_Routines::checkingAnimation);
}

Routine ApiClass_::registrationEnd() {
    co_await wait(1.0);
    fade("RegisterScreen", 0, 0.15f);
    if (online()) callMain(MainScriptOps::MuliplayerMenuIn);
    co_await wait(0.15);
    show("RegisterScreenPanel", false);
}

// ---- Text animations ----

Routine ApiClass_::cycleTexts(std::vector<std::string> labels, std::vector<std::string> texts) {
    // The loop has no end of its own, so an animation built on it must be started by name and
    // ended with stopRoutine. Labels and texts are taken by value because the callers pass
    // temporaries that are gone after the first suspension.
    for (;;) {
        for (const std::string& text : texts) {
            for (const std::string& name : labels)
                setText(name, text);
            co_await wait(0.65);
        }
    }
}

Routine ApiClass_::connectingAnimation() {
    return cycleTexts({"connectServerLabel"}, dotted("CONNECTING TO SERVER"));
}

Routine ApiClass_::checkingAnimation() {
    return cycleTexts({"validLabel"}, dotted("CHECKING"));
}

Routine ApiClass_::loggingInAnimation() {
    return cycleTexts({"ldslds"}, dotted("LOGGING IN"));
}

Routine ApiClass_::searchingAnimation() {
    return cycleTexts({"searchingPlayer_mp", "searchingPlayer_mpS"}, dotted("SEARCHING A PLAYER"));
}

Routine ApiClass_::playerFoundAnimation() {
    // Four equal texts keep the label unchanged to the eye while the routine goes on writing it
    // every 0.65 seconds, to the label and its twin alike.
    return cycleTexts({"searchingPlayer_mp", "searchingPlayer_mpS"},
                      std::vector<std::string>(4, "PLAYER FOUND!"));
}

} // namespace ok
