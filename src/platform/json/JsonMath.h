/*
 * Lets ReadValue and WriteValue handle the vector, quaternion and color types as JSON objects of
 * floats. Each Traits specialisation holds a table of names and float member pointers and hands it
 * to two shared helpers, which walk it to write or read one component at a time. The
 * specialisations must be visible wherever such a value is read or written, because the branch
 * that uses Traits is chosen at compile time.
 */
#pragma once
// JSON forms of the math types, as records with named members: Vector2 {"x","y"},
// Vector3 {"x","y","z"}, Vector4 and Quaternion {"x","y","z","w"}, Color {"r","g","b","a"}.
// Reading follows the record rules: missing members keep their value, unknown ones are skipped,
// null gives the default value.

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/json/Json.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace engine::json {

namespace detail {

// The list only views its array and does not own it. The tables below are static, so their arrays
// outlive every call.
template <class T>
using FloatMembers = std::initializer_list<std::pair<const char*, float T::*>>;

// Table order becomes text order, since ordered_json keeps insertion order: a Vector2 of (1, 2.5)
// gives {"x":1.0,"y":2.5}.
template <class T>
void WriteFloats(nlohmann::ordered_json& out, const T& value, FloatMembers<T> members) {
  out = nlohmann::ordered_json::object();
  for (const auto& [name, pointer] : members) WriteValue(out[name], value.*pointer);
}

// Components are assigned one at a time, so a mismatch part-way leaves the earlier ones changed:
// {"x":5,"y":"a"} sets x to 5, then throws with a path ending in "y".
template <class T>
void ReadFloats(const nlohmann::json& in, T& out, const Path& path, FloatMembers<T> members) {
  if (in.is_null()) {
    out = T{};
    return;
  }
  if (!in.is_object()) Fail(path, "expected an object, found " + std::string(KindName(in)));
  for (const auto& [name, pointer] : members) {
    const auto it = in.find(name);
    if (it != in.end()) ReadValue(*it, out.*pointer, path.Member(name));
  }
}

}  // namespace detail

template <>
struct Traits<Vector2> {
  // Both directions use this one table, so a renamed key changes what is written and what is
  // accepted together.
  static constexpr auto members = {std::pair{"x", &Vector2::x}, std::pair{"y", &Vector2::y}};
  static void Write(nlohmann::ordered_json& out, const Vector2& v) { detail::WriteFloats(out, v, members); }
  static void Read(const nlohmann::json& in, Vector2& v, const Path& p) { detail::ReadFloats(in, v, p, members); }
};

template <>
struct Traits<Vector3> {
  static constexpr auto members = {std::pair{"x", &Vector3::x}, std::pair{"y", &Vector3::y},
                                   std::pair{"z", &Vector3::z}};
  static void Write(nlohmann::ordered_json& out, const Vector3& v) { detail::WriteFloats(out, v, members); }
  static void Read(const nlohmann::json& in, Vector3& v, const Path& p) { detail::ReadFloats(in, v, p, members); }
};

template <>
struct Traits<Vector4> {
  static constexpr auto members = {std::pair{"x", &Vector4::x}, std::pair{"y", &Vector4::y},
                                   std::pair{"z", &Vector4::z}, std::pair{"w", &Vector4::w}};
  static void Write(nlohmann::ordered_json& out, const Vector4& v) { detail::WriteFloats(out, v, members); }
  static void Read(const nlohmann::json& in, Vector4& v, const Path& p) { detail::ReadFloats(in, v, p, members); }
};

template <>
struct Traits<Quaternion> {
  static constexpr auto members = {std::pair{"x", &Quaternion::x}, std::pair{"y", &Quaternion::y},
                                   std::pair{"z", &Quaternion::z}, std::pair{"w", &Quaternion::w}};
  static void Write(nlohmann::ordered_json& out, const Quaternion& q) { detail::WriteFloats(out, q, members); }
  static void Read(const nlohmann::json& in, Quaternion& q, const Path& p) { detail::ReadFloats(in, q, p, members); }
};

template <>
struct Traits<Color> {
  static constexpr auto members = {std::pair{"r", &Color::r}, std::pair{"g", &Color::g},
                                   std::pair{"b", &Color::b}, std::pair{"a", &Color::a}};
  static void Write(nlohmann::ordered_json& out, const Color& c) { detail::WriteFloats(out, c, members); }
  static void Read(const nlohmann::json& in, Color& c, const Path& p) { detail::ReadFloats(in, c, p, members); }
};

}  // namespace engine::json
