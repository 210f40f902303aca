#pragma once
// The referee of one level, on the pooled level root beside the rope solver: the registry of the
// level's ropes and poles, whether each rope crosses another (from the crossing watcher) or
// touches an obstacle (from the rope physics' contacts), and the ropes' normal look given back
// every frame of play. Every level build initialises it afresh.

#include <cstdint>
#include <vector>

#include "game/CrossingGrid.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace engine {
class GameObject;
class RopeActor;
class RopeSolver;
struct RopeContactList;
}  // namespace engine

namespace tethline {

class Pole;
class TethlinePoint;

class GameController final : public engine::Component {
 public:
  static constexpr float ContactDistance = 0.025f;  // a contact counts below this
  static constexpr float CrossingDistance = 0.1f;   // particles of two ropes closer than this cross

  engine::Ref<engine::RopeSolver> solver;  // set on the level template
  bool control = false;                    // the crossing watcher is armed (level start to end)

  void Initialize();  // at every level build, before its objects exist; the tutorial forgets the last board's hooks
  // The level is cleared (its root goes back to the pool): the subscriptions are dropped and the
  // crossing watcher ends at once, so the next board, built on the other pooled root, is the only
  // one refereed.
  void OnLevelCleared();
  void ControlObject(engine::GameObject& obj);  // registers the rope and pole an object carries
  void OnUpdate();                           // every frame of play
  void ControlRopesIntersection();           // starts one run of the crossing watcher

  const std::vector<engine::Ref<TethlinePoint>>& GetTethlines() const { return _tethlines; }
  const std::vector<engine::Ref<Pole>>& GetPoles() const { return _poles; }
  const std::vector<engine::Ref<engine::RopeActor>>& Ropes() const { return _ropes; }
  bool CollisionState(const engine::RopeActor* rope) const;
  bool ObstacleCollisionState(const engine::RopeActor* rope) const;
  bool WatcherRunning() const;
  // One pass of the crossing watcher over the held rope, as a run makes it (for measurement and
  // tests; the running watcher calls it itself). Close pairs are found through a grid of
  // crossing-distance cells and met in the same order as a walk over every particle, which
  // PassBruteForce does (the reference the grid is checked against).
  void Pass();
  void PassBruteForce();

 private:
  void OnLevelStart();
  void OnLevelEnd(bool isWin);
  void Unsubscribe();
  void Solver_OnCollison(const engine::RopeContactList& e);
  engine::Task<> RunWatcher();
  void RunPass(bool useGrid);
  void ExaminePair(TethlinePoint& held, int i, int j);
  int IndexOf(const engine::RopeActor* rope) const;  // -1 for a rope not registered

  // Parallel to _ropes; a rope's states sit at its index (the tables keyed by rope actor).
  std::vector<engine::Ref<engine::RopeActor>> _ropes;
  std::vector<engine::Ref<TethlinePoint>> _tethlines;
  std::vector<engine::Ref<Pole>> _poles;
  std::vector<std::uint8_t> _collisionStates;
  std::vector<std::uint8_t> _obstacleCollisionStates;
  std::vector<std::uint8_t> _nonCollidingRopes;          // watcher scratch: 1 while unmarked this pass
  std::vector<std::uint8_t> _obstacleNonCollidingRopes;  // contact scratch: 1 while not seen this step

  // Watcher scratch between the steps of a pass.
  engine::Ref<TethlinePoint> _currentRope;
  float _distance = 0;
  bool _targetControl = false;
  float _firstPointDistance = 0, _secondPointDistance = 0;
  float _firstCenterPointDistance = 0, _secondCenterPointDistance = 0;

  CrossingGrid _grid{CrossingDistance};
  engine::Ref<engine::RopeSolver> _subscribedSolver;
  bool _contactSubscribed = false;
  bool _levelEndSubscribed = false;
  bool _levelStartSubscribed = false;
  engine::RoutineHandle _watcher;  // the run alive; a routine, so it ends with the root's activation
};

}  // namespace tethline
