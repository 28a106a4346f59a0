/*
 * Runs the cup screens: choosing a cup, picking a country, the four-row bracket, the end-of-match
 * choices and the reward claim. The cup:: functions decide entry, stage and reward from the store,
 * and the methods here turn their answers into panels, buttons and row animations. A cup goes from
 * enterCup through pickCountry to FixturStarting, then startMatch, and recordResult brings the
 * fixture back over the finished match. FixturStarting resets buttons and stops running
 * animations, so anything specific to a result has to be shown after it. The open flags handed to
 * the panel helper belong to MainScript, whose Escape handling reads them to choose what to close.
 */
#include "match/Tournament.hpp"

#include <algorithm>

#include "customization/customization.hpp"
#include "match/GoldRewards.hpp"
#include "match/MainScript.hpp"
#include "match/TournamentCup.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {
constexpr float kCupScreenFade = 0.1f;
constexpr float kPanelFade = 0.3f;
// Shared by the cup buttons that cannot be pressed and the claim buttons already paid.
constexpr float kLockedAlpha = 0.3f;
constexpr double kShowClaimed = 1;

// Indexed by cup number minus one, since cups are numbered from 1 and 0 means no cup.
constexpr Color kCupColours[cup::kCups] = {
    {0.7294118f, 0.49019608f, 0.07058824f, 1},
    {0.9843137f, 0.9843137f, 0.9843137f, 1},
    {0.8627451f, 1, 0, 1},
};

// Bracket positions (row local positions).
constexpr Vec3 kRowHome{0, 1, 0};
// All rows share the home x of 0, so these are shifts from a row's own place. Row 0 moves by 28 to
// its final slot and by 127 in all to the champion's place, 99 further; row 1 moves by -29.5 and
// then to 70, which is 99.5 further.
constexpr float kSemiY = 36, kFinalY = 60, kChampionY = 100;
constexpr float kLeftFinalX = -29.5f, kRightFinalX = 28;
// Where each row stands when it wins the cup.
constexpr float kChampionX[4] = {127, 70, -70, -128};

// Accepts null, so panels left unset in the scene can be passed straight in.
Widget* widgetOf(GameObject* object) {
    return object ? object->getComponent<Widget>() : nullptr;
}
} // namespace

// Other components and the Escape key reach these methods by operation name only, so a method
// missing from this list cannot be called that way.
void Tournament::awake() {
    defineOperation(MainMenuScriptOps::playerTournamentMode, &Tournament::playerTournamentMode);
    defineOperation(MainMenuScriptOps::closeTournamentModeScreen, &Tournament::closeTournamentModeScreen);
    defineOperation(MainScriptOps::tournamentCheck, &Tournament::tournamentCheck);
    defineOperation(MainScriptOps::tournament_1, &Tournament::tournament_1);
    defineOperation(MainScriptOps::tournament_2, &Tournament::tournament_2);
    defineOperation(MainScriptOps::tournament_3, &Tournament::tournament_3);
    defineOperation(MainScriptOps::chooseCountryClose, &Tournament::chooseCountryClose);
    defineOperation(MainScriptOps::pickCountry, &Tournament::pickCountry);
    defineOperation(MainScriptOps::FixturClose, &Tournament::FixturClose);
    defineOperation(MainScriptOps::fixturBack, &Tournament::fixturBack);
    defineOperation(MainScriptOps::fiksturstartmatch1, &Tournament::fiksturstartmatch1);
    defineOperation(MainScriptOps::fiksturstartmatch2, &Tournament::fiksturstartmatch2);
    defineOperation(MainScriptOps::getRewardClaimTournament, &Tournament::getRewardClaimTournament);
    defineOperation(MainScriptOps::getRewardAfterFirstLose, &Tournament::getRewardAfterFirstLose);
    defineOperation(MainScriptOps::getRewardAfterSecondWin, &Tournament::getRewardAfterSecondWin);
    defineOperation(MainScriptOps::getRewardAfterSecondLose, &Tournament::getRewardAfterSecondLose);
    defineOperation(MainScriptOps::startSecondMatchAfterFirstWin, &Tournament::startSecondMatchAfterFirstWin);
    defineOperation(MainScriptOps::backMenuafterWinGameButtonFunc,
                    &Tournament::backMenuafterWinGameButtonFunc);
    defineOperation(MainScriptOps::redWinsTournament_InFunction, &Tournament::redWinsTournament_InFunction);
    defineOperation(MainScriptOps::blueWinsTournament_InFunction, &Tournament::blueWinsTournament_InFunction);
    defineOperation(MainScriptOps::amateurNeedClose, &Tournament::amateurNeedClose);
    defineOperation(MainScriptOps::seniorNeedClose, &Tournament::seniorNeedClose);
    defineOperation(MainScriptOps::tournamentSureQuitOpen, &Tournament::tournamentSureQuitOpen);
    defineOperation(MainScriptOps::tournamentSureQuitClose, &Tournament::tournamentSureQuitClose);
    defineOperation(MainScriptOps::tournamentSureQuitCloseLEAVEGAME,
                    &Tournament::tournamentSureQuitCloseLEAVEGAME);
    defineOperation(MainScriptOps::youCantRestartOpen, &Tournament::youCantRestartOpen);
    defineOperation(MainScriptOps::youCantRestartClose, &Tournament::youCantRestartClose);
}

