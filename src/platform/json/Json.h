#pragma once
// Plain records <-> JSON text, for the save record and level files. A record lists its members
// once, in field order, in a static constexpr JsonMembers(); other types opt in through Traits<T>.
//
// Callers use:
//   ToJson(value), ToText(value)     compact JSON, members in field order
//   FromJson(json, out)              reads into out; throws json::Error on a mismatch
//   TryFromText(text, out, &error)   parse and read; false with the message instead of throwing
//   TryParse(text, json, &error)     parse only, for documents read by hand
//   Member("name", &Record::field)   one entry of a record's JsonMembers() table
//   Traits<T>                        specialise with Write/Read for types that are not records
//   WriteValue, ReadValue, Path, Fail, KindName   building blocks for Traits implementations
//
// Supported values: bool, integers, float, double, std::string, enums (as their integer value),
// std::vector, std::optional (empty is null), records and Traits types.
//
// Reading: members present in the JSON are assigned, missing ones keep their current value,
// unknown ones are skipped. null reads as empty into optional, string, vector and records, and is
// an error into numbers and bools. Integers take JSON integers and integral floats in range.
// Non-finite floats and doubles have no JSON form and are written as null.
//
//   struct GameData {
//     int currentLevelNumber = 0;
//     bool isHapticOn = true;
//     static constexpr auto JsonMembers() {
//       return std::make_tuple(json::Member("currentLevelNumber", &GameData::currentLevelNumber),
//                              json::Member("isHapticOn", &GameData::isHapticOn));
//     }
//   };

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::json {

// A value that does not fit its target. The message is "<path>: <problem>", e.g.
// "levelObjects[2].position.x: expected a number, found a string".
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a value sits in the document, for messages. A Path refers to its parent: make child paths
// on the way down (ReadValue(in[i], out[i], path.Index(i))), never keep one.
class Path {
 public:
  Path() = default;  // the document root
  Path Member(std::string_view name) const { return Path(this, name, 0, false); }
  Path Index(std::size_t index) const { return Path(this, {}, index, true); }
  std::string ToString() const;  // "levelObjects[2].position.x"; "(root)" for the root

 private:
  Path(const Path* parent, std::string_view name, std::size_t index, bool isIndex)
      : _parent(parent), _name(name), _index(index), _isIndex(isIndex) {}
  void AppendTo(std::string& text) const;

  const Path* _parent = nullptr;  // null only for the root
  std::string_view _name;
  std::size_t _index = 0;
  bool _isIndex = false;  // an array element rather than a member
};

// Parses the whole text (no trailing garbage, no NUL byte); false with "invalid JSON: ..." in
// *error, or "a number beyond the range of a double (...)" for one such as 1e400.
bool TryParse(std::string_view text, nlohmann::json& out, std::string* error = nullptr);

// Throws Error "<path>: <problem>".
[[noreturn]] void Fail(const Path& path, std::string_view problem);
// "null", "a bool", "a number", "a string", "an array", "an object": for "expected X, found Y".
std::string_view KindName(const nlohmann::json& value);

// One entry of a record's member table.
template <class Record, class Field>
struct MemberInfo {
  std::string_view name;
  Field Record::*pointer;
};

template <class Record, class Field>
constexpr MemberInfo<Record, Field> Member(std::string_view name, Field Record::*pointer) {
  return {name, pointer};
}

// Specialise for a type that is not a plain record:
//   static void Write(nlohmann::ordered_json& out, const T& value);
//   static void Read(const nlohmann::json& in, T& out, const Path& path);  // Fail() on mismatch
template <class T>
struct Traits {};

namespace detail {

template <class T>
concept HasTraits = requires(nlohmann::ordered_json& out, const nlohmann::json& in, const T& value,
                             T& target, const Path& path) {
  Traits<T>::Write(out, value);
  Traits<T>::Read(in, target, path);
};

template <class T>
concept IsRecord = requires { T::JsonMembers(); };

template <class T>
struct IsVectorType : std::false_type {};
template <class E, class A>
struct IsVectorType<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsOptionalType : std::false_type {};
template <class E>
struct IsOptionalType<std::optional<E>> : std::true_type {};

template <class Tuple>
constexpr bool HasUniqueNames(const Tuple& members) {
  return std::apply(
      [](const auto&... m) {
        const std::string_view names[] = {std::string_view(m.name)..., std::string_view()};
        constexpr std::size_t count = sizeof...(m);
        for (std::size_t i = 0; i < count; ++i) {
          if (names[i].empty()) return false;
          for (std::size_t j = i + 1; j < count; ++j) {
            if (names[i] == names[j]) return false;
          }
        }
        return true;
      },
      members);
}

void WriteFloat(nlohmann::ordered_json& out, float value);
float ReadFloat(const nlohmann::json& in, const Path& path);
double ReadDouble(const nlohmann::json& in, const Path& path);
void ReadBool(const nlohmann::json& in, bool& out, const Path& path);
void ReadString(const nlohmann::json& in, std::string& out, const Path& path);
void ExpectArray(const nlohmann::json& in, const Path& path);
void ExpectObject(const nlohmann::json& in, const Path& path);
[[noreturn]] void FailNotInteger(const nlohmann::json& in, const Path& path);
[[noreturn]] void FailOutOfRange(const nlohmann::json& in, const Path& path, std::string_view lowest,
                                 std::string_view highest);
void ReportError(std::string_view message, std::string* error);

template <class I>
std::string LimitText(I value) {
  if constexpr (std::is_signed_v<I>) {
    return std::to_string(static_cast<long long>(value));
  } else {
    return std::to_string(static_cast<unsigned long long>(value));
  }
}

template <class I>
[[noreturn]] void FailIntegerRange(const nlohmann::json& in, const Path& path) {
  FailOutOfRange(in, path, LimitText(std::numeric_limits<I>::lowest()),
                 LimitText(std::numeric_limits<I>::max()));
}

template <class I>
bool FitsUnsigned(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
}

template <class I>
bool FitsSigned(std::int64_t value) {
  if (value >= 0) return FitsUnsigned<I>(static_cast<std::uint64_t>(value));
  if constexpr (std::is_signed_v<I>) {
    return value >= static_cast<std::int64_t>(std::numeric_limits<I>::lowest());
  } else {
    return false;
  }
}

template <class I>
I ReadInteger(const nlohmann::json& in, const Path& path) {
  if (in.is_number_unsigned()) {
    const auto value = in.get<std::uint64_t>();
    if (!FitsUnsigned<I>(value)) FailIntegerRange<I>(in, path);
    return static_cast<I>(value);
  }
  if (in.is_number_integer()) {
    const auto value = in.get<std::int64_t>();
    if (!FitsSigned<I>(value)) FailIntegerRange<I>(in, path);
    return static_cast<I>(value);
  }
  if (in.is_number_float()) {
    const double value = in.get<double>();
    if (!std::isfinite(value)) FailIntegerRange<I>(in, path);
    if (std::trunc(value) != value) FailNotInteger(in, path);
    // 2^digits is max() + 1 exactly, also where max() itself has no exact double.
    const double limit = std::ldexp(1.0, std::numeric_limits<I>::digits);
    const double lowest = std::is_signed_v<I> ? -limit : 0.0;
    if (value < lowest || value >= limit) FailIntegerRange<I>(in, path);
    return static_cast<I>(value);
  }
  FailNotInteger(in, path);
}

}  // namespace detail

template <class T>
void WriteValue(nlohmann::ordered_json& out, const T& value) {
  if constexpr (detail::HasTraits<T>) {
    Traits<T>::Write(out, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out = value;
  } else if constexpr (std::is_enum_v<T>) {
    WriteValue(out, static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      out = static_cast<std::int64_t>(value);
    } else {
      out = static_cast<std::uint64_t>(value);
    }
  } else if constexpr (std::is_same_v<T, float>) {
    detail::WriteFloat(out, value);
  } else if constexpr (std::is_same_v<T, double>) {
    out = value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = value;
  } else if constexpr (detail::IsVectorType<T>::value) {
    out = nlohmann::ordered_json::array();
    for (const auto& element : value) {
      nlohmann::ordered_json item;
      WriteValue<typename T::value_type>(item, element);
      out.push_back(std::move(item));
    }
  } else if constexpr (detail::IsOptionalType<T>::value) {
    if (value.has_value()) {
      WriteValue(out, *value);
    } else {
      out = nullptr;
    }
  } else if constexpr (detail::IsRecord<T>) {
    static_assert(detail::HasUniqueNames(T::JsonMembers()),
                  "JsonMembers() names must be non-empty and unique");
    out = nlohmann::ordered_json::object();
    std::apply(
        [&](const auto&... member) {
          (WriteValue(out[std::string(member.name)], value.*(member.pointer)), ...);
        },
        T::JsonMembers());
  } else {
    static_assert(sizeof(T) == 0, "no JSON form: add JsonMembers() or specialise json::Traits");
  }
}

template <class T>
void ReadValue(const nlohmann::json& in, T& out, const Path& path) {
  if constexpr (detail::HasTraits<T>) {
    Traits<T>::Read(in, out, path);
  } else if constexpr (std::is_same_v<T, bool>) {
    detail::ReadBool(in, out, path);
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<T>(detail::ReadInteger<std::underlying_type_t<T>>(in, path));
  } else if constexpr (std::is_integral_v<T>) {
    out = detail::ReadInteger<T>(in, path);
  } else if constexpr (std::is_same_v<T, float>) {
    out = detail::ReadFloat(in, path);
  } else if constexpr (std::is_same_v<T, double>) {
    out = detail::ReadDouble(in, path);
  } else if constexpr (std::is_same_v<T, std::string>) {
    detail::ReadString(in, out, path);
  } else if constexpr (detail::IsVectorType<T>::value) {
    out.clear();
    if (in.is_null()) return;
    detail::ExpectArray(in, path);
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      typename T::value_type item{};
      ReadValue(in[i], item, path.Index(i));
      out.push_back(std::move(item));
    }
  } else if constexpr (detail::IsOptionalType<T>::value) {
    if (in.is_null()) {
      out.reset();
      return;
    }
    typename T::value_type item{};
    ReadValue(in, item, path);
    out = std::move(item);
  } else if constexpr (detail::IsRecord<T>) {
    if (in.is_null()) {
      out = T{};
      return;
    }
    detail::ExpectObject(in, path);
    std::apply(
        [&](const auto&... member) {
          auto readOne = [&](const auto& m) {
            const auto found = in.find(m.name);
            if (found != in.end()) ReadValue(*found, out.*(m.pointer), path.Member(m.name));
          };
          (readOne(member), ...);
        },
        T::JsonMembers());
  } else {
    static_assert(sizeof(T) == 0, "no JSON form: add JsonMembers() or specialise json::Traits");
  }
}

template <class T>
nlohmann::ordered_json ToJson(const T& value) {
  nlohmann::ordered_json out;
  WriteValue(out, value);
  return out;
}

// Compact, one line. Strings that are not valid UTF-8 get U+FFFD in place of the bad bytes.
template <class T>
std::string ToText(const T& value) {
  return ToJson(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Throws json::Error. A record's root must be an object (null is not taken as "default" here).
template <class T>
void FromJson(const nlohmann::json& in, T& out) {
  if constexpr (detail::IsRecord<T>) detail::ExpectObject(in, Path());
  ReadValue(in, out, Path());
}

// False on a parse error or a mismatch, with the message in *error. After a failure `out` is valid
// but may be partly assigned: read into a fresh record and keep it only on success.
template <class T>
bool TryFromText(std::string_view text, T& out, std::string* error = nullptr) {
  nlohmann::json document;
  if (!TryParse(text, document, error)) return false;
  try {
    FromJson(document, out);
    return true;
  } catch (const Error& e) {
    detail::ReportError(e.what(), error);
  } catch (const nlohmann::json::exception& e) {
    // Only a Traits implementation that reads without checking gets here.
    detail::ReportError(e.what(), error);
  }
  return false;
}

}  // namespace engine::json
