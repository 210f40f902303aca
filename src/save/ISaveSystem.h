/*
 * Lets callers store and read values of different types through one interface, while an
 * implementation overrides only three plain virtual functions. Save and TryGet pack the value, or
 * pointers to its target, into a tagged record with callbacks for JSON. An implementation then
 * uses either the typed field that the kind selects or the callbacks, which work for every kind.
 */
#pragma once
// The save-system contract: HasKey, Save<T> and TryGet<T>. The generic operations pass the value
// to the implementation through a small type-erased form, since templates cannot be virtual.
// TryGet always assigns `data` (the type's default value when it fails).

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/json/Json.h"

namespace tethline {

class ISaveSystem {
 public:
  virtual ~ISaveSystem() = default;

  virtual bool HasKey(const std::string& key) = 0;

  template <class T>
  bool Save(const std::string& key, const T& data) {
    Outgoing out;
    // The match is on the exact type: a bool or a double does not count as int or float and stays
    // Kind::Other, with only toJson to carry it.
    if constexpr (std::is_same_v<T, int>) {
      out.kind = Kind::Int;
      out.intValue = data;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      out.kind = Kind::String;
      out.stringValue = std::string(std::string_view(data));
    } else if constexpr (std::is_same_v<T, float>) {
      out.kind = Kind::Float;
      out.floatValue = data;
    }
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      // The callback refers to the caller's value and converts it only when called, so SaveValue
      // must not keep it after returning.
      out.toJson = [&data] { return engine::json::ToText(std::string(std::string_view(data))); };
    } else {
      out.toJson = [&data] { return engine::json::ToText(data); };
    }
    return SaveValue(key, out);
  }

  template <class T>
  bool TryGet(const std::string& key, T& data) {
    Incoming in;
    if constexpr (std::is_same_v<T, int>) {
      in.kind = Kind::Int;
      in.intTarget = &data;
    } else if constexpr (std::is_same_v<T, std::string>) {
      in.kind = Kind::String;
      in.stringTarget = &data;
    } else if constexpr (std::is_same_v<T, float>) {
      in.kind = Kind::Float;
      in.floatTarget = &data;
    }
    in.fromJson = [&data](std::string_view text, std::string* error) {
      // Parsing fills a separate value first, so a text that fails halfway never leaves the
      // caller's data partly overwritten.
      T read{};
      if (!engine::json::TryFromText(text, read, error)) return false;
      data = std::move(read);
      return true;
    };
    in.setDefault = [&data] { data = T{}; };
    return TryGetValue(key, in);
  }

 protected:
  enum class Kind { Other, Int, String, Float };
  struct Outgoing {
    Kind kind = Kind::Other;
    int intValue = 0;
    std::string stringValue;
    float floatValue = 0;
    std::function<std::string()> toJson;  // the value as JSON text; may throw
  };
  struct Incoming {
    Kind kind = Kind::Other;
    int* intTarget = nullptr;
    std::string* stringTarget = nullptr;
    float* floatTarget = nullptr;
    std::function<bool(std::string_view text, std::string* error)> fromJson;
    std::function<void()> setDefault;
  };

  virtual bool SaveValue(const std::string& key, const Outgoing& value) = 0;
  virtual bool TryGetValue(const std::string& key, Incoming& target) = 0;
};

}  // namespace tethline
