/*
 * Keeps a label equal to the money count by listening to the economy from Start until OnDestroy.
 */
#include "ui/MoneyUI.h"

#include <string>

#include "flow/GameManager.h"
#include "platform/ui/Text.h"

namespace tethline {

void MoneyUI::Start() {
  GameManager::Instance->economyManager->AddMoneyListener(this);
  _registered = true;
}

void MoneyUI::OnDestroy() {
  // Start may not have run, and the manager or its economy may already be gone.
  if (!_registered || !GameManager::Instance || !GameManager::Instance->economyManager) return;
  GameManager::Instance->economyManager->RemoveMoneyListener(this);
}

void MoneyUI::MoneyCountUpdated(int moneyCount) {
  if (moneyCountText) moneyCountText->text = std::to_string(moneyCount);
}

}  // namespace tethline
