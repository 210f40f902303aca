#pragma once
// The glyphs of the game's font, regular and bold, as signed distance fields in one 8-bit atlas,
// so text stays sharp at every size from small labels to titles. Built on the CPU with
// stb_truetype; the 2D painter uploads the pixels. Metrics are in atlas pixels at BakeSize.
//
//   Load(regular, bold, error)   from two TrueType files; nullptr and the file and reason on failure
//   LoadDefault(error)           DejaVu Sans from the game's assets (assets/Fonts)
//   Find(weight, codepoint)      the glyph, or the '?' glyph for one the atlas lacks
//   Kerning(weight, a, b)        extra advance between two characters
//   Ascent/Descent/LineGap(weight)   line metrics (Ascent - Descent == BakeSize)
//   Width(), Height(), Pixels()  the atlas, rows from the top, 0..255 with 128 on the outline
//   SdfSpread                    atlas pixels from the outline to a value of 0 (or 255)

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

enum class FontWeight { Regular, Bold };

struct Glyph {
  float advance = 0.0f;  // pen movement
  float left = 0.0f;     // bitmap's left edge from the pen
  float top = 0.0f;      // bitmap's top edge above the baseline
  float width = 0.0f;    // bitmap size (0 for spaces)
  float height = 0.0f;
  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;  // atlas coordinates, v from the top
};

class FontAtlas {
 public:
  static std::unique_ptr<FontAtlas> Load(const std::filesystem::path& regular, const std::filesystem::path& bold,
                                         std::string& error);
  static std::unique_ptr<FontAtlas> LoadDefault(std::string& error);
  static std::filesystem::path AssetFolder();  // the compiled-in assets folder
  ~FontAtlas();

  const Glyph& Find(FontWeight weight, char32_t codepoint) const;
  bool Has(FontWeight weight, char32_t codepoint) const;
  float Kerning(FontWeight weight, char32_t a, char32_t b) const;
  float Ascent(FontWeight weight) const;
  float Descent(FontWeight weight) const;  // negative: below the baseline
  float LineGap(FontWeight weight) const;

  int Width() const { return _width; }
  int Height() const { return _height; }
  const std::vector<std::uint8_t>& Pixels() const { return _pixels; }

  static constexpr float BakeSize = 48.0f;  // pixel height the fields are made at
  static constexpr int SdfSpread = 6;

 private:
  struct Face;

  FontAtlas();
  const Face& FaceOf(FontWeight weight) const;
  bool Bake(std::string& error);

  std::unique_ptr<Face> _faces[2];
  std::vector<std::uint8_t> _pixels;
  int _width = 0;
  int _height = 0;
};

}  // namespace engine
