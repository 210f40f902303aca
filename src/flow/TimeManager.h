#pragma once
// The countdown of a timed level: armed at every set-up, started by the first pick of a pin,
// counted down every frame of play, and the level is lost when it reaches zero.

#include <string>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace tethline {

class InGameUI;

class TimeManager final : public engine::Component {
 public:
  explicit TimeManager(engine::Ref<InGameUI> inGameUI = nullptr) : _inGameUI(inGameUI) {}

  void SetUpLevel(float time);  // the level's time in seconds; 0 means no countdown
  void SetStarted();            // the first pick of the level starts the countdown
  void ProcessTime();           // one frame of the countdown
  static std::string Second2Min(float sec);  // "mm:ss"; minutes grow past two digits

  void SetInGameUI(engine::Ref<InGameUI> inGameUI) { _inGameUI = inGameUI; }
  float Timer() const { return _timer; }  // for tests and tools

 private:
  float _timer = 0;
  float _levelTime = 0;
  engine::Ref<InGameUI> _inGameUI;
  bool _isGameStarted = false;
  bool _isTimerLevel = false;
};

}  // namespace tethline
