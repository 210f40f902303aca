#pragma once
// Names and numbers several parts of the game share.

#include <string_view>

namespace tethline {

struct Constants {
  static constexpr std::string_view LevelGameObjectName = "Level";
  static constexpr std::string_view ParticleParentGameObjectName = "Particles";
  static constexpr std::string_view GameDataKey = "GAME_DATA_KEY";

  // Stored integers and the string the editor scene leaves for the game scene: tutorials are off
  // while TutorialCloseKey is 1; TestModeKey 1 hands over the level in TestLevelDataKey.
  static constexpr std::string_view TutorialCloseKey = "TutorialClose";
  static constexpr std::string_view TestModeKey = "TestMode";
  static constexpr std::string_view TestLevelDataKey = "TestLevelData";

  // Engine layers: pickable pins, unpickable pins (and the normal render layer), buried pins'
  // render layer, target holes.
  static constexpr std::string_view TethlineLayer = "TethlinePoint";
  static constexpr std::string_view DefaultLayer = "Default";
  static constexpr std::string_view SpecialUILayer = "SpecialUI";
  static constexpr std::string_view TargetHoleLayer = "TargetHole";

  // Tutorial levels as the player counts them (1-based), as TutorialManager::PlayerLevel() gives
  // the level being built or played.
  static constexpr int PinSnapTutorialLevel = 1;
  static constexpr int PinSnap2Pin1TargetTutorialLevel = 2;
  static constexpr int StickTutorialLevel = 3;
  static constexpr int StickUseTutorialLevel = 5;
  static constexpr int DifferentColorTutorialLevel = 7;
  static constexpr int FreeRopeTutorialLevel = 13;
  static constexpr int MultiColorTutorialLevel = 18;
};

}  // namespace tethline
