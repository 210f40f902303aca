/*
 * Carries one drag from press to release, with _currentRope as the shared state: OnDragStarted
 * sets it from a raycast, OnFixedUpdate moves its active pin, OnDrag lights the hole below and
 * OnDragEnd offers the rope to that hole. DeselectRope then clears the state whether or not the
 * hole took it. A successful drop also calls two tasks that go on over later physics steps, one
 * releasing colliding ropes and one testing for the win. Initialize must run first, since it
 * caches the camera and layer masks and hooks up the level start and end.
 */
#include "game/RopeManager.h"

#include <algorithm>

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/MainStateMachine.h"
#include "flow/TimeManager.h"
#include "game/FreeTethline.h"
#include "game/GameController.h"
#include "game/Pole.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "platform/input/Input.h"
#include "platform/loop/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeSolver.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/services/Haptics.h"
#include "save/DataManager.h"
#include "tutorial/TutorialManager.h"

namespace tethline {

void RopeManager::Initialize() {
  _mainCamera = engine::Camera::Main();
  _tethlinePointLayer = engine::Layers::GetMask({Constants::TethlineLayer});
  _targetHoleLayer = engine::Layers::GetMask({Constants::TargetHoleLayer});
  GameManager& hub = *GameManager::Instance;
  hub.StartAction.AddListener(this, &RopeManager::OnLevelStart);
  hub.EndAction.AddListener(this, &RopeManager::OnLevelEnd);
}

void RopeManager::OnLevelStart() {
  // Looked up again at each level start, because the rope and pole lists are read through this
  // controller. If none is found, the earlier reference stays.
  if (auto* controller = engine::FindObjectOfType<GameController>()) _controller = controller;
  GameManager::Instance->inputManager->AddListener(this);
}

TethlinePoint* RopeManager::GetCurrentRope() const { return _currentRope.Get(); }

const std::vector<engine::Ref<TethlinePoint>>& RopeManager::Tethlines() const {
  // The empty member list gives callers a valid reference to loop over when there is no
  // controller.
  return _controller ? _controller->GetTethlines() : _noRopes;
}

const std::vector<engine::Ref<Pole>>& RopeManager::Poles() const {
  return _controller ? _controller->GetPoles() : _noPoles;
}

void RopeManager::OnLevelEnd(bool) {
  GameManager::Instance->inputManager->RemoveListener(this);
  // A rope still held when the level ends (the countdown ran out during a drag) is let go as a
  // drop elsewhere would let it go, so nothing later acts on pieces that went back to the pool.
  if (_currentRope) DeselectRope();
}

void RopeManager::OnDragStarted() {
  if (!_mainCamera) return;
  const engine::Vector3 pointer = engine::Input::MousePosition();
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(_mainCamera->ScreenPointToRay(pointer), hit,
                                std::numeric_limits<float>::infinity(), _tethlinePointLayer)) {
    return;
  }
  engine::GameObject& hitObject = *hit.GetGameObject();
  // The ray may hit a child object of the rope, so the component is searched for up the parents.
  TethlinePoint* rope = hitObject.GetComponentInParent<TethlinePoint>();
  if (rope == nullptr) return;
  _currentRope = rope;
  rope->Selected(&hitObject);
  GameManager::Instance->timeManager->SetStarted();
  engine::Haptics::Play(engine::HapticPattern::Selection);
}

void RopeManager::OnFixedUpdate() {
  TethlinePoint* rope = _currentRope.Get();
  if (rope == nullptr || !_mainCamera) return;
  engine::Transform& active = rope->GetActivePin()->GetTransform();
  const engine::Vector3 p = active.Position();
  const engine::Quaternion q = active.Rotation();
  // Depth is taken at the pin's own x and z but at the held height, so the pointer is projected
  // back at the depth the pin is heading for, not at that of its present height.
  const float depth = _mainCamera->WorldToScreenPoint({p.x, HeldPinHeight, p.z}).z;
  const engine::Vector3 pointer = engine::Input::MousePosition();
  const engine::Vector3 w = _mainCamera->ScreenToWorldPoint({pointer.x, pointer.y + FingerOffsetPixels, depth});
  // A step of 0.02 s gives t = 0.3, so the pin covers 30% of the remaining way. From 1/15 s
  // upwards t is clamped to 1 and the pin lands on the target without overshooting.
  const float t = engine::Mathf::Clamp01(FollowRate * engine::Time::DeltaTime());
  const engine::Quaternion rotation = engine::Quaternion::Lerp(q, engine::Quaternion::identity, t);
  // Only x and z follow the projected pointer. The height moves towards HeldPinHeight, so w.y is
  // left out.
  const engine::Vector3 position{p.x + (w.x - p.x) * t, p.y + (HeldPinHeight - p.y) * t, p.z + (w.z - p.z) * t};
  rope->SetPinPositionAndRotation(position, rotation);
  rope->CalculateRopeLength();
}

