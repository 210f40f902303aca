/*
 * Checks that money earned and spent through the economy reaches both the saved record and the
 * registered listeners. A small listener keeps each count it is told, in order, so the expected
 * vectors show the call made on registration as well as the later changes.
 */
#include "save/EconomyManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/HubScene.h"

namespace tethline {
namespace {

struct Counter : IMoneyEconomyListener {
  std::vector<int> seen;
  void MoneyCountUpdated(int moneyCount) override { seen.push_back(moneyCount); }
};

TEST(EconomyManagerTest, AWonLevelPaysTheRewardIntoTheRecordAndTheListeners) {
  testing::HubScene s;
  Counter early;
  s.economy->AddMoneyListener(&early);  // before start-up: 0, then the loaded balance
  s.Start();
  Counter counter;
  s.economy->AddMoneyListener(&counter);
  s.economy->AddMoneyListener(&counter);  // kept once
  s.hub->StartLevel();
  s.hub->EndLevel(true);
  EXPECT_EQ(early.seen, (std::vector<int>{0, 0, 30}));
  EXPECT_EQ(counter.seen, (std::vector<int>{0, 30}));
  EXPECT_EQ(s.dataManager->GameData().currentMoney, 30);
  EXPECT_EQ(s.fx->CelebrationsPlayed(), 1);  // after the record and the money
}

TEST(EconomyManagerTest, SpendingMayGoBelowZero) {
  testing::HubScene s;
  s.Start();
  s.economy->EarnMoney(30);
  EXPECT_TRUE(s.economy->CanAffordMoney(30));
  EXPECT_FALSE(s.economy->CanAffordMoney(31));
  s.economy->SpendMoney(50);
  EXPECT_EQ(s.economy->MoneyCount(), -20);
  EXPECT_EQ(s.dataManager->GameData().currentMoney, -20);
  Counter listening, stranger;
  s.economy->AddMoneyListener(&listening);
  s.economy->RemoveMoneyListener(&stranger);  // not registered: the others keep listening
  s.economy->SpendMoney(5);
  s.economy->RemoveMoneyListener(&listening);
  s.economy->SpendMoney(5);
  // Registration sends the current -20 (30 earned, 50 spent). The first SpendMoney(5) gives -25;
  // the second brings the balance to -30 after the removal, so it must not show up here.
  EXPECT_EQ(listening.seen, (std::vector<int>{-20, -25}));
  EXPECT_TRUE(stranger.seen.empty());
}

}  // namespace
}  // namespace tethline
