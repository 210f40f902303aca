/*
 * Pins down the random generator: how a seed fills its state, which numbers follow, and how ranges
 * map a draw to a result. The state is four 32-bit words that InitState or SetState replaces and
 * each draw advances. Most tests set it, draw, and compare with known numbers or with a second run
 * from the same state. The last test needs a state that nothing has touched, so it runs its check
 * in a child process.
 */
#include "platform/random/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int IntMin = std::numeric_limits<int>::min();
constexpr int IntMax = std::numeric_limits<int>::max();

// The generator is process-wide: every test leaves it as it found it.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { _saved = Random::GetState(); }
  void TearDown() override { Random::SetState(_saved); }

  // Advances the shared generator by count draws. Some tests ignore the result and call it just to
  // move the state on.
  static std::vector<std::uint32_t> Draws(int count) {
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random::NextUInt());
    return draws;
  }

 private:
  Random::State _saved{};
};

TEST_F(RandomTest, SeedingFillsTheFourWords) {
  Random::InitState(42);
  EXPECT_EQ(Random::GetState(), (Random::State{0x2Au, 0xB93C8A93u, 0x49105700u, 0xF3015301u}));
  // A negative seed is taken as its unsigned bit pattern, so -1 becomes 0xFFFFFFFF in the first
  // word.
  Random::InitState(-1);
  EXPECT_EQ(Random::GetState().s0, 0xFFFFFFFFu);
  EXPECT_EQ(Random::GetState().s1, 0x93F8769Cu);
}

TEST_F(RandomTest, DrawsFollowXorshift128) {
  // The first outputs of Marsaglia's xorshift128 from his published starting words.
  Random::SetState({123456789u, 362436069u, 521288629u, 88675123u});
  EXPECT_EQ(Draws(3), (std::vector<std::uint32_t>{3701687786u, 458299110u, 2500872618u}));
  // Seed 0 must not produce four zero words: xorshift started from those would return 0 forever.
  Random::InitState(0);
  EXPECT_EQ(Draws(4),
            (std::vector<std::uint32_t>{1900725526u, 1900725046u, 559298752u, 107093222u}));
}

TEST_F(RandomTest, RangeAndValueFromAKnownSeed) {
  Random::InitState(42);
  // The first draw from seed 42 is 4076870683. Its remainder by the span 12 is 7, and -5 + 7 = 2.
  // The second draw leaves 2 by 10, and the reversed range counts down from its first bound: 10 -
  // 2 = 8.
  EXPECT_EQ(Random::Range(-5, 7), 2);
  EXPECT_EQ(Random::Range(10, 0), 8);
  // The span here is 4294967295, which overflows int and so needs unsigned arithmetic.
  EXPECT_EQ(Random::Range(IntMin, IntMax), -447311253);
  EXPECT_FLOAT_EQ(Random::Value(), 0.4247011452557022f);
}

TEST_F(RandomTest, ValueAndFloatRangeReachBothEnds) {
  // With s0 = 0 the next draw is s3 ^ (s3 >> 19): 0 here, then 0x7FFFFF (all 23 value bits).
  const Random::State lowest{0u, 0u, 0u, 0u};
  // 0x7FFFF0 >> 19 is 0xF, which fills the four low bits that are clear in s3.
  const Random::State highest{0u, 0u, 0u, 0x7FFFF0u};
  Random::SetState(lowest);
  EXPECT_EQ(Random::Value(), 0.0f);
  Random::SetState(highest);
  EXPECT_EQ(Random::Value(), 1.0f);
  Random::SetState(lowest);
  EXPECT_EQ(Random::Range(2.0f, 3.0f), 2.0f);
  Random::SetState(highest);
  EXPECT_EQ(Random::Range(2.0f, 3.0f), 3.0f);
  Random::SetState(highest);
  // The highest draw gives the second argument, even when that is the smaller one.
  EXPECT_EQ(Random::Range(3.0f, 2.0f), 2.0f);
}

TEST_F(RandomTest, SameSeedGivesTheSameSequence) {
  Random::InitState(1234);
  const std::vector<std::uint32_t> first = Draws(50);
  Random::InitState(1234);
  EXPECT_EQ(Draws(50), first);
  Random::InitState(1235);
  EXPECT_NE(Draws(50), first);
}

