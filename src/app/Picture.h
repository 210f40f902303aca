#pragma once
// A picture of the game screen read back from the GPU: 8-bit RGB, rows from the top (as PNG
// stores them). Screenshots are written from it; tests read its pixels in game coordinates.
//
//   width, height, rgb      rgb holds width * height * 3 bytes
//   At(x, y)                the pixel at game pixel (x, y), y up from the bottom like Screen;
//                           black outside the picture
//   WritePng(path)          writes it (making the parent folder); false and an error line on failure

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/math/Color.h"

namespace engine {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Color At(int x, int y) const;
  bool WritePng(const std::filesystem::path& path) const;
};

}  // namespace engine