// Every use of m checks it for null: without the controller the panels still open, but no open
// flag is passed on.
void Tournament::start() {
    m = findComponent<MainScript>("MainObj");
}

// ---- The cup screen ----

void Tournament::playerTournamentMode() {
    // Without the panel the buttons and lock markers are not refreshed either.
    if (!tournamentPanel) return;
    panel::open(*tournamentPanel, chooseTournamentPanel, kCupScreenFade,
                m ? &m->tournamentOpenFlag : nullptr);
    setCupButtons();
    showLocks();
}

void Tournament::closeTournamentModeScreen() {
    if (!tournamentPanel) return;
    panel::close(*tournamentPanel, chooseTournamentPanel, kCupScreenFade,
                 m ? &m->tournamentOpenFlag : nullptr, kCupScreenFade);
}

// No cup in progress: every cup can be pressed; a cup in progress: only that one.
void Tournament::setCupButtons() {
    const int inProgress = cup::cupInProgress(store());
    // When the store marks a tournament but no cup number is found, the buttons keep the state
    // they had.
    if (store().getInt("is_in_tournament") == 1 && inProgress == 0) return;
    for (int i = 0; i < cup::kCups; ++i) {
        Button* b = cupButtons[static_cast<size_t>(i)];
        if (!b) continue;
        // With cup 2 in progress only index 1 passes; cups 1 and 3 lose their collider and dim to
        // 0.3.
        const bool pressable = inProgress == 0 || inProgress == i + 1;
        b->colliderEnabled = pressable;
        // The tint is copied first because it carries its own alpha, which the next line replaces.
        b->color = cupTints[static_cast<size_t>(i)];
        b->color.a = pressable ? 1 : kLockedAlpha;
    }
}

// Shows a marker over each cup that is still locked. It is independent of setCupButtons: a locked
// cup can stay pressable, and the press then opens the panel naming the cup needed first.
void Tournament::showLocks() {
    for (int i = 0; i < cup::kCups; ++i)
        if (GameObject* marker = lockedMarkers[static_cast<size_t>(i)])
            marker->setActive(!cup::isUnlocked(store(), i + 1));
}

void Tournament::tournamentCheck() {
    const int inProgress = cup::cupInProgress(store());
    for (int i = 0; i < 4; ++i) {
        GameObject* marker = inProgressTournament[static_cast<size_t>(i)];
        // Markers 0 to 2 belong to one cup each and marker 3 to any cup: cup 2 in progress shows
        // markers 1 and 3, no cup shows none.
        if (marker) marker->setActive(inProgress != 0 && (i == 3 || i == inProgress - 1));
    }
    setCupButtons();
    showLocks();
}

