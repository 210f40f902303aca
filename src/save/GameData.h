#pragma once
// The save record: everything of the player's that survives a restart. Stored as one line of
// JSON under "GAME_DATA_KEY", members in field order.

#include <tuple>

#include "platform/json/Json.h"

namespace tethline {

struct GameData {
  int currentLevelNumber = 0;  // 0-based index of the level to play next; shown plus 1
  int currentMoney = 0;
  bool isSoundOn = false;
  bool isHapticOn = false;
  bool obstacleTutorialEnd = false;
  bool ropeRopeCuttingTutorialEnd = false;
  bool ropeLineCuttingTutorialEnd = false;

  // What is stored when nothing was stored before: all zero, haptics on.
  static GameData FirstLaunch() {
    GameData data;
    data.isHapticOn = true;
    return data;
  }

  bool operator==(const GameData&) const = default;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::make_tuple(Member("currentLevelNumber", &GameData::currentLevelNumber),
                           Member("currentMoney", &GameData::currentMoney),
                           Member("isSoundOn", &GameData::isSoundOn),
                           Member("isHapticOn", &GameData::isHapticOn),
                           Member("obstacleTutorialEnd", &GameData::obstacleTutorialEnd),
                           Member("ropeRopeCuttingTutorialEnd", &GameData::ropeRopeCuttingTutorialEnd),
                           Member("ropeLineCuttingTutorialEnd", &GameData::ropeLineCuttingTutorialEnd));
  }
};

}  // namespace tethline
