#pragma once
// The save record: everything of the player's that survives a restart. Stored as one line of
// JSON under "GAME_DATA_KEY", members in field order.

#include <algorithm>
#include <string>
#include <string_view>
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

  // What the game can count on: a stored record beyond these was damaged or edited. Far above
  // anything a player reaches, and far enough below the int limits that no sum the game makes
  // (the next level, a level's reward) overflows.
  static constexpr int MaxLevelNumber = 1'000'000'000;
  static constexpr int MaxMoney = 1'000'000'000;  // either sign: the balance may go below zero

  // The record with every number brought within those limits.
  GameData WithinLimits() const {
    GameData data = *this;
    data.currentLevelNumber = std::clamp(currentLevelNumber, 0, MaxLevelNumber);
    data.currentMoney = std::clamp(currentMoney, -MaxMoney, MaxMoney);
    return data;
  }
  // The fields outside the limits with their values ("currentLevelNumber -3, currentMoney ..."),
  // or empty.
  std::string FieldsBeyondLimits() const {
    std::string list;
    const GameData within = WithinLimits();
    auto note = [&](const char* name, int value, int limited) {
      if (value == limited) return;
      if (!list.empty()) list += ", ";
      list += std::string(name) + " " + std::to_string(value);
    };
    note("currentLevelNumber", currentLevelNumber, within.currentLevelNumber);
    note("currentMoney", currentMoney, within.currentMoney);
    return list;
  }

  // Reads a stored record field by field. A field that does not read (a number where a bool
  // belongs, text where a number belongs, a number that is not whole or beyond the int range)
  // takes its first-launch value, or for a number the whole number within the limits nearest it;
  // every other field is kept, missing ones stay zero. `mended` lists the fields that did not read
  // with their stored text ("currentLevelNumber 7.5, isSoundOn 1"), or is empty. False with the
  // reason in `error` only when the text is no JSON object at all.
  static bool ReadMending(std::string_view text, GameData& out, std::string& mended, std::string& error);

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