void Tournament::tournament_1() {
    enterCup(1);
}
void Tournament::tournament_2() {
    enterCup(2);
}
void Tournament::tournament_3() {
    enterCup(3);
}

// Lets cup::enter decide and then opens the screen that fits its answer. The cup screen closes
// only for the two answers that lead onward; otherwise it stays open beneath the message.
void Tournament::enterCup(int number) {
    // Has to be read before cup::enter, which may start the cup: afterwards a cup just paid for
    // would look the same as one resumed at the country pick.
    const bool wasInCup = cup::cupInProgress(store()) != 0;
    switch (cup::enter(store(), number)) {
    case cup::Entry::Locked: {
        // Cup 2 asks for the amateur cup; the other branch is meant for cup 3 and asks for the
        // senior one. Each panel has its own flag, so Escape closes the right one.
        GameObject* need = number == 2 ? needAmateurPanel : needSeniorPanel;
        bool* flag = m ? (number == 2 ? &m->inNeedCompleteAmateur : &m->inNeedCompleteSenior) : nullptr;
        if (need) panel::open(*need, widgetOf(need), kPanelFade, flag);
        return;
    }
    case cup::Entry::ShortOfGold:
        engine().operations().call(MainScriptOps::insuffGoldOpen);
        return;
    case cup::Entry::Busy:
        return;
    case cup::Entry::ChooseCountry:
        closeTournamentModeScreen();
        chooseCountryOpen();
        if (!wasInCup) { // the fee was paid just now
            if (Effects* fx = effectsOf(*this)) fx->coin_spending();
            // The fee has changed the stored gold, so the amount on screen is drawn again from the
            // store.
            if (auto* outfits = findComponent<Outfits>("MainObj"))
                outfits->showGold(store().getInt("currentGold_"));
            // Moves the markers and the pressable button over to the cup that has just begun.
            tournamentCheck();
        }
        return;
    case cup::Entry::Fixture:
        closeTournamentModeScreen();
        FixturStarting();
        return;
    }
}

// ---- The country pick ----

void Tournament::chooseCountryOpen() {
    if (countrypickPanel)
        panel::open(*countrypickPanel, widgetOf(countrypickPanel), kPanelFade,
                    m ? &m->inSelectCountryOpenFlag : nullptr);
}

void Tournament::chooseCountryClose() {
    if (countrypickPanel)
        panel::close(*countrypickPanel, widgetOf(countrypickPanel), kPanelFade,
                     m ? &m->inSelectCountryOpenFlag : nullptr);
}

void Tournament::pickCountry(std::string flag) {
    // A refused pick changes nothing on screen: the country panel stays open for another choice.
    if (!cup::pickCountry(store(), random(), countriesIOC, flag)) return;
    chooseCountryClose();
    FixturStarting();
}

// ---- The fixture ----

void Tournament::showButton(Button* button, bool shown) {
    // Switches the whole object, not just the collider, so a hidden button is neither drawn nor
    // pressed.
    if (button) button->gameObject().setActive(shown);
}