// The caller must have checked _currentRope, which is used here without a test. The ray starts 3
// units above the pin and points straight down, so a hole is also found when the pin is level with
// its collider.
TargetHole* RopeManager::HoleUnderHeldPin() const {
  const engine::Vector3 origin = _currentRope->GetActivePin()->GetTransform().Position() + engine::Vector3(0, 3, 0);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(engine::Ray(origin, {0, -1, 0}), hit, std::numeric_limits<float>::infinity(),
                                _targetHoleLayer)) {
    return nullptr;
  }
  return hit.GetGameObject()->GetComponentInParent<TargetHole>();
}

void RopeManager::OnDrag() {
  TethlinePoint* rope = _currentRope.Get();
  if (rope == nullptr) return;
  const engine::Vector3 origin = rope->GetActivePin()->GetTransform().Position() + engine::Vector3(0, 3, 0);
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(engine::Ray(origin, {0, -1, 0}), hit, std::numeric_limits<float>::infinity(),
                               _targetHoleLayer)) {
    TargetHole* hole = hit.GetGameObject()->GetComponentInParent<TargetHole>();
    if (hole == nullptr || !hole->CanTargeted(rope->GetRopeColor(), rope)) return;
    hole->targetedEffect->SetActive(true);
    // The same hole is added again on each drag event over it; the clearing loops then merely
    // switch its effect off more than once.
    _targetedEffectHoles.emplace_back(hole);
    return;
  }
  for (const auto& hole : _targetedEffectHoles) {
    if (hole) hole->targetedEffect->SetActive(false);
  }
  _targetedEffectHoles.clear();
}

void RopeManager::OnDragEnd() {
  TethlinePoint* rope = _currentRope.Get();
  if (rope == nullptr) return;
  TargetHole* hole = HoleUnderHeldPin();
  // The hole is looked up and asked again at release, so the highlight list plays no part in the
  // decision.
  if (hole != nullptr && hole->CanTargeted(rope->GetRopeColor(), rope)) {
    // The hole takes the rope before the tasks are called, because the win test requires every
    // rope to be fully connected.
    hole->ReceiveRope(rope);
    ControlOtherRopes(rope);
    ControlLevelCompletion();
    engine::Haptics::Play(engine::HapticPattern::Medium);
  }
  DeselectRope();
}

void RopeManager::DeselectRope() {
  TethlinePoint* rope = _currentRope.Get();
  if (rope == nullptr) return;
  // The pin in hand decides whether the drop failed: a free rope whose first pin already sits in
  // a hole still fails when its base pin goes nowhere.
  auto* free = dynamic_cast<FreeTethline*>(rope);
  // Read before DeSelected, so the answer does not depend on what that call does to the active
  // pin.
  const bool heldBase = free != nullptr && rope->GetActivePin() == free->GetBasePin();
  rope->DeSelected();
  // heldBase can be true only when the cast succeeded, so free is not null on that branch.
  const bool connected = heldBase ? free->IsBaseTargeted() : rope->IsTargeted();
  if (!connected) engine::Haptics::Play(engine::HapticPattern::Light);
  // Cleared only after the rope has been told and judged. From here on OnFixedUpdate and OnDrag
  // return at once.
  _currentRope = nullptr;
  for (const auto& hole : _targetedEffectHoles) {
    if (hole) hole->targetedEffect->SetActive(false);
  }
  _targetedEffectHoles.clear();
}

// Makes ten rounds with a 0.1 s wait after each, so collisions that appear within about a second
// of the drop still count. The dropped rope is exempt, which means the older ropes give way to it.
// The reference is taken by value because the coroutine outlives the call that started it.
engine::Task<> RopeManager::ControlOtherRopes(engine::Ref<TethlinePoint> currentRope) {
  for (int round = 0; round < 10; ++round) {
    // Index loop over the list as it stands: a knock-out can change what later ropes see.
    const auto& ropes = Tethlines();
    for (std::size_t i = 0; i < ropes.size(); ++i) {
      TethlinePoint* rope = ropes[i].Get();
      if (rope == nullptr || engine::Ref<TethlinePoint>(rope) == currentRope) continue;
      if (!rope->IsTargeted() || !rope->Collided()) continue;
      rope->SetDeTargeted(true);
      GameManager::Instance->tutorialManager->SetTutorial(TutorialManager::TutorialType::RopeRopeCutting);
    }
    co_await engine::WaitSeconds(0.1f);
  }
}

