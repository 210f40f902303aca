/*
 * Picks the settings call that matches the value's kind, for writing and for reading, and never
 * uses the JSON callbacks. The kind also tells which typed field or target pointer is filled in.
 */
#include "save/PlayerPrefsSystem.h"

#include "platform/loop/Engine.h"

namespace tethline {

bool PlayerPrefsSystem::HasKey(const std::string& key) { return engine::Engine::Get().Settings().HasKey(key); }

bool PlayerPrefsSystem::SaveValue(const std::string& key, const Outgoing& value) {
  engine::StoredSettings& settings = engine::Engine::Get().Settings();
  switch (value.kind) {
    case Kind::Int: settings.SetInt(key, value.intValue); return true;
    case Kind::String: settings.SetString(key, value.stringValue); return true;
    case Kind::Float: settings.SetFloat(key, value.floatValue); return true;
    // Nothing is written for such a value, so an earlier entry under the key remains.
    case Kind::Other: return false;
  }
  return false;
}

bool PlayerPrefsSystem::TryGetValue(const std::string& key, Incoming& target) {
  engine::StoredSettings& settings = engine::Engine::Get().Settings();
  switch (target.kind) {
    case Kind::Int: *target.intTarget = settings.GetInt(key); return true;
    case Kind::String: *target.stringTarget = settings.GetString(key); return true;
    case Kind::Float: *target.floatTarget = settings.GetFloat(key); return true;
    case Kind::Other: break;
  }
  // Reached only for Kind::Other; the caller's data is still assigned before the failure is
  // reported.
  target.setDefault();
  return false;
}

}  // namespace tethline