// Rebuilds the whole fixture from the store, so the same call serves a new cup, a resumed one and
// a match just finished. It shows the back button and hides the end-of-match panel, which is why
// recordResult makes its own changes to both after calling it.
void Tournament::FixturStarting() {
    if (!fixturPanel) return;
    // A fixture opened again, or over a new result, starts its bracket afresh: the animation of the last
    // opening would move the rows and show its buttons on its own clock.
    stopAllRoutines();
    // recordResult leaves this button invisible and dead after a match; here it becomes usable
    // again for an opening from the menu.
    if (fiksturbackButton) {
        fiksturbackButton->colliderEnabled = true;
        fiksturbackButton->color = Color::white();
    }
    for (Button* b : {fiksturStartbuttonMatch1, fiksturStartbuttonMatch2, getRewardButton})
        showButton(b, false);
    hideEndOfMatchPanel();
    showClaims(true);
    panel::open(*fixturPanel, widgetOf(fixturPanel), kPanelFade, m ? &m->inFixtureOpenFlag : nullptr);

    const int number = cup::cupInProgress(store());
    // Number 0 would index the colours at -1, so without a cup the labels and the cup sprite stay
    // as they are.
    if (number != 0) {
        const cup::CupTerms& terms = cup::termsOf(number);
        if (champLabel) champLabel->text = std::to_string(terms.champion);
        if (runnerupLabel) runnerupLabel->text = std::to_string(terms.finalLoss);
        if (fixCupSprite) fixCupSprite->color = kCupColours[number - 1];
    }
    // The order matches the rows: the player in row 0, the semi-final opponent in row 1, and the
    // other semi-final's pair in rows 2 and 3.
    const int ids[4] = {store().getInt("currentCountry_id"), store().getInt("oppCountry_id1"),
                        store().getInt("oppCountry_id2"), store().getInt("oppCountry_id3")};
    for (size_t row = 0; row < cflag_rows.size(); ++row) {
        GameObject* r = cflag_rows[row];
        if (!r) continue;
        // Practically a jump to the start, but made through moveRow so that a tween left from the
        // last opening is killed first.
        moveRow(static_cast<int>(row), kRowHome, 0.01f);
        auto* flag = r->getComponent<Sprite>();
        // A negative id becomes a huge number in this cast, so the one range check below rejects
        // both ends and the row keeps its previous flag and name.
        const auto id = static_cast<size_t>(ids[row]);
        if (id >= countriesIOC.size()) continue;
        if (flag) flag->spriteName = countriesIOC[id];
        if (Label* name = cflag_names[row]) name->text = countriesIOC[id] + (row == 0 ? " (YOU)" : "");
    }
    animateBracket();
}

// The bracket moves to the stage the store holds; the outcomes were all decided before.
void Tournament::animateBracket() {
    const cup::Stage stage = cup::stageOf(store());
    const int other = cup::otherFinalistRow(store());
    // Row 3 reaches its final slot by moving left and row 2 by moving right, as rows 1 and 0 do in
    // the other half.
    const float otherX = other == 3 ? kLeftFinalX : kRightFinalX;
    switch (stage) {
    case cup::Stage::SemiFinal:
        startRoutine(liftRow(0));
        startRoutine(liftRow(1));
        // Each lift starts at 0.5 s and takes 0.5 s, so the button appears just as the rows
        // settle.
        startRoutine(showAfter(fiksturStartbuttonMatch1, 1));
        return;
    case cup::Stage::Final:
        startRoutine(liftRowToFinal(0, kRightFinalX));
        startRoutine(liftRowToFinal(other, otherX));
        // Appears halfway through the sideways move, which runs from 2 to 3 s; the last climb ends
        // at 4 s.
        startRoutine(showAfter(fiksturStartbuttonMatch2, 2.5f));
        return;
    case cup::Stage::SemiFinalLost:
        // Row 1 beat the player and takes the half's place in the final; it comes from the other
        // side, hence the left shift.
        startRoutine(liftRowToFinal(1, kLeftFinalX));
        startRoutine(liftRowToFinal(other, otherX));
        break;
    case cup::Stage::Champion:
    case cup::Stage::FinalLost:
        startRoutine(liftRowToFinal(0, kRightFinalX));
        startRoutine(liftRowToFinal(other, otherX));
        break;
    default:
        return;
    }
    const int champion = cup::championRow(store());
    // A negative row means there is no champion to crown, and it must not index kChampionX.
    if (champion >= 0) startRoutine(crownRow(champion, kChampionX[champion]));
    log::debug(std::to_string(cup::cupInProgress(store())) + " - " + std::to_string(cup::rewardDue(store())));
}

void Tournament::moveRow(int row, Vec3 to, float seconds) {
    const auto i = static_cast<size_t>(row);
    // The previous tween has to stop first, or two tweens would pull the same row to different
    // places.
    rowMoves_[i].kill();
    if (GameObject* r = cflag_rows[i]) rowMoves_[i] = scene().tweens().moveLocal(r->transform(), to, seconds);
}

