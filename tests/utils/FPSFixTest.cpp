#include "utils/FPSFix.h"

#include <gtest/gtest.h>

#include "platform/loop/Engine.h"

namespace tethline {
namespace {

TEST(FPSFixTest, SetsThirtyFramesASecondBeforeTheFirstFrame) {
  engine::Engine engine;
  EXPECT_EQ(engine::Time::TargetFrameRate(), -1);  // the platform's own pacing until then
  engine.ActiveScene().CreateObject("fps").AddComponent<FPSFix>();
  engine.RunFrame();
  EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
}

}  // namespace
}  // namespace tethline
