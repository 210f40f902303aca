/*
 * Checks how vectors, quaternions and colours look as JSON when they are members of a record, and
 * how they are read back. Placed lists its members for the json functions, which write it to text
 * or fill it from text.
 */
#include "platform/json/JsonMath.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct Placed {
  Vector3 position;
  Quaternion rotation;
  Color tint{1, 1, 1, 1};
  static constexpr auto JsonMembers() {
    return std::make_tuple(json::Member("position", &Placed::position), json::Member("rotation", &Placed::rotation),
                           json::Member("tint", &Placed::tint));
  }
};

TEST(JsonMathTest, MathTypesAreWrittenAsNamedMembersInOrder) {
  Placed p{{1.5f, 0, -2}, {0, 1, 0, 0}, {0.1f, 0.2f, 0.3f, 1}};
  EXPECT_EQ(json::ToText(p),
            "{\"position\":{\"x\":1.5,\"y\":0.0,\"z\":-2.0},\"rotation\":{\"x\":0.0,\"y\":1.0,\"z\":0.0,\"w\":0.0},"
            "\"tint\":{\"r\":0.1,\"g\":0.2,\"b\":0.3,\"a\":1.0}}");
}

TEST(JsonMathTest, ReadingKeepsMissingMembersAndNamesTheBadOne) {
  Placed p;
  // Only z is given, so x and y keep their zeros and the unknown "extra" is skipped. A null
  // rotation gives the default quaternion.
  ASSERT_TRUE(json::TryFromText(R"({"position":{"z":4,"extra":1},"rotation":null})", p));
  EXPECT_EQ(p.position, Vector3(0, 0, 4));
  EXPECT_TRUE(Quaternion::ExactlyEqual(p.rotation, Quaternion()));
  std::string error;
  Placed q;
  // The path in the message goes down to the component, "position.x", not just to the record's
  // member.
  EXPECT_FALSE(json::TryFromText(R"({"position":{"x":"far"}})", q, &error));
  EXPECT_EQ(error, "position.x: expected a number, found a string");
  EXPECT_FALSE(json::TryFromText(R"({"tint":[1,1,1]})", q, &error));
  EXPECT_EQ(error, "tint: expected an object, found an array");
}

}  // namespace
}  // namespace engine
