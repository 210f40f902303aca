/*
 * Turns a value into JSON text on saving and back on reading, with the callbacks the base class
 * supplies. Standard exceptions end here as a warning and a false result.
 */
#include "save/JsonSaveSystem.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

namespace tethline {

bool JsonSaveSystem::HasKey(const std::string& key) { return engine::Engine::Get().Settings().HasKey(key); }

bool JsonSaveSystem::SaveValue(const std::string& key, const Outgoing& value) {
  try {
    const std::string text = value.toJson();
    // An empty text is refused before SetString, so the value already stored stays.
    if (text.empty()) return false;
    engine::Engine::Get().Settings().SetString(key, text);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Warning("JsonSaveSystem.Save(\"" + key + "\") failed: " + e.what());
    return false;
  }
}

bool JsonSaveSystem::TryGetValue(const std::string& key, Incoming& target) {
  std::string error;
  try {
    const std::string text = engine::Engine::Get().Settings().GetString(key);
    // A rejected text and a thrown exception both leave their reason in error and share the
    // fallback below.
    if (target.fromJson(text, &error)) return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  engine::Log::Warning("JsonSaveSystem.TryGet(\"" + key + "\") failed: " + error);
  target.setDefault();
  return false;
}

}  // namespace tethline
