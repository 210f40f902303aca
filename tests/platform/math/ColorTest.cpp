/*
 * Checks colour parsing, packing into 32 bits and arithmetic. Packed values hold red in the
 * highest byte and alpha in the lowest, and the hex text follows the same order. Float channels
 * may leave the range 0 to 1 during arithmetic; they are clamped when packed.
 */
#include "platform/math/Color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace engine {
namespace {

TEST(ColorTest, FromHexReadsSixOrEightDigits) {
  // Six digits imply full alpha, so "#FF0000" gives 0xFF0000FF.
  struct Case {
    std::string_view text;
    std::uint32_t rgba;
  };
  const Case cases[] = {
      {"#FF0000", 0xFF0000FFu}, {"#00ff0080", 0x00FF0080u}, {"#12345678", 0x12345678u},
      {"#aBcDeF", 0xABCDEFFFu}, {"#00000000", 0x00000000u},
  };
  for (const Case& c : cases) {
    const std::optional<Color> color = Color::FromHex(c.text);
    ASSERT_TRUE(color.has_value()) << c.text;
    EXPECT_EQ(*color, Color::FromRgba8(c.rgba)) << c.text;
    EXPECT_EQ(color->ToRgba8(), c.rgba) << c.text;
  }
  EXPECT_EQ(Color::FromHex("#FF0000"), Color::red);
  EXPECT_FLOAT_EQ(Color::FromHex("#00ff0080")->a, 128.0f / 255.0f);
}

TEST(ColorTest, FromHexRejectsBadText) {
  // Some entries have a valid length, so another rule must reject them: "1234567" is as long as
  // "#FF0000" but lacks the hash, and "#-F0000" or "#0x1234" hold a sign or prefix that a general
  // number parser might take.
  const std::string_view bad[] = {"",         "#",        "FF0000",     "FF0000FF",
                                  "#FF00",    "#FF00000", "#FF0000FF0", "#GG0000",
                                  " #FF0000", "#FF0000 ", "#-F0000",    "#+F0000",
                                  "##FF0000", "#0x1234",  "1234567",    "123456789"};
  for (std::string_view text : bad) {
    EXPECT_FALSE(Color::FromHex(text).has_value()) << '"' << text << '"';
  }
}

TEST(ColorTest, Rgba8RoundTripsAndClamps) {
  for (std::uint32_t rgba : {0x00000000u, 0xFFFFFFFFu, 0x01020304u, 0x80FF7F00u, 0xDEADBEEFu}) {
    EXPECT_EQ(Color::FromRgba8(rgba).ToRgba8(), rgba) << std::hex << rgba;
  }
  // Clamping gives FF and 00, and 0.5 * 255 = 127.5 rounds up to 0x80.
  EXPECT_EQ((Color{2.0f, -1.0f, 0.5f, 1.0f}).ToRgba8(), 0xFF0080FFu);
  // Packing rounds to the nearest step instead of cutting off: 0.499 gives 0, 0.501 gives 1 and
  // 254.6 gives 255.
  EXPECT_EQ((Color{0.499f / 255.0f, 0.501f / 255.0f, 254.6f / 255.0f, 0.0f}).ToRgba8(),
            0x0001FF00u);
  // NaN fails ordinary range comparisons, so it needs a defined result; here it packs to 0.
  EXPECT_EQ((Color{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f}).ToRgba8(),
            0x000000FFu);
  EXPECT_EQ(Color::FromRgba8(0x336699CCu), (Color{0.2f, 0.4f, 0.6f, 0.8f}));
}

TEST(ColorTest, ArithmeticAndLerp) {
  const Color a{0.2f, 0.4f, 0.6f, 1.0f};
  const Color b{1.0f, 0.0f, 0.5f, 0.0f};
  EXPECT_TRUE(Color::Approximately(a + b, {1.2f, 0.4f, 1.1f, 1.0f}, 1e-6f));
  EXPECT_TRUE(Color::Approximately(a * b, {0.2f, 0.0f, 0.3f, 0.0f}, 1e-6f));
  EXPECT_TRUE(Color::Approximately(a * 0.5f, {0.1f, 0.2f, 0.3f, 0.5f}, 1e-6f));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_TRUE(Color::Approximately(Color::Lerp(a, b, 0.5f), {0.6f, 0.2f, 0.55f, 0.5f}, 1e-6f));
  // Outside 0 to 1 the factor is clamped, and the ends come back exactly. LerpUnclamped goes on
  // instead: red at 2 is 0.2 + 0.8 * 2 = 1.8.
  EXPECT_EQ(Color::Lerp(a, b, 4.0f), b);
  EXPECT_EQ(Color::Lerp(a, b, -1.0f), a);
  EXPECT_TRUE(
      Color::Approximately(Color::LerpUnclamped(a, b, 2.0f), {1.8f, -0.4f, 0.4f, -1.0f}, 1e-6f));
  EXPECT_NE(a, (Color{0.2f, 0.4f, 0.6f, 0.999f}));
  EXPECT_FALSE(Color::Approximately(a, {0.2f, 0.4f, 0.6f, 0.9f}, 0.01f));
  EXPECT_EQ((Color{0.1f, 0.2f, 0.3f}).a, 1.0f);  // three channels give an opaque colour
}

}  // namespace
}  // namespace engine
