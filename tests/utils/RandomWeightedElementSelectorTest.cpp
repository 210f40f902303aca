#include "utils/RandomWeightedElementSelector.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/random/Random.h"

namespace tethline {
namespace {

using engine::Random;

class SelectorTest : public ::testing::Test {
 protected:
  void SetUp() override { _saved = Random::GetState(); }
  void TearDown() override { Random::SetState(_saved); }
  Random::State _saved{};
};

// Finds a seed whose first Range(0, total) draw is r, to check which element covers r.
int SeedDrawing(int r, int total) {
  // The matching draw is already used up on return, so the caller must set the seed again.
  for (int seed = 0; seed < 100000; ++seed) {
    Random::InitState(seed);
    if (Random::Range(0, total) == r) return seed;
  }
  return -1;
}

TEST_F(SelectorTest, EachDrawValueFallsToTheElementWhoseWeightCoversIt) {
  RandomWeightedElementSelector<std::string> selector;
  selector.Add("c", 6);
  selector.Add("a", 1);
  selector.Add("b", 3);
  // Weights are laid end to end from the smallest up, not in order of adding: a covers 0, b covers
  // 1 to 3, c covers 4 to 9.
  const std::string expected[] = {"a", "b", "b", "b", "c", "c", "c", "c", "c", "c"};
  for (int r = 0; r < 10; ++r) {
    const int seed = SeedDrawing(r, 10);
    ASSERT_GE(seed, 0);
    Random::InitState(seed);
    EXPECT_EQ(selector.SelectOne(), expected[r]) << "r = " << r;
  }
}

TEST_F(SelectorTest, WeightsBelowOneAreIgnoredAndLaterOnesReplace) {
  // a's later 5 replaces its 2; b and x weigh nothing and stay out, and c's weight below one is
  // ignored, leaving its 3: of a total of 8, c (the lighter) covers draws 0-2 and a draws 3-7.
  RandomWeightedElementSelector<std::string> selector({{"a", 2}, {"b", 0}, {"c", 3}, {"a", 5}});
  selector.Add("x", 0);
  selector.Add("x", -5);
  selector.Add("c", 0);
  const std::string expected[] = {"c", "c", "c", "a", "a", "a", "a", "a"};
  for (int r = 0; r < 8; ++r) {
    const int seed = SeedDrawing(r, 8);
    ASSERT_GE(seed, 0);
    Random::InitState(seed);
    EXPECT_EQ(selector.SelectOne(), expected[r]) << "r = " << r;
  }
  selector.Remove("a");
  selector.Remove("c");
  EXPECT_TRUE(selector.IsEmpty());
  EXPECT_THROW(selector.SelectOne(), std::out_of_range);
}

TEST_F(SelectorTest, ShuffleDrawsFromTheBack) {
  std::vector<int> none;
  std::vector<int> one{1};
  const auto before = Random::GetState();
  RandomWeightedElementSelector<int>::Shuffle(none);
  RandomWeightedElementSelector<int>::Shuffle(one);
  EXPECT_EQ(Random::GetState().s3, before.s3);  // no draw for 0 or 1 elements

  Random::InitState(5);
  // k is the place swapped with the last one: 1 leaves the pair alone, 0 turns {1, 2} into {2, 1}.
  const int k = Random::Range(0, 2);
  Random::InitState(5);
  std::vector<int> two{1, 2};
  RandomWeightedElementSelector<int>::Shuffle(two);
  const std::vector<int> expected = k == 1 ? std::vector<int>{1, 2} : std::vector<int>{2, 1};
  EXPECT_EQ(two, expected);
}

}  // namespace
}  // namespace tethline
