/*
 * Keeps the working balance in memory; a change alters it, hands it to the data manager to store,
 * and then tells the listeners. Initialize copies the balance from the record only once, so the
 * data manager must have loaded it by then.
 */
#include "save/EconomyManager.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "save/DataManager.h"

namespace tethline {

void EconomyManager::Initialize() {
  _moneyCount = GameManager::Instance->dataManager->GameData().currentMoney;
  UpdatedMoneyCount();
  GameManager::Instance->CompletedAction.AddListener(this, &EconomyManager::OnLevelCompleted);
}

void EconomyManager::OnLevelCompleted(int) {
  _moneyCount += GameManager::Instance->settings->defaultLevelEarnMoneyCount;
  UpdateData();
  UpdatedMoneyCount();
}

void EconomyManager::EarnMoney(int earnedMoneyCount) {
  _moneyCount += earnedMoneyCount;
  UpdateData();
  UpdatedMoneyCount();
}

void EconomyManager::SpendMoney(int spentMoneyCount) {
  _moneyCount -= spentMoneyCount;
  UpdateData();
  UpdatedMoneyCount();
}

void EconomyManager::UpdateData() { GameManager::Instance->dataManager->UpdateMoneyCount(_moneyCount); }

void EconomyManager::UpdatedMoneyCount() {
  for (IMoneyEconomyListener* listener : _listeners) listener->MoneyCountUpdated(_moneyCount);
}

void EconomyManager::AddMoneyListener(IMoneyEconomyListener* listener) {
  // A second entry for the same listener would be told of each change twice, so a repeated call
  // returns without calling it back.
  if (listener == nullptr || std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end()) return;
  _listeners.push_back(listener);
  listener->MoneyCountUpdated(_moneyCount);
}

void EconomyManager::RemoveMoneyListener(IMoneyEconomyListener* listener) {
  auto it = std::find(_listeners.begin(), _listeners.end(), listener);
  // The list holds plain pointers it does not own, so a listener has to be removed before it is
  // destroyed.
  if (it != _listeners.end()) _listeners.erase(it);
}

}  // namespace tethline
