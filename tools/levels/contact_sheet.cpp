// Lays pictures out on one sheet, a caption under each, for reviewing many boards at a glance.
//
//   contact_sheet OUT.png COLUMNS TILE_WIDTH PICTURE.png CAPTION [PICTURE.png CAPTION ...]
//
// Every picture is scaled to TILE_WIDTH pixels across (its height follows its shape); rows are as
// tall as their tallest tile. Built on stb (image, image_resize, image_write, easy_font), nothing else:
//   g++ -std=c++20 -O2 -Wall -Wextra -Werror -isystem /usr/include/stb contact_sheet.cpp -lstb -o contact_sheet
// Exit code 0 when the sheet is written, 1 when a picture cannot be read or the sheet written, 2 on
// bad arguments.

#include <stb_easy_font.h>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Margin = 16;
constexpr int CaptionHeight = 40;
constexpr int TextScale = 3;  // easy_font draws 7-pixel letters; this makes them readable

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool Load(const char* file, Picture& picture) {
  int channels = 0;
  unsigned char* data = stbi_load(file, &picture.width, &picture.height, &channels, 3);
  if (data == nullptr) return false;
  picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 3);
  stbi_image_free(data);
  return true;
}

// stb's filtered resampler: the thin ropes stay smooth at a quarter of their size.
bool Scaled(const Picture& in, int width, Picture& out) {
  out.width = width;
  out.height = std::max(1, in.height * width / in.width);
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  return stbir_resize_uint8(in.rgb.data(), in.width, in.height, 0, out.rgb.data(), out.width, out.height, 0, 3) != 0;
}

void Blit(const Picture& tile, Picture& sheet, int left, int top) {
  for (int y = 0; y < tile.height; ++y) {
    std::copy_n(&tile.rgb[static_cast<std::size_t>(y) * tile.width * 3], tile.width * 3,
                &sheet.rgb[(static_cast<std::size_t>(top + y) * sheet.width + left) * 3]);
  }
}

// easy_font gives quads (four vertices of x, y, z, colour: 16 bytes each); they are axis-aligned.
void Caption(Picture& sheet, int left, int top, const std::string& text) {
  std::vector<char> buffer(64 * 1024);
  const int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer.data(),
                                        static_cast<int>(buffer.size()));
  for (int q = 0; q < quads; ++q) {
    const float* v = reinterpret_cast<const float*>(buffer.data() + q * 64);
    const int x0 = left + static_cast<int>(v[0]) * TextScale, y0 = top + static_cast<int>(v[1]) * TextScale;
    const int x1 = left + static_cast<int>(v[8]) * TextScale, y1 = top + static_cast<int>(v[9]) * TextScale;
    for (int y = std::max(0, y0); y < std::min(sheet.height, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(sheet.width, x1); ++x) {
        unsigned char* p = &sheet.rgb[(static_cast<std::size_t>(y) * sheet.width + x) * 3];
        p[0] = p[1] = p[2] = 30;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 4) % 2 != 0) {
    std::fprintf(stderr, "usage: %s OUT.png COLUMNS TILE_WIDTH PICTURE.png CAPTION [PICTURE.png CAPTION ...]\n",
                 argv[0]);
    return 2;
  }
  const int columns = std::max(1, std::atoi(argv[2]));
  const int tileWidth = std::max(16, std::atoi(argv[3]));
  std::vector<Picture> tiles;
  std::vector<std::string> captions;
  for (int i = 4; i + 1 < argc; i += 2) {
    Picture picture;
    if (!Load(argv[i], picture)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
    Picture tile;
    if (!Scaled(picture, tileWidth, tile)) {
      std::fprintf(stderr, "%s: cannot scale %s\n", argv[0], argv[i]);
      return 1;
    }
    tiles.push_back(std::move(tile));
    captions.emplace_back(argv[i + 1]);
  }
  const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
  std::vector<int> rowHeight(static_cast<std::size_t>(rows), 0);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    int& h = rowHeight[i / static_cast<std::size_t>(columns)];
    h = std::max(h, tiles[i].height);
  }
  Picture sheet;
  sheet.width = Margin + columns * (tileWidth + Margin);
  sheet.height = Margin;
  for (int h : rowHeight) sheet.height += h + CaptionHeight + Margin;
  sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 255);
  int top = Margin;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t i = static_cast<std::size_t>(row * columns + column);
      if (i >= tiles.size()) break;
      const int left = Margin + column * (tileWidth + Margin);
      Blit(tiles[i], sheet, left, top);
      Caption(sheet, left, top + tiles[i].height + 8, captions[i]);
    }
    top += rowHeight[static_cast<std::size_t>(row)] + CaptionHeight + Margin;
  }
  if (!stbi_write_png(argv[1], sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
