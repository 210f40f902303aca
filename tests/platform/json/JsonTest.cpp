/*
 * Pins down the JSON layer: the exact text it writes, what it accepts when reading, and the
 * messages it gives on a mismatch. Records describe themselves through JsonMembers, while Size
 * takes its own form through a Traits specialisation. Most tests go through ToText and
 * TryFromText, which reports failure by returning false with an optional message; FromJson works
 * on a parsed value and throws instead. The records carry non-trivial defaults, so a test can tell
 * a member that was left alone from one that was read or emptied.
 */
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

// The underlying type sets the range accepted on reading, 0 to 255; the gap before 7 shows that
// the number is written, not the position in the list.
enum class Colour : std::uint8_t { Red = 0, Green = 1, Blue = 7 };

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
  static constexpr auto JsonMembers() {
    return std::make_tuple(json::Member("x", &Point::x), json::Member("y", &Point::y));
  }
};

struct LevelObject {
  std::string kind;
  Point position;
  bool operator==(const LevelObject&) const = default;
  static constexpr auto JsonMembers() {
    return std::make_tuple(json::Member("kind", &LevelObject::kind),
                           json::Member("position", &LevelObject::position));
  }
};

// Field order is deliberately not alphabetical: the text must follow it.
struct Sample {
  int level = 3;
  bool haptic = true;
  int delta = -12;
  float ratio = 0.1f;
  double precise = 0.1;
  std::string name = "rope";
  Colour colour = Colour::Blue;
  std::optional<int> best;
  std::vector<int> stars{1, 2, 3};
  std::vector<bool> flags{true, false};
  Point anchor{1.5f, -2.25f};
  std::vector<LevelObject> levelObjects;
  bool operator==(const Sample&) const = default;
  // Writing and reading both go by this list of names and member pointers, so a new field needs an
  // entry here as well as its declaration.
  static constexpr auto JsonMembers() {
    return std::make_tuple(
        json::Member("level", &Sample::level), json::Member("haptic", &Sample::haptic),
        json::Member("delta", &Sample::delta), json::Member("ratio", &Sample::ratio),
        json::Member("precise", &Sample::precise), json::Member("name", &Sample::name),
        json::Member("colour", &Sample::colour), json::Member("best", &Sample::best),
        json::Member("stars", &Sample::stars), json::Member("flags", &Sample::flags),
        json::Member("anchor", &Sample::anchor),
        json::Member("levelObjects", &Sample::levelObjects));
  }
};

// Not a record: written as [w, h] through Traits.
struct Size {
  int w = 0;
  int h = 0;
  bool operator==(const Size&) const = default;
};

struct Board {
  std::vector<Size> sizes;
  static constexpr auto JsonMembers() { return std::make_tuple(json::Member("sizes", &Board::sizes)); }
};

struct Integers {
  std::int8_t i8 = 0;
  std::uint8_t u8 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  static constexpr auto JsonMembers() {
    return std::make_tuple(json::Member("i8", &Integers::i8), json::Member("u8", &Integers::u8),
                           json::Member("i64", &Integers::i64), json::Member("u64", &Integers::u64));
  }
};

}  // namespace

// A specialisation has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and reopened after it. It must also come before the first use that
// would instantiate Traits for Size.
template <>
struct json::Traits<Size> {
  static void Write(nlohmann::ordered_json& out, const Size& value) {
    out = nlohmann::ordered_json::array({value.w, value.h});
  }
  static void Read(const nlohmann::json& in, Size& out, const json::Path& path) {
    // The shape is checked before the elements are touched, because indexing a const json array
    // past its end is undefined behaviour.
    if (!in.is_array() || in.size() != 2) json::Fail(path, "expected [w, h]");
    // The path is extended by the element's index, so an error inside the pair names its exact
    // place, such as sizes[1][1].
    json::ReadValue(in[0], out.w, path.Index(0));
    json::ReadValue(in[1], out.h, path.Index(1));
  }
};