TEST_F(RandomTest, RestoringTheStateResumesTheSequence) {
  Random::InitState(7);
  Draws(3);
  // These are draws 4 to 13 of seed 7, which the interrupted run below has to reproduce.
  const std::vector<std::uint32_t> undisturbed = Draws(10);

  Random::InitState(7);
  Draws(3);
  // A caller saves the state, seeds its own burst, and puts the state back.
  const Random::State saved = Random::GetState();
  Random::InitState(99);
  Draws(17);
  Random::Range(0, 5);
  Random::SetState(saved);
  EXPECT_EQ(Random::GetState(), saved);
  EXPECT_EQ(Draws(10), undisturbed);
}

// A fixed cost of one draw keeps a seeded sequence aligned whatever bounds a caller passes.
// Comparing whole states catches a call that takes none as well as one that takes two.
TEST_F(RandomTest, EveryCallTakesExactlyOneDraw) {
  struct Case {
    const char* name;
    void (*call)();
  };
  const Case cases[] = {
      {"Range(0, 1)", [] { Random::Range(0, 1); }},
      {"Range(0, 10)", [] { Random::Range(0, 10); }},
      {"Range(5, 5)", [] { Random::Range(5, 5); }},
      {"Range(10, 0)", [] { Random::Range(10, 0); }},
      {"Range(IntMin, IntMax)", [] { Random::Range(IntMin, IntMax); }},
      {"Range(0.0f, 0.0f)", [] { Random::Range(0.0f, 0.0f); }},
      {"Range(2.0f, -3.0f)", [] { Random::Range(2.0f, -3.0f); }},
      {"Value()", [] { Random::Value(); }},
  };
  for (const Case& c : cases) {
    Random::InitState(5);
    Random::NextUInt();
    const Random::State afterOneDraw = Random::GetState();
    Random::InitState(5);
    c.call();
    EXPECT_EQ(Random::GetState(), afterOneDraw) << c.name;
  }
}

TEST_F(RandomTest, EqualBoundsGiveTheBoundAndStillAdvance) {
  Random::InitState(11);
  const std::vector<std::uint32_t> reference = Draws(2);
  Random::InitState(11);
  EXPECT_EQ(Random::Range(0, 1), 0);
  // A span of 0 cannot be used as a divisor, so equal bounds need their own path.
  EXPECT_EQ(Random::Range(3, 3), 3);
  Random::InitState(11);
  Random::Range(0, 1);
  // Range(0, 1) can only return 0, yet it must have used up reference[0].
  EXPECT_EQ(Random::NextUInt(), reference[1]);
}

TEST_F(RandomTest, RangesStayInsideTheirBounds) {
  Random::InitState(2024);
  std::array<int, 12> seen{};
  std::array<int, 10> seenReversed{};
  for (int i = 0; i < 20000; ++i) {
    const int r = Random::Range(-5, 7);
    // These checks must be ASSERTs: they end the test before a value outside the range could index
    // past the arrays below. The 12 values -5 to 6 map to slots 0 to 11.
    ASSERT_GE(r, -5);
    ASSERT_LT(r, 7);
    ++seen[r + 5];

    const int reversed = Random::Range(10, 0);  // (0, 10]
    ASSERT_GT(reversed, 0);
    ASSERT_LE(reversed, 10);
    ++seenReversed[reversed - 1];

    const int wide = Random::Range(IntMin, IntMax);
    ASSERT_LT(wide, IntMax);

    const float f = Random::Range(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 3.0f);
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  // With about 1667 draws expected for each of the 12 values, an empty slot means that the value
  // cannot be reached.
  for (int count : seen) EXPECT_GT(count, 0);
  for (int count : seenReversed) EXPECT_GT(count, 0);
}

TEST_F(RandomTest, RangeZeroToTenIsRoughlyUniform) {
  Random::InitState(31337);
  constexpr int DrawCount = 100000;
  std::array<int, 10> counts{};
  for (int i = 0; i < DrawCount; ++i) ++counts[Random::Range(0, 10)];
  double chiSquare = 0.0;
  for (int count : counts) {
    // Each slot expects 10000 draws; a count of 10100 would add 100 * 100 / 10000 = 1 to the sum.
    const double expected = DrawCount / 10.0;
    chiSquare += (count - expected) * (count - expected) / expected;
  }
  // 9 degrees of freedom: a fair generator exceeds 27.9 one time in a thousand.
  EXPECT_LT(chiSquare, 27.9) << "counts skewed, chi-square " << chiSquare;
}

// A death-test child re-runs the program from the start, so it sees the state no draw has touched.
TEST(RandomDeathTest, StateBeforeAnyInitStateIsThatOfSeedZero) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // This style starts the program afresh for the child. A plain fork would inherit whatever state
  // earlier tests left in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const Random::State initial = Random::GetState();
        Random::InitState(0);
        std::exit(initial == Random::GetState() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace engine
