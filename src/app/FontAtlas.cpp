/*
 * Bakes two TrueType faces into one 8-bit atlas of distance fields and then answers glyph and
 * metric lookups from it. Load reads both files and fills in each face's scale and line metrics
 * before Bake, which walks both faces. Bake makes the bitmaps first and packs them afterwards,
 * since the atlas height depends on their sizes. Later lookups read each face's glyph map, but
 * kerning still goes to the font data, so the file bytes stay in memory.
 */
#include "app/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// What the game's texts need: ASCII, Latin-1, and a few signs for buttons and counters.
std::vector<char32_t> Characters() {
  // The gap from 127 to 159 leaves out control characters. A character listed here that a face
  // lacks is skipped in Bake, so adding one cannot make loading fail.
  std::vector<char32_t> list;
  for (char32_t c = 32; c < 127; ++c) list.push_back(c);
  for (char32_t c = 160; c < 256; ++c) list.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191,
                     0x2192, 0x2193, 0x2605, 0x2606, 0x2713, 0x2715, 0x266A, 0x25B6, 0x23F8, 0x21BB}) {
    list.push_back(c);
  }
  return list;
}

// The bitmaps are allocated by stb_truetype, so they must go back through its own free function,
// not delete.
struct SdfDeleter {
  void operator()(unsigned char* bitmap) const { stbtt_FreeSDF(bitmap, nullptr); }
};

}  // namespace

// Since info points into file, the bytes must not be changed or reallocated after stbtt_InitFont.
// Scale turns font units into atlas pixels.
struct FontAtlas::Face {
  std::vector<unsigned char> file;  // stbtt_fontinfo points into it
  stbtt_fontinfo info{};
  float scale = 1.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
  float lineGap = 0.0f;
  std::unordered_map<char32_t, Glyph> glyphs;
  Glyph fallback;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Face to
// destroy it, and the header only declares it.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

std::filesystem::path FontAtlas::AssetFolder() { return TETHLINE_ASSET_DIR; }

std::unique_ptr<FontAtlas> FontAtlas::LoadDefault(std::string& error) {
  const std::filesystem::path fonts = AssetFolder() / "Fonts";
  return Load(fonts / "DejaVuSans.ttf", fonts / "DejaVuSans-Bold.ttf", error);
}

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::filesystem::path& regular, const std::filesystem::path& bold,
                                           std::string& error) {
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  const std::filesystem::path* paths[2] = {&regular, &bold};
  for (int i = 0; i < 2; ++i) {
    auto face = std::make_unique<Face>();
    std::ifstream in(*paths[i], std::ios::binary);
    face->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The buffer iterators bypass the stream's state flags, so a normal read leaves it good. A
    // file that did not open has its fail bit set; it ends up empty and is reported below.
    if (!in.good() && !in.eof()) face->file.clear();
    if (face->file.empty()) {
      error = "font " + paths[i]->string() + ": the file could not be read";
      return nullptr;
    }
    const int offset = stbtt_GetFontOffsetForIndex(face->file.data(), 0);
    if (offset < 0 || stbtt_InitFont(&face->info, face->file.data(), offset) == 0) {
      error = "font " + paths[i]->string() + ": not a TrueType font";
      return nullptr;
    }
    // The scale makes ascent minus descent equal BakeSize. With an ascent of 1500 and a descent of
    // -500 font units it is 48 / 2000 = 0.024, giving 36 and -12 pixels.
    face->scale = stbtt_ScaleForPixelHeight(&face->info, BakeSize);
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
    face->ascent = static_cast<float>(ascent) * face->scale;
    face->descent = static_cast<float>(descent) * face->scale;
    face->lineGap = static_cast<float>(gap) * face->scale;
    atlas->_faces[i] = std::move(face);
  }
  if (!atlas->Bake(error)) return nullptr;
  return atlas;
}

