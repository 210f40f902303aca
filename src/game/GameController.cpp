/*
 * Tracks which ropes touch obstacles, which cross connected ropes and which poles are touched, and
 * has the ropes check their material accordingly. Initialize() empties the lists and has to run
 * before ControlObject() fills them. Obstacle and pole contacts arrive through the solver's
 * collision event; crossings come from a watcher routine that compares the held rope's particles
 * with those of other ropes. Both keep a state per rope, which OnUpdate() reads. `control` keeps
 * the watcher going: the level's start sets it, and the level's end clears it and removes the
 * listeners, so Initialize() is needed again for the next level.
 */
#include "game/GameController.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "game/Obstacle.h"
#include "game/Pole.h"
#include "game/RopeManager.h"
#include "game/TethlinePoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderRegistry.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeContact.h"
#include "platform/rope/RopeSolver.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Scheduler.h"
#include "tutorial/TutorialManager.h"

namespace tethline {
namespace {

// The Vector2 carries a board position, so its y is compared with the particle's z.
float DistanceXZ(const engine::Vector4& p, engine::Vector2 q) { return std::hypot(p.x - q.x, p.z - q.y); }

}  // namespace

void GameController::Initialize() {
  _ropes.clear();
  _tethlines.clear();
  _poles.clear();
  _collisionStates.clear();
  _obstacleCollisionStates.clear();
  _nonCollidingRopes.clear();
  _obstacleNonCollidingRopes.clear();
  GameManager& hub = *GameManager::Instance;
  // Before the pieces fill the tutorial's hooks for this board.
  if (hub.tutorialManager) hub.tutorialManager->OnLevelBuild();
  // The flags keep a repeated set-up from adding a listener twice. Without a solver the flag stays
  // false, so a later call can still subscribe. The solver is remembered so that removal goes to
  // the same one even if `solver` is changed.
  if (!_contactSubscribed && solver) {
    solver->onCollision.AddListener(this, &GameController::Solver_OnCollison);
    _subscribedSolver = solver;
    _contactSubscribed = true;
  }
  if (!_levelEndSubscribed) {
    hub.EndAction.AddListener(this, &GameController::OnLevelEnd);
    _levelEndSubscribed = true;
  }
  if (!_levelStartSubscribed) {
    hub.StartAction.AddListener(this, &GameController::OnLevelStart);
    _levelStartSubscribed = true;
  }
}

void GameController::ControlObject(engine::GameObject& obj) {
  if (TethlinePoint* tethline = obj.GetComponentInChildren<TethlinePoint>()) {
    const engine::Ref<TethlinePoint> ref = tethline;
    // A rope's index is the same in _tethlines, _ropes and the four state lists, so they must grow
    // together. A rope handed in twice is left out the second time, which keeps one index per
    // rope.
    if (std::find(_tethlines.begin(), _tethlines.end(), ref) == _tethlines.end()) {
      _tethlines.push_back(ref);
      _ropes.emplace_back(tethline->GetRope());
      _collisionStates.push_back(0);
      _obstacleCollisionStates.push_back(0);
      _nonCollidingRopes.push_back(0);
      _obstacleNonCollidingRopes.push_back(0);
    }
  }
  if (Pole* pole = obj.GetComponent<Pole>()) _poles.emplace_back(pole);
}

// Returns -1 for a rope that was not registered; callers have to test for it before using the
// index.
int GameController::IndexOf(const engine::RopeActor* rope) const {
  for (std::size_t k = 0; k < _ropes.size(); ++k) {
    if (_ropes[k].Get() == rope) return static_cast<int>(k);
  }
  return -1;
}

bool GameController::CollisionState(const engine::RopeActor* rope) const {
  const int k = IndexOf(rope);
  return k >= 0 && _collisionStates[static_cast<std::size_t>(k)] != 0;
}

bool GameController::ObstacleCollisionState(const engine::RopeActor* rope) const {
  const int k = IndexOf(rope);
  return k >= 0 && _obstacleCollisionStates[static_cast<std::size_t>(k)] != 0;
}

void GameController::OnLevelStart() {
  // Set before the watcher starts, because the watcher ends itself when it finds `control` false.
  // The running test keeps a second watcher from starting beside the first.
  control = true;
  if (!WatcherRunning()) ControlRopesIntersection();
}

// The watcher is not stopped here. With `control` now false it ends by itself: at its next look
// when no rope is held, or after one last pass when one is.
void GameController::OnLevelEnd(bool) { Unsubscribe(); }

void GameController::OnLevelCleared() {
  Unsubscribe();
  // Unlike the level's end, clearing the level stops the watcher at once, so it cannot wake up
  // among pieces that are gone.
  StopRoutine(_watcher);
  _watcher = {};
  _currentRope = nullptr;
}

bool GameController::WatcherRunning() const {
  const engine::Scheduler* scheduler = engine::Scheduler::Current();
  return scheduler != nullptr && scheduler->IsRoutineRunning(_watcher);
}

// Can be called twice, as happens when a level ends and is then cleared: each flag is reset, so
// the second call removes nothing.
void GameController::Unsubscribe() {
  GameManager& hub = *GameManager::Instance;
  if (_contactSubscribed && _subscribedSolver) {
    _subscribedSolver->onCollision.RemoveListener(this, &GameController::Solver_OnCollison);
  }
  _contactSubscribed = false;
  if (_levelEndSubscribed) hub.EndAction.RemoveListener(this, &GameController::OnLevelEnd);
  _levelEndSubscribed = false;
  if (_levelStartSubscribed) hub.StartAction.RemoveListener(this, &GameController::OnLevelStart);
  _levelStartSubscribed = false;
  control = false;
}

void GameController::OnUpdate() {
  for (std::size_t k = 0; k < _ropes.size(); ++k) {
    // Ropes with either state set are skipped, since the contact handler and the crossing pass
    // already called CheckMaterial() for them with the right flags.
    if (_collisionStates[k] != 0 || _obstacleCollisionStates[k] != 0) continue;
    if (TethlinePoint* rope = _tethlines[k].Get()) rope->CheckMaterial(false, false);
  }
}

void GameController::Solver_OnCollison(const engine::RopeContactList& e) {
  // Each rope starts as not touching (1) and a contact turns it to 0. The old states stay until
  // all contacts are read, so a rope that keeps touching never drops its state in between.
  std::fill(_obstacleNonCollidingRopes.begin(), _obstacleNonCollidingRopes.end(), 1);
  for (const auto& pole : _poles) {
    if (pole) pole->ResetPole();
  }
  const engine::RopeSolver* source = e.solver;
  for (const engine::RopeContact& contact : e) {
    // Written as a negated comparison so that a distance that is not a number is rejected too.
    if (!(contact.distance < ContactDistance)) continue;
    engine::Collider* collider = engine::ColliderRegistry::Find(contact.colliderIndex);
    if (collider == nullptr) continue;
    engine::GameObject& touched = collider->GetGameObject();
    // Poles are looked for first: a contact under a Pole marks that pole and never counts as an
    // obstacle, even if an Obstacle is among its parents as well.
    if (Pole* pole = touched.GetComponentInParent<Pole>()) {
      pole->SetContacted();
      continue;
    }
    if (touched.GetComponentInParent<Obstacle>() == nullptr) continue;
    if (source == nullptr) continue;
    const auto simplices = source->Simplices();
    if (contact.simplexIndex < 0 || static_cast<std::size_t>(contact.simplexIndex) >= simplices.size()) continue;
    // The contact names a simplex, not a particle; this entry gives the particle, whose record in
    // turn names the rope it belongs to.
    const int particle = simplices[static_cast<std::size_t>(contact.simplexIndex)];
    const engine::RopeActor* actor = source->ParticleToActor()[static_cast<std::size_t>(particle)].actor;
    const int k = IndexOf(actor);
    if (k < 0) continue;
    _obstacleNonCollidingRopes[static_cast<std::size_t>(k)] = 0;
    _obstacleCollisionStates[static_cast<std::size_t>(k)] = 1;
    if (TethlinePoint* rope = _tethlines[static_cast<std::size_t>(k)].Get()) {
      rope->CheckMaterial(_collisionStates[static_cast<std::size_t>(k)] != 0, true);
    }
  }
  for (const auto& pole : _poles) {
    if (pole && !pole->Contacted()) pole->SetDeContacted();
  }
  // Only ropes that no contact in this report named lose their obstacle state.
  for (std::size_t k = 0; k < _ropes.size(); ++k) {
    if (_obstacleNonCollidingRopes[k] != 0) _obstacleCollisionStates[k] = 0;
  }
}

void GameController::ControlRopesIntersection() { _watcher = StartRoutine(RunWatcher()); }

// One round of the watcher: wait 0.2 seconds, then look every 0.5 seconds until a rope is held,
// run one pass and start the next round. While no rope is held all crossing states are cleared, so
// the marks of the last drag do not stay.
engine::Task<> GameController::RunWatcher() {
  co_await engine::WaitSeconds(0.2f);
  RopeManager& ropeManager = *GameManager::Instance->ropeManager;
  _currentRope = ropeManager.GetCurrentRope();
  while (!_currentRope) {
    if (!control) co_return;
    std::fill(_collisionStates.begin(), _collisionStates.end(), 0);
    co_await engine::WaitSeconds(0.5f);
    _currentRope = ropeManager.GetCurrentRope();
  }
  Pass();
  // The pass only sets states; this step clears those of ropes it did not mark. It has to follow
  // the pass, which refills _nonCollidingRopes.
  for (std::size_t k = 0; k < _ropes.size(); ++k) {
    if (_nonCollidingRopes[k] != 0) _collisionStates[k] = 0;
  }
  _distance = 0;
  // Forgotten so that the next round asks for the rope held then, not the one from this round.
  _currentRope = nullptr;
  _firstPointDistance = _secondPointDistance = _firstCenterPointDistance = _secondCenterPointDistance = 0;
  if (control) ControlRopesIntersection();  // the successor: the watcher stays running
}

void GameController::Pass() { RunPass(true); }

void GameController::PassBruteForce() { RunPass(false); }

void GameController::RunPass(bool useGrid) {
  // Filled before the early returns: without a held rope or a solver every rope then counts as not
  // crossing, and RunWatcher() clears the states.
  std::fill(_nonCollidingRopes.begin(), _nonCollidingRopes.end(), 1);
  if (!_currentRope) _currentRope = GameManager::Instance->ropeManager->GetCurrentRope();
  if (!_currentRope) return;
  TethlinePoint& held = *_currentRope;
  held.SetTouchRopeParticleCount(0);
  if (!solver) return;
  const engine::RopeSolver& s = *solver;
  const engine::RopeActor* heldActor = held.GetRope();
  const auto positions = s.Positions();
  const auto records = s.ParticleToActor();
  // Built once per pass from the positions the pass reads; a grid from an earlier pass would give
  // outdated neighbours.
  if (useGrid) _grid.Build(positions);
  for (int i = 0; i < s.ParticleCount(); ++i) {
    const engine::RopeParticleRecord& first = records[static_cast<std::size_t>(i)];
    // Only active particles of the held rope start a search, so in ExaminePair() `a` is the held
    // rope.
    if (first.actor == nullptr || first.actor != heldActor || !first.actor->IsParticleActive(first.indexInActor)) continue;
    if (useGrid) {
      _grid.ForNeighbours(positions[static_cast<std::size_t>(i)], [&](int j) { ExaminePair(held, i, j); });
    } else {
      for (int j = 0; j < s.ParticleCount(); ++j) ExaminePair(held, i, j);
    }
  }
}

void GameController::ExaminePair(TethlinePoint& held, int i, int j) {
  if (j == i) return;
  const engine::RopeSolver& s = *solver;
  const auto positions = s.Positions();
  const auto records = s.ParticleToActor();
  const engine::RopeParticleRecord& first = records[static_cast<std::size_t>(i)];
  const engine::RopeParticleRecord& second = records[static_cast<std::size_t>(j)];
  if (second.actor == first.actor) return;
  const engine::Vector4& pi = positions[static_cast<std::size_t>(i)];
  const engine::Vector4& pj = positions[static_cast<std::size_t>(j)];
  // Height is left out: a rope passing well above another still crosses it on the board.
  _distance = std::hypot(pi.x - pj.x, pi.z - pj.z);
  if (!(_distance < CrossingDistance)) return;

  const int ka = IndexOf(first.actor);
  const int kb = IndexOf(second.actor);
  if (ka < 0 || kb < 0) return;  // every actor is registered; guard all the same
  TethlinePoint* a = _tethlines[static_cast<std::size_t>(ka)].Get();
  TethlinePoint* b = _tethlines[static_cast<std::size_t>(kb)].Get();
  if (a == nullptr || b == nullptr) return;

  // A held free rope needs only the other's IsTargeted(), a held rope from a source its
  // IsFullyConnected(). So a free rope with just its normal pin in a hole counts against the first
  // but not the second. A held rope that is itself fully connected is not examined.
  const bool bConnected = a->IsFreeRope() ? b->IsTargeted() : b->IsFullyConnected();
  _targetControl = !a->IsFullyConnected() && bConnected;
  if (!_targetControl) return;

  _firstPointDistance = DistanceXZ(pi, a->GetRopeEndPosition());
  _secondPointDistance = DistanceXZ(pj, b->GetRopeEndPosition());
  const bool nearPins = _firstPointDistance < a->SourceDistance() || _secondPointDistance < b->SourceDistance();
  bool rootTest = true;
  // Two ropes from sources ignore points near either rope's end. The test near their starts
  // applies only when the roots are less than 0.5 apart: at 0.3 the ropes run close together there
  // anyway, at 0.5 it is skipped. With a free rope in the pair the start test always applies.
  if (!a->IsFreeRope() && !b->IsFreeRope()) {
    if (nearPins) return;
    const float rootDistance = engine::Vector3::Distance(a->GetTransform().Position(), b->GetTransform().Position());
    if (rootDistance >= 0.5f) rootTest = false;
  }
  if (rootTest) {
    _firstCenterPointDistance = DistanceXZ(pi, a->GetRopeStartPosition());
    _secondCenterPointDistance = DistanceXZ(pj, b->GetRopeStartPosition());
    if (_firstCenterPointDistance < a->PinDistance() || _secondCenterPointDistance < b->PinDistance()) return;
  }
  held.SetTouchRopeParticleCount(held.TouchRopeParticleCount() + 1);
  // One close pair is not enough. The count covers the whole pass and all other ropes: if the
  // first pair is with rope B and the second with rope C, only the held rope and C are marked at
  // that point. The order of the pairs therefore matters, and both searches visit j in increasing
  // order.
  if (held.TouchRopeParticleCount() < 2) return;
  // Both lists are needed: the 0 keeps RunWatcher() from clearing the state after the pass, and
  // the 1 keeps OnUpdate() from resetting the material in later frames.
  _nonCollidingRopes[static_cast<std::size_t>(ka)] = 0;
  _nonCollidingRopes[static_cast<std::size_t>(kb)] = 0;
  _collisionStates[static_cast<std::size_t>(ka)] = 1;
  _collisionStates[static_cast<std::size_t>(kb)] = 1;
  a->CheckMaterial(true, _obstacleCollisionStates[static_cast<std::size_t>(ka)] != 0);
  b->CheckMaterial(true, _obstacleCollisionStates[static_cast<std::size_t>(kb)] != 0);
}

}  // namespace tethline