engine::Task<> RopeManager::ControlLevelCompletion() {
  float timer = 0;
  for (;;) {
    timer += engine::Time::DeltaTime();
    // Two drops within a second leave two of these loops running; this exit stops a loop from
    // ending a level that is already in Finish.
    if (GameManager::Instance->mainStateMachine->GetCurrentState() == MainState::Finish) co_return;
    if (ControlRopes() && ControlPoles()) {
      GameManager::Instance->EndLevel(true);
      co_return;
    }
    co_await engine::EndOfPhysicsStep();
    if (!(timer < 1.0f)) co_return;
  }
}

void RopeManager::ControlCancelTethline(engine::Vector2 lineStart, engine::Vector2 lineEnd, bool dragEnd) {
  const auto& ropes = Tethlines();
  for (std::size_t k = 0; k < ropes.size(); ++k) {
    TethlinePoint* rope = ropes[k].Get();
    if (rope == nullptr || !rope->IsTargeted()) continue;
    // Runs on each connected rope before the crossing test, so only ropes crossed in this call are
    // given the warning afterwards.
    rope->FixRopeColor();
    engine::RopeActor* actor = rope->GetRope();
    engine::RopeSolver* solver = actor ? actor->Solver() : nullptr;
    if (solver == nullptr || !_mainCamera) continue;
    // The rope's structural elements join neighbouring particles; the count is read at every step.
    for (int e = 0; e + 1 < actor->ParticleCount(); ++e) {
      const auto positions = solver->Positions();
      const int i1 = actor->SolverIndex(e);
      const int i2 = actor->SolverIndex(e + 1);
      // A negative index would turn into a huge one in the casts below, so the element is skipped.
      if (i1 < 0 || i2 < 0) continue;
      const engine::Vector4& q1 = positions[static_cast<std::size_t>(i1)];
      const engine::Vector4& q2 = positions[static_cast<std::size_t>(i2)];
      const engine::Vector3 p1 = _mainCamera->WorldToScreenPoint({q1.x, q1.y, q1.z});
      const engine::Vector3 p2 = _mainCamera->WorldToScreenPoint({q2.x, q2.y, q2.z});
      float r = 0, s = 0;
      // The test is made in screen pixels with depth dropped, because the stroke is drawn on the
      // screen.
      if (!SegmentSegmentIntersection({p1.x, p1.y}, {p2.x, p2.y}, lineStart, lineEnd, r, s)) continue;
      if (dragEnd) {
        engine::Haptics::Play(engine::HapticPattern::Warning);
        GameManager::Instance->dataManager->SetTutorialEnd(TutorialManager::TutorialType::RopeLineCutting);
        GameManager::Instance->tutorialManager->SetTutorial(TutorialManager::TutorialType::None);
        rope->SetDeTargeted(true);
      } else {
        rope->RopeCutWarning();
      }
    }
  }
}

// Solves for the point where the two lines meet. With A(0,0), B(2,2), C(0,2), D(2,0), n is -4 and
// den is -8, so r = 0.5; s comes to -4 / -8 = 0.5, and the segments cross at their middles.
bool RopeManager::SegmentSegmentIntersection(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d,
                                             float& r, float& s) {
  const float n = (a.y - c.y) * (d.x - c.x) - (a.x - c.x) * (d.y - c.y);
  if (engine::Mathf::Approximately(n, 0)) {
    r = s = -1;
    return false;
  }
  // Cross product of the two directions. It is zero for parallel segments and has to be tested
  // before the divisions.
  const float den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
  if (engine::Mathf::Approximately(den, 0)) {
    r = s = -1;
    return false;
  }
  r = n / den;
  s = ((a.y - c.y) * (b.x - a.x) - (a.x - c.x) * (b.y - a.y)) / den;
  // r and s stay set when this is false: r = 1.5 means the lines meet beyond B.
  return r >= 0 && r <= 1 && s >= 0 && s <= 1;
}

// One rope that is unconnected or colliding blocks the win. Dead references are passed over, and
// an empty list counts as fulfilled.
bool RopeManager::ControlRopes() const {
  for (const auto& ref : Tethlines()) {
    const TethlinePoint* rope = ref.Get();
    if (rope == nullptr) continue;
    if (!rope->IsFullyConnected()) return false;
    if (rope->ObstacleCollided() || rope->Collided()) return false;
  }
  return true;
}

// With no poles this is true, so such a level is decided by its ropes alone. TargetHole also asks
// this before accepting a rope on saved level 2.
bool RopeManager::ControlPoles() const {
  const auto& poles = Poles();
  return std::all_of(poles.begin(), poles.end(), [](const engine::Ref<Pole>& pole) { return !pole || pole->Contacted(); });
}

bool RopeManager::IsThereObstacleCollision() const {
  const auto& ropes = Tethlines();
  // Counts loose ropes as well as connected ones, unlike the knock-out loop.
  return std::any_of(ropes.begin(), ropes.end(),
                     [](const engine::Ref<TethlinePoint>& rope) { return rope && rope->ObstacleCollided(); });
}

}  // namespace tethline