bool FontAtlas::Bake(std::string& error) {
  struct Pending {
    Face* face;
    char32_t codepoint;
    std::unique_ptr<unsigned char, SdfDeleter> bitmap;
    int width, height, x = 0, y = 0;
  };
  std::vector<Pending> pending;
  const std::vector<char32_t> characters = Characters();
  for (auto& face : _faces) {
    for (char32_t c : characters) {
      const int index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(c));
      // Index 0 means the face has no such glyph. Leaving it out of the map is what makes Find
      // fall back to '?'; the space is kept regardless, so that it has an advance.
      if (index == 0 && c != U' ') continue;
      int advance = 0;
      int bearing = 0;
      stbtt_GetGlyphHMetrics(&face->info, index, &advance, &bearing);
      int width = 0;
      int height = 0;
      int xOffset = 0;
      int yOffset = 0;
      // 128 on the outline, falling by 128 / SdfSpread per pixel outwards.
      unsigned char* bitmap = stbtt_GetGlyphSDF(&face->info, face->scale, index, SdfSpread, 128, 128.0f / SdfSpread,
                                                &width, &height, &xOffset, &yOffset);
      Glyph glyph;
      glyph.advance = static_cast<float>(advance) * face->scale;
      // A glyph without an outline, such as the space, has no bitmap: it keeps size 0, takes no
      // atlas room and only moves the pen. stb_truetype counts yOffset downwards, so -36 becomes a
      // top of 36 above the baseline.
      if (bitmap != nullptr) {
        glyph.left = static_cast<float>(xOffset);
        glyph.top = static_cast<float>(-yOffset);
        glyph.width = static_cast<float>(width);
        glyph.height = static_cast<float>(height);
        pending.push_back({face.get(), c, std::unique_ptr<unsigned char, SdfDeleter>(bitmap), width, height});
      }
      face->glyphs[c] = glyph;
    }
    if (!face->glyphs.contains(U'?')) {
      error = "font has no '?' glyph";
      return false;
    }
  }

  // Shelves across a fixed width, tallest glyphs first.
  constexpr int AtlasWidth = 1024;
  // One empty pixel around each glyph, so blending texels at its edge meets 0 rather than a
  // neighbour.
  constexpr int Gap = 1;
  // A shelf is as high as its tallest glyph, so putting similar heights side by side wastes little
  // room.
  std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.height > b.height; });
  int x = Gap;
  int y = Gap;
  int shelf = 0;
  for (Pending& glyph : pending) {
    // At x = 1000 a glyph 30 wide would need 1031 pixels, so it starts a new shelf below the
    // tallest glyph of the current one.
    if (x + glyph.width + Gap > AtlasWidth) {
      x = Gap;
      y += shelf + Gap;
      shelf = 0;
    }
    glyph.x = x;
    glyph.y = y;
    x += glyph.width + Gap;
    shelf = std::max(shelf, glyph.height);
  }
  _width = AtlasWidth;
  // Doubles until the last shelf fits: content ending at 300 goes 64, 128, 256, 512. The height
  // must be final before the v coordinates below are divided by it.
  _height = 64;
  while (_height < y + shelf + Gap) _height *= 2;
  _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), 0);
  for (const Pending& glyph : pending) {
    for (int row = 0; row < glyph.height; ++row) {
      std::copy_n(glyph.bitmap.get() + row * glyph.width, glyph.width,
                  _pixels.begin() + static_cast<std::ptrdiff_t>((glyph.y + row) * _width + glyph.x));
    }
    Glyph& placed = glyph.face->glyphs[glyph.codepoint];
    placed.u0 = static_cast<float>(glyph.x) / static_cast<float>(_width);
    placed.v0 = static_cast<float>(glyph.y) / static_cast<float>(_height);
    placed.u1 = static_cast<float>(glyph.x + glyph.width) / static_cast<float>(_width);
    placed.v1 = static_cast<float>(glyph.y + glyph.height) / static_cast<float>(_height);
  }
  // Copied only after placement; an earlier copy would have empty atlas coordinates.
  for (auto& face : _faces) face->fallback = face->glyphs[U'?'];
  return true;
}

// The indices follow the order of the paths in Load: regular 0, bold 1.
const FontAtlas::Face& FontAtlas::FaceOf(FontWeight weight) const {
  return *_faces[weight == FontWeight::Bold ? 1 : 0];
}

const Glyph& FontAtlas::Find(FontWeight weight, char32_t codepoint) const {
  const Face& face = FaceOf(weight);
  const auto found = face.glyphs.find(codepoint);
  return found != face.glyphs.end() ? found->second : face.fallback;
}

bool FontAtlas::Has(FontWeight weight, char32_t codepoint) const { return FaceOf(weight).glyphs.contains(codepoint); }

// Works from the codepoints themselves, so a character that Find answers with '?' is still looked
// up as itself here.
float FontAtlas::Kerning(FontWeight weight, char32_t a, char32_t b) const {
  const Face& face = FaceOf(weight);
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&face.info, static_cast<int>(a), static_cast<int>(b))) *
         face.scale;
}

float FontAtlas::Ascent(FontWeight weight) const { return FaceOf(weight).ascent; }
float FontAtlas::Descent(FontWeight weight) const { return FaceOf(weight).descent; }
float FontAtlas::LineGap(FontWeight weight) const { return FaceOf(weight).lineGap; }

}  // namespace engine
