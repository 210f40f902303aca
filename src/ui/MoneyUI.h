#pragma once
// The money counter: a label showing the balance the economy keeps. It registers with the
// economy before its first frame (answered at once with the balance) and follows every change.
//
//   moneyCountText          the balance's label
//   MoneyCountUpdated(n)    shows n

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "save/EconomyManager.h"

namespace engine {
class Text;
}

namespace tethline {

class MoneyUI final : public engine::Component, public IMoneyEconomyListener {
 public:
  engine::Ref<engine::Text> moneyCountText;

  void MoneyCountUpdated(int moneyCount) override;

 protected:
  void Start() override;
  void OnDestroy() override;  // the economy keeps a plain pointer: it must not outlive the counter

 private:
  bool _registered = false;
};

}  // namespace tethline
