/*
 * Bakes two font files into one shared atlas of distance fields and answers glyph and metric
 * lookups from it. Load reads and opens both faces and scales their line metrics; Bake then
 * collects the fields of both, packs them together, sizes the pixel buffer to fit and copies them
 * in. Packing must come before copying, because a glyph's atlas coordinates follow from its place
 * and the final height. After loading, the lookups only read.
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
  std::vector<char32_t> list;
  // Both ranges leave out control codes: 127 is DEL and 128 to 159 are the C1 controls.
  for (char32_t c = 32; c < 127; ++c) list.push_back(c);
  for (char32_t c = 160; c < 256; ++c) list.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191,
                     0x2192, 0x2193, 0x2605, 0x2606, 0x2713, 0x2715, 0x266A, 0x25B6, 0x23F8, 0x21BB}) {
    list.push_back(c);
  }
  return list;
}

// stb_truetype allocates the bitmap, so it has to go back through the library's own free function
// rather than delete.
struct SdfDeleter {
  void operator()(unsigned char* bitmap) const { stbtt_FreeSDF(bitmap, nullptr); }
};

// A glyph's distance field on its way into the atlas, and where it goes there.
struct Field {
  Glyph* glyph;  // in its face's table, whose entries stay where they are as it grows
  std::unique_ptr<unsigned char, SdfDeleter> bitmap;
  int width, height, x = 0, y = 0;
};

constexpr int AtlasWidth = 1024;
constexpr int Gap = 1;  // empty pixels around every field

// Places the fields on shelves across the atlas's width, tallest first; the height they take.
int PackOnShelves(std::vector<Field>& fields) {
  // Sorting by height lets the first field of a shelf set its height, with little waste under the
  // ones that follow. The new order does no harm, since each field carries a pointer to its glyph.
  std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.height > b.height; });
  int x = Gap;
  int y = Gap;
  int shelf = 0;
  for (Field& field : fields) {
    // Fields of 500x40, 500x30 and 100x20 show the steps: the first goes to x 1, the second to x
    // 502, and the third would need 1003 + 100 + 1 = 1104 pixels, more than 1024. It opens a new
    // shelf at y 1 + 40 + 1 = 42, and the function returns 42 + 20 = 62.
    if (x + field.width + Gap > AtlasWidth) {
      x = Gap;
      y += shelf + Gap;
      shelf = 0;
    }
    field.x = x;
    field.y = y;
    x += field.width + Gap;
    shelf = std::max(shelf, field.height);
  }
  return y + shelf;
}

// The field's pixels into the atlas at its place, and its glyph's atlas coordinates.
void CopyIntoAtlas(const Field& field, std::vector<std::uint8_t>& pixels, int width, int height) {
  // Goes row by row because the bitmap's rows are field.width bytes apart and the atlas's are
  // width bytes apart.
  for (int row = 0; row < field.height; ++row) {
    std::copy_n(field.bitmap.get() + row * field.width, field.width,
                pixels.begin() + static_cast<std::ptrdiff_t>((field.y + row) * width + field.x));
  }
  Glyph& placed = *field.glyph;
  placed.u0 = static_cast<float>(field.x) / static_cast<float>(width);
  placed.v0 = static_cast<float>(field.y) / static_cast<float>(height);
  placed.u1 = static_cast<float>(field.x + field.width) / static_cast<float>(width);
  placed.v1 = static_cast<float>(field.y + field.height) / static_cast<float>(height);
}

}  // namespace

// One weight of the font. The file bytes must live as long as the face, not just through baking,
// because Kerning still reads the font's tables through info.
struct FontAtlas::Face {
  std::vector<unsigned char> file;  // stbtt_fontinfo points into it
  stbtt_fontinfo info{};
  float scale = 1.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
  float lineGap = 0.0f;
  std::unordered_map<char32_t, Glyph> glyphs;
  Glyph fallback;

  // The metrics of every character the face has (and the space) into `glyphs`, and the distance
  // field of each that has a bitmap into `fields`.
  void MakeFields(const std::vector<char32_t>& characters, std::vector<Field>& fields) {
    for (char32_t c : characters) {
      const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
      // Index 0 means the font has no such character. Skipping it leaves the table without an
      // entry, so Has answers false and Find falls back to '?'. The space is let through so that
      // it gets an entry with its advance.
      if (index == 0 && c != U' ') continue;
      int advance = 0;
      int bearing = 0;
      stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
      int width = 0;
      int height = 0;
      int xOffset = 0;
      int yOffset = 0;
      // 128 on the outline, falling by 128 / SdfSpread per pixel outwards.
      unsigned char* bitmap =
          stbtt_GetGlyphSDF(&info, scale, index, SdfSpread, 128, 128.0f / SdfSpread, &width, &height, &xOffset, &yOffset);
      Glyph& glyph = glyphs[c] = Glyph{};
      glyph.advance = static_cast<float>(advance) * scale;
      // A character without an outline, such as the space, yields no bitmap; it keeps its advance,
      // a size of 0 and empty atlas coordinates, and takes no room in the atlas.
      if (bitmap != nullptr) {
        glyph.left = static_cast<float>(xOffset);
        // stb_truetype counts y downwards from the baseline, so a top edge 40 pixels above it
        // arrives as -40 and is stored as 40. Offsets and sizes include the SdfSpread margin on
        // every side.
        glyph.top = static_cast<float>(-yOffset);
        glyph.width = static_cast<float>(width);
        glyph.height = static_cast<float>(height);
        // The field takes ownership of the bitmap here; it is freed when Bake's list goes away.
        fields.push_back({&glyph, std::unique_ptr<unsigned char, SdfDeleter>(bitmap), width, height});
      }
    }
  }
};

// Defined here rather than in the header because destroying the faces needs the complete Face
// type.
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
  // The order matters: FaceOf expects the regular face at 0 and the bold one at 1.
  for (int i = 0; i < 2; ++i) {
    auto face = std::make_unique<Face>();
    std::ifstream in(*paths[i], std::ios::binary);
    face->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) face->file.clear();
    // A file that cannot be opened yields no bytes, so it ends here along with an empty one.
    if (face->file.empty()) {
      error = "font " + paths[i]->string() + ": the file could not be read";
      return nullptr;
    }
    // A negative offset means the data is not recognised as a font, and it must not be passed on
    // to stbtt_InitFont.
    const int offset = stbtt_GetFontOffsetForIndex(face->file.data(), 0);
    if (offset < 0 || stbtt_InitFont(&face->info, face->file.data(), offset) == 0) {
      error = "font " + paths[i]->string() + ": not a TrueType font";
      return nullptr;
    }
    // The scale maps ascent minus descent to BakeSize. With an ascent of 1900 and a descent of
    // -500 font units it is 48 / 2400 = 0.02, giving 38 and -10 pixels.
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
  std::vector<Field> fields;
  const std::vector<char32_t> characters = Characters();
  for (auto& face : _faces) {
    face->MakeFields(characters, fields);
    // Checked before the fallback is taken, since operator[] below would otherwise insert an empty
    // glyph and missing characters would vanish without notice.
    if (!face->glyphs.contains(U'?')) {
      error = "font has no '?' glyph";
      return false;
    }
  }
  const int used = PackOnShelves(fields);
  _width = AtlasWidth;
  // Doubles until the fields and the gap below them fit: 62 used rows fit in 64, while 64 used
  // rows need 65 and so get 128.
  _height = 64;
  while (_height < used + Gap) _height *= 2;
  // Zero is the value far outside an outline, so the gaps between fields read as empty.
  _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), 0);
  for (const Field& field : fields) CopyIntoAtlas(field, _pixels, _width, _height);
  // Copied only after CopyIntoAtlas has run, because the copy must include the atlas coordinates.
  for (auto& face : _faces) face->fallback = face->glyphs[U'?'];
  return true;
}

const FontAtlas::Face& FontAtlas::FaceOf(FontWeight weight) const {
  return *_faces[weight == FontWeight::Bold ? 1 : 0];
}

const Glyph& FontAtlas::Find(FontWeight weight, char32_t codepoint) const {
  const Face& face = FaceOf(weight);
  const auto found = face.glyphs.find(codepoint);
  return found != face.glyphs.end() ? found->second : face.fallback;
}

bool FontAtlas::Has(FontWeight weight, char32_t codepoint) const { return FaceOf(weight).glyphs.contains(codepoint); }

float FontAtlas::Kerning(FontWeight weight, char32_t a, char32_t b) const {
  const Face& face = FaceOf(weight);
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&face.info, static_cast<int>(a), static_cast<int>(b))) *
         face.scale;
}

float FontAtlas::Ascent(FontWeight weight) const { return FaceOf(weight).ascent; }
float FontAtlas::Descent(FontWeight weight) const { return FaceOf(weight).descent; }
float FontAtlas::LineGap(FontWeight weight) const { return FaceOf(weight).lineGap; }

}  // namespace engine
