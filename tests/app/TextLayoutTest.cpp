/*
 * Checks how UTF-8 text becomes glyph quads: decoding, measuring, alignment, line stacking,
 * kerning, wrapping, and the errors from loading fonts. The font atlas is loaded once and shared,
 * and the layout tests go through a helper that refills one shared quad list, so the quads on hand
 * are those of the latest layout. Most expectations compare one measurement with another, such as
 * a wrapped line with its width limit, so they do not depend on exact glyph sizes. Heights grow
 * upwards: a box's top is its max.y.
 */
#include "app/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// The shipped font, baked once for the suite.
class TextLayoutTest : public ::testing::Test {
 protected:
  // ASSERT_NE leaves only this function when loading fails, so SetUp checks the pointer again
  // before a test body dereferences it.
  static void SetUpTestSuite() {
    std::string error;
    atlas = FontAtlas::LoadDefault(error);
    ASSERT_NE(atlas, nullptr) << error;
  }
  // Frees the atlas when the suite ends, not at the destruction of statics as the program exits.
  static void TearDownTestSuite() { atlas.reset(); }
  void SetUp() override { ASSERT_NE(atlas, nullptr); }

  // Clears the shared quads first, because Layout is handed the same vector each time and a test
  // that counts quads must see one layout only. A later call replaces what an earlier one left.
  static TextBox Lay(std::string_view text, float size, Vector2 anchor, TextAlign align,
                     FontWeight weight = FontWeight::Regular) {
    quads.clear();
    return TextLayout::Layout(*atlas, weight, text, size, anchor, align, quads);
  }

  static inline std::unique_ptr<FontAtlas> atlas;
  static inline std::vector<GlyphQuad> quads;
};

TEST_F(TextLayoutTest, DecodesUtf8AndReplacesBadBytes) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> expected;
  };
  // Each malformed sequence here yields one U+FFFD, however many bytes it spans: C0 AF gives one,
  // not two. The euro literal is split before the 5 because a hex escape takes every hex digit
  // that follows, and would read AC5 as one value.
  const std::vector<Case> cases = {
      {"Ab 1", {U'A', U'b', U' ', U'1'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, U't', 0xE9}},      // été
      {"\xE2\x82\xAC" "5", {0x20AC, U'5'}},           // €5
      {"\xF0\x9F\x98\x80", {0x1F600}},                 // four bytes
      {"\xC0\xAF", {0xFFFD}},                          // overlong '/'
      {"\x80z", {0xFFFD, U'z'}},                       // a stray continuation byte
      {"\xE2\x82", {0xFFFD}},                          // cut short
      {"\xED\xA0\x80", {0xFFFD}},                      // a surrogate half
      {"\xFFok", {0xFFFD, U'o', U'k'}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> decoded;
    // The loop has no step of its own: NextCodepoint moves at past what it read. It must advance
    // even on a bad byte, or this would never end.
    for (std::size_t at = 0; at < c.bytes.size();) decoded.push_back(TextLayout::NextCodepoint(c.bytes, at));
    EXPECT_EQ(decoded, c.expected) << c.bytes;
  }
}