Routine Tournament::liftRow(int row) {
    co_await wait(0.5);
    moveRow(row, {0, kSemiY, 0}, 0.5f);
    co_await wait(0.5);
}

// Timeline from the start: up from 0.5 to 1 s, sideways from 2 to 3 s, up again from 3.5 to 4 s.
// crownRow and the button delay in animateBracket are set against these times, so change them
// together.
Routine Tournament::liftRowToFinal(int row, float x) {
    co_await wait(0.5);
    moveRow(row, {0, kSemiY, 0}, 0.5f);
    co_await wait(1.5);
    moveRow(row, {x, kSemiY, 0}, 1);
    co_await wait(1.5);
    moveRow(row, {x, kFinalY, 0}, 0.5f);
    co_await wait(1.5);
}

Routine Tournament::crownRow(int row, float x) {
    // Runs beside liftRowToFinal for the same row and waits until that has made its last move,
    // which ends at 4 s. The row then goes sideways until 5.5 s and up from 6 to 6.5 s, and the
    // reward button may follow at 7 s.
    co_await wait(4.5);
    moveRow(row, {x, kFinalY, 0}, 1);
    co_await wait(1.5);
    moveRow(row, {x, kChampionY, 0}, 0.5f);
    co_await wait(1);
    // Asked only now, at the end of the animation, so the button depends on what is due at this
    // moment and not when the fixture opened.
    if (cup::rewardDue(store()) != 0) showButton(getRewardButton, true);
}

// Over a won semi-final the end-of-match panel already offers the final in the same place.
Routine Tournament::showAfter(Button* button, float seconds) {
    co_await wait(seconds);
    const bool offeredAlready = afterMatchCaption && afterMatchCaption->gameObject().activeSelf();
    // FixturClose does not stop the routines, so the open flag is checked after the wait;
    // otherwise a start button would be switched on in a fixture already closed.
    if (m && m->inFixtureOpenFlag && !offeredAlready) showButton(button, true);
}

// The buttons vanish at once while the panel still fades, so no match or claim can be started from
// them during the fade.
void Tournament::FixturClose() {
    for (Button* b : {fiksturStartbuttonMatch1, fiksturStartbuttonMatch2, getRewardButton})
        showButton(b, false);
    if (fixturPanel)
        panel::close(*fixturPanel, widgetOf(fixturPanel), kPanelFade, m ? &m->inFixtureOpenFlag : nullptr);
}

// The same pair of steps that Escape runs on an open fixture.
void Tournament::fixturBack() {
    FixturClose();
    playerTournamentMode();
}

void Tournament::fiksturstartmatch1() {
    startMatch(1);
}

// From the fixture shown over a won semi-final, the match on screen is left first.
void Tournament::fiksturstartmatch2() {
    // Leaving comes first because it clears isThisTournamentMatch and returns to the menu; done
    // after startMatch, both would hit the match about to begin. From the menu no match is on and
    // this is skipped.
    if (m && m->_1player) leaveMatch();
    startMatch(2);
}

void Tournament::startMatch(int match) {
    // The match is stored before the one-player start is called, so whatever that opens can
    // already read it. Match 1 is the semi-final and 2 the final.
    cup::startMatch(store(), random(), match);
    FixturClose();
    engine().operations().call(MainMenuScriptOps::onePlayerStart);
}

// ---- Claims ----

namespace {
std::string claimCaption(int amount) {
    return "CLAIM " + std::to_string(amount);
}
} // namespace

// Pairs each claim button with its amount label: the fixture's own claim first, then the
// end-of-match ones for a lost semi-final, a won final and a lost final. showClaims walks this
// list, so a new claim button has to be added here to be locked with the rest.
std::array<Tournament::Claim, 4> Tournament::claims() const {
    return {{{getRewardButton, getRewardText},
             {getRewardAfterFirstLoseinTournament, afterrewCount1},
             {getRewardAfterSecondWininTournament, afterrewCount2},
             {getRewardAfterSecondLoseinTournament, afterrewCount3}}};
}

