/*
 * Checks that a colour lookup walks its table in order, and pins the defaults of a freshly made
 * settings object along with two constants that other code may rely on by value.
 */
#include "flow/GameSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "flow/Constants.h"
#include "platform/render/Material.h"

namespace tethline {
namespace {

TEST(GameSettingsTest, ALookupTakesTheFirstMatchOrFallsBackToEntryZero) {
  auto blue = std::make_shared<engine::Material>();
  auto red1 = std::make_shared<engine::Material>();
  auto red2 = std::make_shared<engine::Material>();
  GameSettings settings;
  settings.ropeColorsData = {{ColorType::Blue, blue}, {ColorType::Red, red1}, {ColorType::Red, red2}};
  // The copy shares the same material pointers, so the dark lookup can be compared with blue as
  // well.
  settings.ropeDarkColorsData = settings.ropeColorsData;
  EXPECT_EQ(settings.GetMaterial(ColorType::Red), red1);
  // Yellow has no entry, so the lookup gives entry 0, which is blue here.
  EXPECT_EQ(settings.GetMaterial(ColorType::Yellow), blue);
  EXPECT_EQ(settings.GetDarkMaterial(ColorType::None), blue);
  EXPECT_THROW(settings.GetPinMaterial(ColorType::Blue), std::out_of_range);  // an empty table
}

TEST(GameSettingsTest, ANewAssetHoldsTheDefaults) {
  GameSettings settings;
  EXPECT_EQ(settings.defaultLevelEarnMoneyCount, 30);
  EXPECT_FLOAT_EQ(settings.pinSnapTime, 0.2f);
  EXPECT_EQ(settings.cutLineColor, (engine::Color{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(settings.lineStartWidth, 0.05f);
  EXPECT_FLOAT_EQ(settings.lineEndWith, 0.2f);
  EXPECT_EQ(Constants::GameDataKey, "GAME_DATA_KEY");
  // Pins the number behind the name, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(ColorType::Red), 5);
}

}  // namespace
}  // namespace tethline
