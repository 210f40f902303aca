/*
 * Runs the tutorial hints: it picks one by the player's level or on request and drives the overlay
 * with a hand, a text or both. A level start goes through SetTutorial, which filters, to
 * RunBranch, which shows the first step; two-step tutorials then leave a SecondStep routine
 * polling a flag. The steps share the hook members, objects the hand points at, and the flags that
 * mark a first step as done. OnLevelBuild wipes both, so it has to run before a new board's hooks
 * are set and before its start is announced.
 */
#include "tutorial/TutorialManager.h"

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "game/TethlinePoint.h"
#include "level/LevelManager.h"
#include "platform/loop/Engine.h"
#include "platform/tasks/Scheduler.h"
#include "save/DataManager.h"
#include "tutorial/TutorialUI.h"

namespace tethline {

bool TutorialManager::TutorialsClosed() { return engine::Engine::Get().Settings().GetInt(Constants::TutorialCloseKey) == 1; }

// The saved number counts from 0 and the tutorial constants are compared with a count from 1: a
// saved 0 is level 1.
int TutorialManager::PlayerLevel() { return GameManager::Instance->dataManager->GameData().currentLevelNumber + 1; }

// Needs the hub's Instance to be set, and has to run before the first level start, or that start
// goes unheard.
void TutorialManager::Initialize() {
  GameManager& hub = *GameManager::Instance;
  hub.StartAction.AddListener(this, &TutorialManager::OnLevelStart);
  hub.EndAction.AddListener(this, &TutorialManager::OnLevelEnd);
  _boardProcedures.reserve(8);
}

void TutorialManager::SetTutorial(TutorialType type) {
  if (TutorialsClosed()) return;  // read at every request
  // Repeating the current type does nothing, so a hint on screen isn't restarted and no second
  // routine is started for it.
  if (type == _tutorialType) return;
  RunBranch(type);
  _tutorialType = type;  // recorded after the branch, whatever it showed
}

void TutorialManager::RunBranch(TutorialType type) {
  switch (type) {
    case TutorialType::None: CloseOverlay(); break;
    case TutorialType::PinSnap: ShowHand(&TutorialManager::PinSnapPin, &TutorialManager::PinSnapTutorialTargetHole); break;
    case TutorialType::PinSnapTwoRopeOneTarget: PinSnap2Rope1Target(); break;
    case TutorialType::Stick: StickTutorial(); break;
    case TutorialType::StickUse: SetStickUseTutorial(); break;
    case TutorialType::DifferentColor: SetDifferentColorTutorial(); break;
    case TutorialType::Obstacle: SetObstacleTutorial(); break;
    case TutorialType::FreeRope: SetFreeRopeTutorial(); break;
    case TutorialType::MultiColor: ShowText("Some targets can take more than one color."); break;
    case TutorialType::RopeRopeCutting: OfThisBoard(SetRopeRopeCutting()); break;
    case TutorialType::RopeLineCutting: SetRopeLineCutting(); break;
  }
}

// Levels not listed leave the current tutorial as it is. Obstacle and the two cutting hints have
// no level here; they come through SetTutorial.
void TutorialManager::OnLevelStart() {
  switch (PlayerLevel()) {
    case Constants::PinSnapTutorialLevel: SetTutorial(TutorialType::PinSnap); break;
    case Constants::PinSnap2Pin1TargetTutorialLevel: SetTutorial(TutorialType::PinSnapTwoRopeOneTarget); break;
    case Constants::StickTutorialLevel: SetTutorial(TutorialType::Stick); break;
    case Constants::StickUseTutorialLevel: SetTutorial(TutorialType::StickUse); break;
    case Constants::DifferentColorTutorialLevel: SetTutorial(TutorialType::DifferentColor); break;
    case Constants::FreeRopeTutorialLevel: SetTutorial(TutorialType::FreeRope); break;
    case Constants::MultiColorTutorialLevel: SetTutorial(TutorialType::MultiColor); break;
    default: break;
  }
}

void TutorialManager::OnLevelEnd(bool isWin) {
  // A situational hint may have closed the overlay and left the type at None while a two-step
  // tutorial still had its hand to show; the level end takes that hand away too.
  if (_tutorialType == TutorialType::None && !TutorialsClosed()) CloseOverlay();
  // Does nothing when the type is already None, hence the direct close above for that case.
  SetTutorial(TutorialType::None);
  // The obstacle hint counts as learnt only with a win. The mark stays set after a loss, so a win
  // on a later try still records it.
  if (_obstacleOpened && isWin) GameManager::Instance->dataManager->SetTutorialEnd(TutorialType::Obstacle);
}

// Clears what belongs to the old board. The routines are stopped first: one still waiting could
// otherwise wake on the new board and point the hand at its objects.
void TutorialManager::OnLevelBuild() {
  for (const engine::RoutineHandle procedure : _boardProcedures) StopRoutine(procedure);
  _boardProcedures.clear();
  // A new hook must be added to this list, or it would keep pointing at an object of the previous
  // board.
  for (Hook hook : {&TutorialManager::PinSnapPin, &TutorialManager::PinSnapTutorialTargetHole,
                    &TutorialManager::PinSnap2Rope1TargetFirstPin, &TutorialManager::PinSnap2Rope1TargetSecondPin,
                    &TutorialManager::PinSnap2Rope1TargetTargetHole, &TutorialManager::StickFirstPin,
                    &TutorialManager::StickSecondPin, &TutorialManager::StickStick, &TutorialManager::StickTargetHole,
                    &TutorialManager::DifferentColorFirstPin, &TutorialManager::DifferentColorFirstTarget,
                    &TutorialManager::DifferentColorSecondPin, &TutorialManager::DifferentColorSecondTarget,
                    &TutorialManager::FreeRopePin, &TutorialManager::FreeRopeFirstTarget,
                    &TutorialManager::FreeRopeBasePin, &TutorialManager::FreeRopeSecondTarget}) {
    this->*hook = nullptr;
  }
  // A flag left true would let the next SecondStep skip its wait and show the second hand at once.
  for (Flag flag : {&TutorialManager::Rope2Target1TutorialFirstEnd, &TutorialManager::StickTutorialFirstEnd,
                    &TutorialManager::DifferentColorTutorialFirstEnd, &TutorialManager::FreeRopeTutorialEnd}) {
    this->*flag = false;
  }
  // A restart from the in-game panel raises no level end: without this its start would find the
  // level's type current and teach nothing.
  if (!TutorialsClosed()) CloseOverlay();
  // Assigned directly because SetTutorial returns early while tutorials are closed, and the type
  // must be reset even then.
  _tutorialType = TutorialType::None;
}

void TutorialManager::PinSnap2Rope1Target() {
  ShowHand(&TutorialManager::PinSnap2Rope1TargetFirstPin, &TutorialManager::PinSnap2Rope1TargetTargetHole);
  ShowText("Some targets can take more than one rope.");
  // The second pin is passed twice: once to be unlocked and once as the start of the hand's path.
  OfThisBoard(SecondStep(&TutorialManager::Rope2Target1TutorialFirstEnd, false, &TutorialManager::PinSnap2Rope1TargetSecondPin,
                         &TutorialManager::PinSnap2Rope1TargetSecondPin, &TutorialManager::PinSnap2Rope1TargetTargetHole));
}

void TutorialManager::StickTutorial() {
  if (_tutorialUI) {
    // The hand goes by way of the stick, so this takes three points where ShowHand takes two.
    engine::GameObject* const path[] = {StickFirstPin.Get(), StickStick.Get(), StickTargetHole.Get()};
    _tutorialUI->SetMultiPointTapAndHoldTutorial(path);
  }
  ShowText("Ropes can be wrapped around stick.");
  // The only caller that closes first: the three-point path is taken down before the two-point
  // hand appears.
  OfThisBoard(SecondStep(&TutorialManager::StickTutorialFirstEnd, true, &TutorialManager::StickSecondPin,
                         &TutorialManager::StickSecondPin, &TutorialManager::StickTargetHole));
}

void TutorialManager::SetStickUseTutorial() { ShowText("All sticks must be used to solve a level."); }

void TutorialManager::SetDifferentColorTutorial() {
  ShowHand(&TutorialManager::DifferentColorFirstPin, &TutorialManager::DifferentColorFirstTarget);
  ShowText("Ropes can only connect to same color targets.");
  OfThisBoard(SecondStep(&TutorialManager::DifferentColorTutorialFirstEnd, false, &TutorialManager::DifferentColorSecondPin,
                         &TutorialManager::DifferentColorSecondPin, &TutorialManager::DifferentColorSecondTarget));
}

void TutorialManager::SetObstacleTutorial() {
  ShowText("Don't touch obstacles!");
  // Remembered for OnLevelEnd, which records the hint as done.
  _obstacleOpened = true;
}

void TutorialManager::SetFreeRopeTutorial() {
  ShowText("Some ropes can need 2 connections.");
  ShowHand(&TutorialManager::FreeRopePin, &TutorialManager::FreeRopeFirstTarget);
  // The free rope unlocks its own base pin once its first pin is connected.
  OfThisBoard(SecondStep(&TutorialManager::FreeRopeTutorialEnd, false, nullptr, &TutorialManager::FreeRopeBasePin,
                         &TutorialManager::FreeRopeSecondTarget));
}

engine::Task<> TutorialManager::SetRopeRopeCutting() {
  GameManager& hub = *GameManager::Instance;
  // From this level number on the hint is skipped without being recorded as done. SetTutorial
  // still stores the type, so asking again on the same board does nothing.
  if (hub.levelManager->CurrentLevelNo() >= CrossingHintLevels) co_return;
  ShowText("Ropes can't intersect with each other.");
  // Recorded as soon as it is shown, not at a win as the obstacle hint is.
  hub.dataManager->SetTutorialEnd(TutorialType::RopeRopeCutting);
  co_await engine::WaitSeconds(CrossingHintSeconds);
  SetTutorial(TutorialType::None);  // closes whatever is current by then
}

void TutorialManager::SetRopeLineCutting() { ShowText("You can cut a rope by dragging your finger across it."); }

// Waits for the first step's flag, then shows the second. Flag and hooks are passed as pointers to
// members and read only after the wait, so objects set in the meantime are seen. If the flag is
// already true, there is no wait at all.
engine::Task<> TutorialManager::SecondStep(Flag flag, bool closeFirst, Hook locked, Hook pin, Hook hole) {
  while (!(this->*flag)) co_await engine::WaitSeconds(PollSeconds);
  if (closeFirst) CloseOverlay();
  if (locked != nullptr) Unlock((this->*locked).Get());
  ShowHand(pin, hole);
}

// Starts a routine whose life is tied to the board: its handle is kept so that OnLevelBuild can
// stop it. Finished routines stay in the list until then.
void TutorialManager::OfThisBoard(engine::Task<> procedure) {
  const engine::RoutineHandle routine = StartRoutine(std::move(procedure));
  if (routine) _boardProcedures.push_back(routine);  // none when it ended within its first part
}

void TutorialManager::ShowHand(Hook from, Hook to) {
  // An empty hook is passed on as null; only a missing overlay is checked here.
  if (_tutorialUI) _tutorialUI->SetTapAndHoldTutorial((this->*from).Get(), (this->*to).Get());
}

void TutorialManager::ShowText(const char* text) {
  if (_tutorialUI) _tutorialUI->SetTextTutorial(text);
}

void TutorialManager::CloseOverlay() {
  if (_tutorialUI) _tutorialUI->CloseTutorial();
}

void TutorialManager::Unlock(engine::GameObject* pin) {
  // The hook may be empty when the second step comes, and then there is nothing to unlock.
  if (pin == nullptr) return;
  // The rope component sits on the root and the pin is a child of it, so the search goes upwards
  // from the pin.
  if (TethlinePoint* rope = pin->GetComponentInParent<TethlinePoint>(true)) {
    // The layer MakePin gives a new pin, so the pin can be picked again.
    rope->ChangeLayer(Constants::TethlineLayer, false);
  }
}

}  // namespace tethline