// Every claim of a result shows the one amount it pays until the result is paid; then none of them can
// be pressed again.
void Tournament::showClaims(bool claimable) {
    const std::string caption = claimable ? claimCaption(cup::rewardDue(store())) : "CLAIMED";
    for (const Claim& c : claims()) {
        if (c.button) {
            // Only pressing and dimming change here; which claim is visible is decided by
            // showButton elsewhere.
            c.button->colliderEnabled = claimable;
            c.button->alpha = claimable ? 1 : kLockedAlpha;
        }
        if (c.amount) c.amount->text = caption;
    }
}

// A result pays once, whichever of its claims is pressed first: the amount comes from the stored cup
// and outcome, and the gold is stored with the end of the cup, so neither a second press nor a restart
// pays it again.
void Tournament::claim(bool afterMatch) {
    auto* gold = findComponent<GoldRewards>("MainObj");
    // Noted before paying and handed to closeAfterClaim, which acts a second later and needs to
    // know where the claim was made.
    const bool fromMatch = m && m->_1player;
    const int paid = cup::claimReward(
        store(), [&](int amount) { return gold ? gold->claimTournamentGold(amount, afterMatch) : false; });
    // Nothing was paid, so the claims stay as they are and the fixture remains open.
    if (paid == 0) return;
    showClaims(false);
    tournamentCheck();
    startRoutine(closeAfterClaim(fromMatch));
}

void Tournament::claimAfterMatch(cup::Stage outcome) {
    // Each end-of-match button pays only for its own outcome; pressed at any other stage it does
    // nothing.
    if (cup::stageOf(store()) == outcome) claim(true);
}

// The claimed buttons and the coins stay in view for a moment before the fixture closes.
Routine Tournament::closeAfterClaim(bool fromMatch) {
    co_await wait(kShowClaimed);
    FixturClose();
    // A claim made over a finished match also ends that match; one made from the menu's fixture
    // has none to leave.
    if (fromMatch) leaveMatch();
}

void Tournament::getRewardClaimTournament() {
    claim(false);
}

void Tournament::getRewardAfterFirstLose() {
    claimAfterMatch(cup::Stage::SemiFinalLost);
}

void Tournament::getRewardAfterSecondWin() {
    claimAfterMatch(cup::Stage::Champion);
}

void Tournament::getRewardAfterSecondLose() {
    claimAfterMatch(cup::Stage::FinalLost);
}

// ---- The end-of-match panel ----

void Tournament::startSecondMatchAfterFirstWin() {
    // Guards the final: the press counts only while the store says the semi-final was won.
    if (cup::stageOf(store()) == cup::Stage::Final) fiksturstartmatch2();
}

// Leaves the won semi-final for the menu; the cup stays in progress.
void Tournament::backMenuafterWinGameButtonFunc() {
    FixturClose();
    if (m && m->_1player) leaveMatch();
}

void Tournament::hideEndOfMatchPanel() {
    for (Button* b : {startSecondMatchAfterFirstWininTournament, backMenuButtonAfterWin,
                      getRewardAfterFirstLoseinTournament, getRewardAfterSecondWininTournament,
                      getRewardAfterSecondLoseinTournament})
        showButton(b, false);
    // The caption's active state is also what showAfter reads as the sign that this panel is
    // already offering the final.
    if (afterMatchCaption) afterMatchCaption->gameObject().setActive(false);
}

// What the match just played leaves to do: go on to the final, or take the result's reward.
void Tournament::showEndOfMatchPanel() {
    const char* caption = "";
    switch (cup::stageOf(store())) {
    case cup::Stage::Final:
        caption = "SEMI-FINAL WON!";
        showButton(startSecondMatchAfterFirstWininTournament, true);
        showButton(backMenuButtonAfterWin, true);
        break;
    case cup::Stage::SemiFinalLost:
        caption = "SEMI-FINAL LOST";
        showButton(getRewardAfterFirstLoseinTournament, true);
        break;
    case cup::Stage::Champion:
        caption = "CHAMPIONS!";
        showButton(getRewardAfterSecondWininTournament, true);
        break;
    case cup::Stage::FinalLost:
        caption = "FINAL LOST";
        showButton(getRewardAfterSecondLoseinTournament, true);
        break;
    default:
        // At other stages the caption stays hidden, so the fixture's own start button is not held
        // back.
        return;
    }
    if (afterMatchCaption) {
        afterMatchCaption->text = caption;
        afterMatchCaption->gameObject().setActive(true);
    }
}

