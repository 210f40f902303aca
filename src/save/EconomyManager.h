#pragma once
// The player's money: loaded from the save record, a fixed reward for every won level, every
// change stored at once and told to the money listeners (the money counter).

#include <vector>

#include "platform/scene/Component.h"

namespace tethline {

class IMoneyEconomyListener {
 public:
  virtual ~IMoneyEconomyListener() = default;
  virtual void MoneyCountUpdated(int moneyCount) = 0;
};

class EconomyManager final : public engine::Component {
 public:
  int MoneyCount() const { return _moneyCount; }
  void Initialize();
  void AddMoneyListener(IMoneyEconomyListener* listener);  // once; answered at once with the balance
  void RemoveMoneyListener(IMoneyEconomyListener* listener);
  void EarnMoney(int earnedMoneyCount);
  void SpendMoney(int spentMoneyCount);  // the balance may go below zero
  bool CanAffordMoney(int cost) const { return _moneyCount >= cost; }

 private:
  void OnLevelCompleted(int level);
  void UpdateData();
  void UpdatedMoneyCount();

  std::vector<IMoneyEconomyListener*> _listeners;
  int _moneyCount = 0;
};

}  // namespace tethline