namespace {

TEST(JsonTest, TextIsCompactInFieldOrder) {
  Sample sample;
  sample.levelObjects.push_back({"peg", {0.3f, 100000.0f}});
  EXPECT_EQ(json::ToText(sample),
            R"({"level":3,"haptic":true,"delta":-12,"ratio":0.1,"precise":0.1,"name":"rope",)"
            R"("colour":7,"best":null,"stars":[1,2,3],"flags":[true,false],)"
            R"("anchor":{"x":1.5,"y":-2.25},)"
            R"("levelObjects":[{"kind":"peg","position":{"x":0.3,"y":100000.0}}]})");
}

TEST(JsonTest, FloatsAreWrittenInTheirShortestForm) {
  // The shortest form is the fewest digits that still read back as the same float. The smallest
  // denormal is about 1.4e-45, yet "1e-45" is enough because no other float lies nearer to it.
  // Whole numbers keep a ".0", and infinity becomes null since JSON has no number for it.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {3.14159f, "3.14159"},
      {1.1f, "1.1"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {16777216.0f, "16777216.0"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::ToText(c.value), c.text) << c.text;
  }
}

TEST(JsonTest, FloatsReadBackBitForBit) {
  // A spread of bit patterns over normals and subnormals of both signs, plus 7.038531e-26, whose
  // shortest decimal does not survive decimal -> double -> float.
  std::vector<std::uint32_t> patterns{0x15ae43fdu, 0x95ae43fdu};
  // The counter has 64 bits because a 32-bit one would wrap before it reached 2^32 and the loop
  // would never end. The odd step changes the low mantissa bits as well as the exponent, and gives
  // about 65,500 patterns.
  for (std::uint64_t bits = 0; bits < 0x100000000u; bits += 65521) {
    patterns.push_back(static_cast<std::uint32_t>(bits));
  }
  for (const std::uint32_t bits : patterns) {
    const float value = std::bit_cast<float>(bits);
    // Infinity is written as null, which a float refuses to read, so such patterns cannot make the
    // round trip.
    if (!std::isfinite(value)) continue;
    const std::string text = json::ToText(value);
    float back = 0;
    ASSERT_TRUE(json::TryFromText(text, back)) << text;
    // Bits are compared rather than values, because == would accept 0.0 for -0.0.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), bits) << text;
  }
}

TEST(JsonTest, RoundTripKeepsEveryMember) {
  Sample sample;
  sample.level = 42;
  sample.haptic = false;
  sample.ratio = -7.75e-3f;
  sample.precise = 1.0 / 3.0;
  sample.name = "tether \"knot\"\n\u00e9";
  sample.colour = Colour::Green;
  sample.best = -5;
  sample.stars = {};
  sample.flags = {false, false, true};
  sample.anchor = {-0.0f, 1e-30f};
  sample.levelObjects = {{"peg", {1, 2}}, {"hook", {-3.5f, 0.1f}}};
  Sample back;
  // Starts with an entry so that reading the empty list has to clear it; if the 9 stayed, the
  // comparison with the sample would fail.
  back.stars = {9};
  std::string error;
  ASSERT_TRUE(json::TryFromText(json::ToText(sample), back, &error)) << error;
  EXPECT_EQ(back, sample);
  // Takes the same round trip through the json value alone, without text in between.
  Sample direct;
  json::FromJson(json::ToJson(sample), direct);
  EXPECT_EQ(direct, sample);
}

TEST(JsonTest, UnknownMembersAreSkippedAndMissingOnesKeepTheirValues) {
  Sample back;
  back.levelObjects = {{"old", {}}};
  ASSERT_TRUE(json::TryFromText(
      R"({"future":[1,{"a":null}],"level":9,"anchor":{"y":4,"z":true},"levelObjects":[{"kind":"peg"}]})",
      back));
  // A nested record is merged member by member: anchor keeps its default x of 1.5 and takes y = 4,
  // while the unknown z is skipped. A vector is replaced, not appended to, so the "old" entry is
  // gone.
  Sample expected;
  expected.level = 9;
  expected.anchor = {1.5f, 4.0f};
  expected.levelObjects = {{"peg", {}}};
  EXPECT_EQ(back, expected);
}

TEST(JsonTest, NullEmptiesOptionalsStringsVectorsAndRecords) {
  Sample back;
  back.best = 3;
  ASSERT_TRUE(json::TryFromText(
      R"({"best":null,"name":null,"stars":null,"anchor":null,"levelObjects":[null]})", back));
  EXPECT_FALSE(back.best.has_value());
  EXPECT_EQ(back.name, "");
  EXPECT_TRUE(back.stars.empty());
  // Null resets the record to Point's own defaults, 0 and 0, not to the 1.5 and -2.25 that Sample
  // gives its anchor. Numbers and bools refuse null, and so does a record at the root, as the
  // mismatch table shows.
  EXPECT_EQ(back.anchor, Point{});
  EXPECT_EQ(back.levelObjects, std::vector<LevelObject>{LevelObject{}});
}

TEST(JsonTest, MismatchesNameThePathAndTheProblem) {
  // A message starts with the path of the offending value, or with "(root)" when the outermost
  // value is wrong. Text that fails to parse has no path, which is also why 1e400 is reported
  // without the name "precise": it is refused before any member is looked at. A byte of 0xff never
  // occurs in valid UTF-8 and so counts as invalid JSON.
  const struct {
    const char* text;
    const char* message;  // the start of the message
  } cases[] = {
      {R"({"level":"3"})", "level: expected an integer, found a string"},
      {R"({"level":1.5})", "level: expected an integer, found 1.5"},
      {R"({"level":1e40})", "level: number 1e+40 is out of range (-2147483648 to 2147483647)"},
      {R"({"level":3000000000})", "level: number 3000000000 is out of range"},
      {R"({"level":true})", "level: expected an integer, found a bool"},
      {R"({"level":null})", "level: expected an integer, found null"},
      {R"({"haptic":1})", "haptic: expected a bool, found a number"},
      {R"({"haptic":null})", "haptic: expected a bool, found null"},
      {R"({"ratio":"x"})", "ratio: expected a number, found a string"},
      {R"({"ratio":null})", "ratio: expected a number, found null"},
      {R"({"ratio":1e39})", "ratio: number 1e+39 is out of range for a float"},
      {R"({"precise":1e400})", "a number beyond the range of a double (number overflow"},
      {R"({"name":5})", "name: expected a string, found a number"},
      {R"({"colour":256})", "colour: number 256 is out of range (0 to 255)"},
      {R"({"colour":-1})", "colour: number -1 is out of range (0 to 255)"},
      {R"({"best":"x"})", "best: expected an integer, found a string"},
      {R"({"stars":{}})", "stars: expected an array, found an object"},
      {R"({"stars":[1,"2"]})", "stars[1]: expected an integer, found a string"},
      {R"({"flags":[0]})", "flags[0]: expected a bool, found a number"},
      {R"({"anchor":[1,2]})", "anchor: expected an object, found an array"},
      {R"({"levelObjects":[{},{},{"position":{"x":"1"}}]})",
       "levelObjects[2].position.x: expected a number, found a string"},
      {R"([1,2])", "(root): expected an object, found an array"},
      {R"(null)", "(root): expected an object, found null"},
      {R"({"level":)", "invalid JSON: "},
      {"", "invalid JSON: "},
      {R"({"level":1} x)", "invalid JSON: "},
      {"{\"name\":\"\xff\"}", "invalid JSON: "},
  };
  for (const auto& c : cases) {
    Sample out;
    std::string error;
    EXPECT_FALSE(json::TryFromText(c.text, out, &error)) << c.text;
    // rfind with position 0 can match only at the start, which makes this a "starts with" test.
    // The rest of some messages comes from the parser's own wording and is left open.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(JsonTest, FromJsonThrowsJsonError) {
  Sample out;
  // A bool does not pass for an integer, not even inside a vector. The same kind of mismatch is an
  // exception here and a false return from TryFromText.
  EXPECT_THROW(json::FromJson(nlohmann::json::parse(R"({"stars":[true]})"), out), json::Error);
  EXPECT_FALSE(json::TryFromText(R"({"level":"x"})", out));  // the message is optional
}

TEST(JsonTest, IntegersTakeWholeNumbersWithinTheirRange) {
  // A number written with a fraction or exponent is accepted when its value is whole and fits, so
  // 3.0 and -0.0 pass. The edge cases sit at 2^63 = 9223372036854775808, which a double holds
  // exactly: it is one past the largest int64 and refused, its negative is the smallest int64 and
  // accepted, and a uint64 takes it.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {R"({"i8":-128,"u8":255})", true},
      {R"({"i8":127,"u8":0})", true},
      {R"({"i8":-129})", false},
      {R"({"i8":128})", false},
      {R"({"u8":-1})", false},
      {R"({"u8":3.0,"i8":-0.0})", true},
      {R"({"u8":255.0})", true},
      {R"({"u8":256.0})", false},
      {R"({"i64":-9223372036854775808,"u64":18446744073709551615})", true},
      {R"({"i64":9223372036854775807})", true},
      {R"({"i64":9223372036854775808})", false},
      {R"({"i64":9223372036854775808.0})", false},
      {R"({"i64":-9223372036854775808.0})", true},
      {R"({"u64":18446744073709551616})", false},
      {R"({"u64":9223372036854775808.0})", true},
      {R"({"u64":-1})", false},
  };
  for (const auto& c : cases) {
    Integers out;
    EXPECT_EQ(json::TryFromText(c.text, out), c.accepted) << c.text;
  }
  Integers out;
  ASSERT_TRUE(json::TryFromText(
      R"({"i8":-128,"u8":3.0,"i64":-9223372036854775808,"u64":18446744073709551615})", out));
  EXPECT_EQ(out.i8, -128);
  EXPECT_EQ(out.u8, 3);
  EXPECT_EQ(out.i64, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(out.u64, std::numeric_limits<std::uint64_t>::max());
  // The 3.0 that was read comes out as 3, and the 8-bit members are written as numbers rather than
  // characters. The 64-bit limits keep all their digits, which a detour through double would lose.
  EXPECT_EQ(json::ToText(out),
            R"({"i8":-128,"u8":3,"i64":-9223372036854775808,"u64":18446744073709551615})");
}

TEST(JsonTest, EnumsTakeAnyValueOfTheirUnderlyingType) {
  Sample out;
  // 200 matches no enumerator but fits in uint8. The fixed underlying type makes such a value
  // legal to hold, so a reader of the enum must be ready for unnamed values.
  ASSERT_TRUE(json::TryFromText(R"({"colour":200})", out));
  EXPECT_EQ(static_cast<int>(out.colour), 200);
}

TEST(JsonTest, TraitsTypesWriteAndReadTheirOwnForm) {
  Board board{{{1, 2}, {3, -4}}};
  EXPECT_EQ(json::ToText(board), R"({"sizes":[[1,2],[3,-4]]})");
  Board back;
  ASSERT_TRUE(json::TryFromText(json::ToText(board), back));
  EXPECT_EQ(back.sizes, board.sizes);

  std::string error;
  EXPECT_FALSE(json::TryFromText(R"({"sizes":[[1,2],[3]]})", back, &error));
  // Indices count from zero, so the second entry, [3], is sizes[1]. The text after the path is the
  // one given to Fail.
  EXPECT_EQ(error, "sizes[1]: expected [w, h]");
  EXPECT_FALSE(json::TryFromText(R"({"sizes":[[1,2],[3,"4"]]})", back, &error));
  EXPECT_EQ(error, "sizes[1][1]: expected an integer, found a string");
}

TEST(JsonTest, InvalidUtf8IsReplacedInsteadOfThrowing) {
  // The byte 0xff is replaced by U+FFFD, whose UTF-8 form is ef bf bd. Writing is thus more
  // lenient than reading, which rejects the same byte.
  EXPECT_EQ(json::ToText(std::string("a\xff")), "\"a\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace engine