// ---- Results (the player is blue) ----

void Tournament::redWinsTournament_InFunction() {
    recordResult(true);
}

void Tournament::blueWinsTournament_InFunction() {
    recordResult(false);
}

// Stores the outcome, then shows the fixture over the finished match. The end-of-match panel and
// the back button come after FixturStarting, which would otherwise undo both.
void Tournament::recordResult(bool playerWon) {
    for (Button* b : {fiksturStartbuttonMatch1, fiksturStartbuttonMatch2, getRewardButton})
        showButton(b, false);
    // Read before the result is recorded, so nothing that call writes can change the answer.
    const bool cupMatch = store().getInt("isThisTournamentMatch") == 1;
    cup::recordResult(store(), random(), playerWon);
    // With no cup in progress there is no bracket to show.
    if (cup::cupInProgress(store()) == 0) return;
    FixturStarting();
    if (cupMatch) showEndOfMatchPanel();
    if (fiksturbackButton) {
        // Back would open the cup screen with the match still on, since fixturBack does not leave
        // it. The collider goes off along with the alpha because an invisible button would still
        // take presses.
        fiksturbackButton->colliderEnabled = false;
        fiksturbackButton->color = Color::white();
        fiksturbackButton->color.a = 0;
    }
}

// Clears the cup-match mark before returning to the menu, so the code run on the way out no longer
// sees a cup match. Without the controller the mark is left alone too.
void Tournament::leaveMatch() {
    if (!m) return;
    store().setInt("isThisTournamentMatch", 0);
    m->returnMenuinGame();
}

// ---- Small panels ----

void Tournament::amateurNeedClose() {
    if (needAmateurPanel)
        panel::close(*needAmateurPanel, widgetOf(needAmateurPanel), kPanelFade,
                     m ? &m->inNeedCompleteAmateur : nullptr);
}

void Tournament::seniorNeedClose() {
    if (needSeniorPanel)
        panel::close(*needSeniorPanel, widgetOf(needSeniorPanel), kPanelFade,
                     m ? &m->inNeedCompleteSenior : nullptr);
}

// Escape can close this panel during a one-player match, unlike the cup, country and fixture
// screens, whose rows are skipped then.
void Tournament::tournamentSureQuitOpen() {
    if (tournamentSurePanel)
        panel::open(*tournamentSurePanel, widgetOf(tournamentSurePanel), kPanelFade,
                    m ? &m->tournamentSureQuitFlag : nullptr);
}

void Tournament::tournamentSureQuitClose() {
    if (tournamentSurePanel)
        panel::close(*tournamentSurePanel, widgetOf(tournamentSurePanel), kPanelFade,
                     m ? &m->tournamentSureQuitFlag : nullptr);
}

// Leaving records no result: the match started counts as lost on the fixture.
void Tournament::tournamentSureQuitCloseLEAVEGAME() {
    tournamentSureQuitClose();
    leaveMatch();
}

// Its flag is checked by Escape ahead of the leave confirmation, so if both panels are open this
// one closes first.
void Tournament::youCantRestartOpen() {
    if (youcantrestartPanel)
        panel::open(*youcantrestartPanel, widgetOf(youcantrestartPanel), kPanelFade,
                    m ? &m->youcantrestartFlag : nullptr);
}

void Tournament::youCantRestartClose() {
    if (youcantrestartPanel)
        panel::close(*youcantrestartPanel, widgetOf(youcantrestartPanel), kPanelFade,
                     m ? &m->youcantrestartFlag : nullptr);
}

} // namespace ok
