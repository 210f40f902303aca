/*
 * Checks random picks, partial draws and shuffles by replaying the global generator: a test sets a
 * seed, calls the helper, sets the same seed again and compares the results or the next raw
 * number. That raw number shows how much of the shared sequence a call has used. Other tests cover
 * limits, empty input and the out_of_range failures.
 */
#include "utils/RandomHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace tethline {
namespace {

using engine::Random;

// Saves the global generator around each test, so tests do not disturb each other.
class RandomHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { _saved = Random::GetState(); }
  void TearDown() override { Random::SetState(_saved); }
  Random::State _saved{};
};

TEST_F(RandomHelperTest, EachPickIsOneDrawOfTheGlobalGenerator) {
  const std::vector<std::string> list{"a", "b", "c", "d", "e"};
  Random::InitState(42);
  const std::string first = RandomHelper::GetRandomElement(list);
  const std::uint32_t afterOne = Random::NextUInt();

  Random::InitState(42);
  EXPECT_EQ(RandomHelper::GetRandomElement(list), first);  // same seed, same pick
  EXPECT_EQ(Random::NextUInt(), afterOne);                 // exactly one draw was made

  // The picked index must be the one Range(0, size) gives from this seed. The upper bound is left
  // out, so five elements give indexes 0 to 4.
  Random::InitState(42);
  const int expected = Random::Range(0, 5);
  Random::InitState(42);
  EXPECT_EQ(RandomHelper::GetRandomElement(list), list[static_cast<std::size_t>(expected)]);
}

TEST_F(RandomHelperTest, SavingAndRestoringAroundASeededPickLeavesTheSequenceAlone) {
  const std::vector<int> list{10, 20, 30};
  Random::InitState(7);
  std::vector<std::uint32_t> plain;
  for (int i = 0; i < 4; ++i) plain.push_back(Random::NextUInt());

  Random::InitState(7);
  std::vector<std::uint32_t> interrupted;
  interrupted.push_back(Random::NextUInt());
  // Taken before the reseeding, which overwrites the state. Putting it back lets the last three
  // draws continue as numbers two to four of the seed 7 sequence.
  const auto state = Random::GetState();
  Random::InitState(35);
  RandomHelper::GetRandomElement(list);
  Random::SetState(state);
  for (int i = 0; i < 3; ++i) interrupted.push_back(Random::NextUInt());
  EXPECT_EQ(interrupted, plain);
}

// One element leaves nothing to choose, yet the pick must still use up a number: the next one
// drawn is the second of the seed 1 sequence.
TEST_F(RandomHelperTest, OneElementSourcesStillDraw) {
  const std::vector<int> one{9};
  Random::InitState(1);
  Random::NextUInt();
  const std::uint32_t second = Random::NextUInt();
  Random::InitState(1);
  EXPECT_EQ(RandomHelper::GetRandomElement(one), 9);
  EXPECT_EQ(Random::NextUInt(), second);
}

TEST_F(RandomHelperTest, FirstCountPicksStayAmongTheFirstElements) {
  const std::vector<int> list{1, 2, 3, 4, 5, 6};
  for (int seed = 0; seed < 50; ++seed) {
    Random::InitState(seed);
    // Each value is its position plus one, so a limit of 2 allows 1 or 2. A limit of 100 is cut
    // down to the six elements instead of failing.
    EXPECT_LE(RandomHelper::GetRandomElementInFirstCountElements(list, 2), 2);
    EXPECT_EQ(RandomHelper::GetRandomElementInFirstCountElements(list, 1), 1);
    EXPECT_LE(RandomHelper::GetRandomElementInFirstCountElements(list, 100), 6);
  }
}

TEST_F(RandomHelperTest, DrawsWithoutReplacementTakeEveryPositionAtMostOnce) {
  const std::vector<int> list{5, 5, 7, 8, 9};  // equal values at different places may both come
  Random::InitState(3);
  for (int trial = 0; trial < 20; ++trial) {
    // Five of five must give the whole list in some order. Sorting removes the order, and the list
    // is already ascending.
    std::vector<int> picked = RandomHelper::GetRandomElements(list, 5);
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, list);
  }
  EXPECT_TRUE(RandomHelper::GetRandomElements(list, 0).empty());
  const auto before = Random::GetState();
  EXPECT_TRUE(RandomHelper::GetShuffledElements(std::vector<int>{}).empty());
  EXPECT_EQ(Random::GetState().s0, before.s0);  // no draw for an empty source
}

TEST_F(RandomHelperTest, ShuffleReordersTheSameList) {
  std::vector<char> list{'a', 'b', 'c'};
  const char* data = list.data();
  Random::InitState(11);
  const std::vector<char> copy = RandomHelper::GetShuffledElements(list);
  Random::InitState(11);
  RandomHelper::Shuffle(list);
  EXPECT_EQ(list, copy);  // the same draws as the copy
  EXPECT_EQ(list.data(), data);
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<char>{'a', 'b', 'c'}));
}

TEST_F(RandomHelperTest, ImpossiblePicksFailAsOutOfRange) {
  const std::vector<int> empty;
  EXPECT_THROW(RandomHelper::GetRandomElement(empty), std::out_of_range);
  EXPECT_THROW(RandomHelper::GetRandomElementInFirstCountElements(empty, 3), std::out_of_range);
  // Asking for three of two throws, unlike the first-elements pick, which cuts its limit down.
  EXPECT_THROW(RandomHelper::GetRandomElements(std::vector<int>{1, 2}, 3), std::out_of_range);
  const std::array<int, 3> array{4, 5, 6};
  EXPECT_GE(RandomHelper::GetRandomElement(std::span<const int>(array)), 4);
}

}  // namespace
}  // namespace tethline