TEST_F(TextLayoutTest, TheAlignedPointOfTheBoxSitsAtTheAnchor) {
  struct Case {
    TextAlign align;
    float u, v;  // where the anchor is in the box: 0 left/bottom .. 1 right/top
  };
  const std::vector<Case> cases = {
      {TextAlign::TopLeft, 0, 1},    {TextAlign::Top, 0.5f, 1},    {TextAlign::TopRight, 1, 1},
      {TextAlign::Left, 0, 0.5f},    {TextAlign::Center, 0.5f, 0.5f}, {TextAlign::Right, 1, 0.5f},
      {TextAlign::BottomLeft, 0, 0}, {TextAlign::Bottom, 0.5f, 0},  {TextAlign::BottomRight, 1, 0},
  };
  const Vector2 anchor{500, 300};
  // Measure and Layout must agree, so the measured size serves below as the expected size of the
  // box for every alignment.
  const Vector2 size = TextLayout::Measure(*atlas, FontWeight::Regular, "Hello, world", 40);
  for (const Case& c : cases) {
    const TextBox box = Lay("Hello, world", 40, anchor, c.align);
    const std::string what = "align " + std::to_string(static_cast<int>(c.align));
    EXPECT_NEAR(box.max.x - box.min.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(box.max.y - box.min.y, size.y, 1e-3f) << what;
    // For Right, u is 1 and v is 0.5, so the box ends at x 500 and its middle lies at y 300.
    EXPECT_NEAR(box.min.x + size.x * c.u, anchor.x, 1e-3f) << what;
    EXPECT_NEAR(box.min.y + size.y * c.v, anchor.y, 1e-3f) << what;
    // Every glyph inside the box, allowing for the field's margin round each bitmap.
    const float margin = FontAtlas::SdfSpread * 40 / FontAtlas::BakeSize + 1;
    // The margin is the distance field's spread scaled from the bake size to 40, plus one unit of
    // slack, since quads cover the field round a glyph and not just its ink.
    for (const GlyphQuad& quad : quads) {
      EXPECT_GE(quad.min.x, box.min.x - margin) << what;
      EXPECT_LE(quad.max.x, box.max.x + margin) << what;
      EXPECT_GE(quad.min.y, box.min.y - margin) << what;
      EXPECT_LE(quad.max.y, box.max.y + margin) << what;
    }
    // "Hello," gives 6 quads and "world" gives 5.
    EXPECT_EQ(quads.size(), 11u) << what << ": one quad per visible glyph, none for the space";
  }
}

TEST_F(TextLayoutTest, SizeScalesTheText) {
  const Vector2 small = TextLayout::Measure(*atlas, FontWeight::Bold, "Tap to start", 24);
  const Vector2 large = TextLayout::Measure(*atlas, FontWeight::Bold, "Tap to start", 96);
  // 96 is 4 times 24, so both dimensions must grow by exactly that factor; a width rounded per
  // glyph would drift from it.
  EXPECT_NEAR(large.x, small.x * 4, 1e-2f);
  EXPECT_NEAR(large.y, small.y * 4, 1e-2f);
  EXPECT_NEAR(large.y, 96.0f, 1e-2f) << "one line is as tall as its size";
  EXPECT_GT(TextLayout::Measure(*atlas, FontWeight::Bold, "Wide", 40).x,
            TextLayout::Measure(*atlas, FontWeight::Regular, "Wide", 40).x);
}

TEST_F(TextLayoutTest, LinesStackDownwardsEachAlignedOnItsOwn) {
  const float size = 50;
  const Vector2 one = TextLayout::Measure(*atlas, FontWeight::Regular, "Level", size);
  const Vector2 two = TextLayout::Measure(*atlas, FontWeight::Regular, "Level\n12", size);
  // Font metrics are in bake-size units, hence the scaling by size / BakeSize. Two lines add one
  // full line height to the height of one, so the line gap counts between lines but not after the
  // last.
  const float lineHeight = (atlas->Ascent(FontWeight::Regular) - atlas->Descent(FontWeight::Regular) +
                            atlas->LineGap(FontWeight::Regular)) * size / FontAtlas::BakeSize;
  EXPECT_NEAR(two.x, one.x, 1e-3f) << "the widest line sets the width";
  EXPECT_NEAR(two.y, one.y + lineHeight, 1e-3f);

  Lay("Level\n12", size, {400, 400}, TextAlign::Center);
  // Five quads for "Level" and two for "12"; the newline makes none. Indices 0 to 4 are therefore
  // the first line, 5 and 6 the second.
  ASSERT_EQ(quads.size(), 7u);
  // The second line's glyphs are below the first's and centred on the anchor too.
  const float secondMiddle = (quads[5].min.x + quads[6].max.x) / 2;
  // Allows 5 units at size 50, because quad edges include the field margin and are not the exact
  // edges of the line.
  EXPECT_NEAR(secondMiddle, 400.0f, size * 0.1f);
  // The quads of neighbouring lines may overlap a little through their margins, so 15 units of
  // overlap are allowed.
  EXPECT_LT(quads[5].max.y, quads[0].min.y + size * 0.3f);
}

TEST_F(TextLayoutTest, CharactersTheFontLacksShowAsQuestionMarks) {
  EXPECT_TRUE(atlas->Has(FontWeight::Regular, U'é'));
  EXPECT_TRUE(atlas->Has(FontWeight::Bold, 0x20AC));
  EXPECT_FALSE(atlas->Has(FontWeight::Regular, 0x4E2D));
  const Vector2 missing = TextLayout::Measure(*atlas, FontWeight::Regular, "\xE4\xB8\xAD", 40);  // a Chinese character
  const Vector2 question = TextLayout::Measure(*atlas, FontWeight::Regular, "?", 40);
  // Exact equality holds because the missing character is measured as the same glyph. The check
  // after it rules out both widths being zero.
  EXPECT_EQ(missing.x, question.x);
  EXPECT_GT(question.x, 0.0f);
}

TEST_F(TextLayoutTest, KerningPullsPairsTogether) {
  const float pair = TextLayout::Measure(*atlas, FontWeight::Regular, "AV", 100).x;
  const float apart = TextLayout::Measure(*atlas, FontWeight::Regular, "A", 100).x +
                      TextLayout::Measure(*atlas, FontWeight::Regular, "V", 100).x;
  // Asks for more than 2 units at size 100, so rounding alone cannot pass for kerning.
  EXPECT_LT(pair, apart - 2.0f);
}

// One path does not exist and the other is a text file, so the two reasons for failure are told
// apart. The first argument to Load is a proper font, which leaves the second as the cause, and
// the error must contain that file's path.
TEST_F(TextLayoutTest, AFontThatCannotBeReadIsReportedByName) {
  const std::filesystem::path notAFont = FontAtlas::AssetFolder() / "Fonts" / "LICENSE";
  const std::filesystem::path font = FontAtlas::AssetFolder() / "Fonts" / "DejaVuSans.ttf";
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {"/nonexistent/font.ttf", "could not be read"}, {notAFont, "not a TrueType font"}};
  for (const auto& [file, reason] : cases) {
    std::string error;
    EXPECT_EQ(FontAtlas::Load(font, file, error), nullptr) << file;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// Joining the wrapped lines with spaces must give back the input with its newlines as spaces,
// which shows that wrapping drops, adds and reorders no words. The line count and the width of
// each line are checked separately.
TEST_F(TextLayoutTest, WrappingBreaksAtSpacesSoEveryLineFits) {
  const float size = 56.0f;
  const std::string hint = "Ropes can only connect to same color targets.";
  const float whole = TextLayout::Measure(*atlas, FontWeight::Bold, hint, size).x;
  struct Case {
    std::string text;
    float width;
    int lines;
  };
  const std::vector<Case> cases = {
      {hint, whole + 1.0f, 1},            // fits: left alone
      {hint, 0.6f * whole, 2},
      {hint, 0.3f * whole, 4},
      {"one\ntwo three", whole, 2},       // breaks of its own are kept
      {"a unbreakablewordthatistoolong b", 60.0f, 3},  // a word wider than the line stands alone
  };
  for (const Case& c : cases) {
    const std::string wrapped = TextLayout::Wrap(*atlas, FontWeight::Bold, c.text, size, c.width);
    std::vector<std::string> lines;
    std::string words;  // the lines joined again with spaces
    // Splits at newlines and keeps the remainder as the last line, so text without a newline gives
    // one line. "one\ntwo three" gives "one" and "two three".
    for (std::size_t start = 0;;) {
      const std::size_t end = wrapped.find('\n', start);
      lines.push_back(wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    for (const std::string& line : lines) words += (words.empty() ? "" : " ") + line;
    std::string expected = c.text;
    std::replace(expected.begin(), expected.end(), '\n', ' ');
    EXPECT_EQ(words, expected) << c.text;
    EXPECT_EQ(static_cast<int>(lines.size()), c.lines) << wrapped;
    for (const std::string& line : lines) {
      if (line.find(' ') == std::string::npos) continue;  // a lone word may be wider
      EXPECT_LE(TextLayout::Measure(*atlas, FontWeight::Bold, line, size).x, c.width) << line;
    }
  }
}

}  // namespace
}  // namespace engine
