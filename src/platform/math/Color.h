#pragma once
// An RGBA colour, each channel a float with 0..1 the displayable range (values outside are kept;
// ToRgba8 clamps). Color{r, g, b} is opaque; Color{} is opaque black.
//
//   r, g, b, a; white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear
//   + - and * (per channel), * and / by a float, == != (exact), Approximately(a, b, tolerance)
//   Lerp (t clamped), LerpUnclamped
//   FromRgba8(0xRRGGBBAA), ToRgba8() for the renderer, FromHex("#RRGGBB" or "#RRGGBBAA")
//   operator<< prints "RGBA(r, g, b, a)"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>

#include "platform/math/Mathf.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  static const Color white;
  static const Color black;
  static const Color red;
  static const Color green;
  static const Color blue;
  static const Color yellow;  // the warm (1, 0.92, 0.016) of the common engines, not (1, 1, 0)
  static const Color cyan;
  static const Color magenta;
  static const Color gray;
  static const Color grey;
  static const Color clear;  // transparent black

  static constexpr Color LerpUnclamped(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
  }
  static constexpr Color Lerp(Color from, Color to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
  }

  // Channels from the bytes of 0xRRGGBBAA, each divided by 255.
  static constexpr Color FromRgba8(std::uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFFu) / 255.0f,
            static_cast<float>((rgba >> 16) & 0xFFu) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(rgba & 0xFFu) / 255.0f};
  }
  // "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case; nullopt for anything else.
  static constexpr std::optional<Color> FromHex(std::string_view text);
  // 0xRRGGBBAA with each channel clamped to 0..1 and rounded to the nearest byte.
  constexpr std::uint32_t ToRgba8() const {
    return (Byte(r) << 24) | (Byte(g) << 16) | (Byte(b) << 8) | Byte(a);
  }

  static constexpr bool Approximately(Color x, Color y, float tolerance) {
    return Mathf::Abs(x.r - y.r) <= tolerance && Mathf::Abs(x.g - y.g) <= tolerance &&
           Mathf::Abs(x.b - y.b) <= tolerance && Mathf::Abs(x.a - y.a) <= tolerance;
  }

 private:
  static constexpr std::uint32_t Byte(float channel) {
    const float clamped = channel > 0.0f ? (channel < 1.0f ? channel : 1.0f) : 0.0f;  // NaN -> 0
    return static_cast<std::uint32_t>(clamped * 255.0f + 0.5f);
  }
  static constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

constexpr std::optional<Color> Color::FromHex(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  if (text.size() == 7) value = (value << 8) | 0xFFu;
  return FromRgba8(value);
}

constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(Color c, float d) { return {c.r * d, c.g * d, c.b * d, c.a * d}; }
constexpr Color operator*(float d, Color c) { return {c.r * d, c.g * d, c.b * d, c.a * d}; }
constexpr Color operator/(Color c, float d) { return {c.r / d, c.g / d, c.b / d, c.a / d}; }
constexpr bool operator==(Color x, Color y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

inline std::ostream& operator<<(std::ostream& out, Color c) {
  const auto precision = out.precision(std::numeric_limits<float>::max_digits10);
  out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
  out.precision(precision);
  return out;
}

}  // namespace engine
