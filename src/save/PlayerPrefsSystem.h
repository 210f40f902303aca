#pragma once
// Stores single integers, texts and floats in the engine's stored settings, one value per key;
// any other value is refused. A missing key reads as the default of its kind (and succeeds).

#include "save/ISaveSystem.h"

namespace tethline {

class PlayerPrefsSystem final : public ISaveSystem {
 public:
  bool HasKey(const std::string& key) override;

 protected:
  bool SaveValue(const std::string& key, const Outgoing& value) override;
  bool TryGetValue(const std::string& key, Incoming& target) override;
};

}  // namespace tethline
