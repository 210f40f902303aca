#pragma once
// Stores any value as JSON text in the engine's stored settings. Save requests no flush: the
// engine writes the settings file at the end of the frame.

#include "save/ISaveSystem.h"

namespace tethline {

class JsonSaveSystem final : public ISaveSystem {
 public:
  bool HasKey(const std::string& key) override;

 protected:
  bool SaveValue(const std::string& key, const Outgoing& value) override;
  bool TryGetValue(const std::string& key, Incoming& target) override;
};

}  // namespace tethline
