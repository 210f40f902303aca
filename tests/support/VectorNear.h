#pragma once
// Test support: a vector checked component by component against the one a test expects, with
// what it is in the message when the test says so.

#include <gtest/gtest.h>

#include <string>

#include "platform/math/Vector3.h"

namespace engine {

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f,
                       const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace engine
