/*
 * Reads single pixels out of a tightly packed RGB picture and saves the whole of it as a PNG; At
 * relies on rgb matching width and height, while WritePng checks that first.
 */
#include "app/Picture.h"

#include <stb_image_write.h>

#include <system_error>

#include "platform/core/Log.h"

namespace engine {

Color Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::black;
  // Rows are stored from the top while y counts from the bottom: in a 4 by 3 picture, (1, 0) lies
  // in row 2 and starts at byte (2 * 4 + 1) * 3 = 27.
  const std::size_t row = static_cast<std::size_t>(height - 1 - y);
  const std::size_t at = (row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return {rgb[at] / 255.0f, rgb[at + 1] / 255.0f, rgb[at + 2] / 255.0f, 1.0f};
}

bool Picture::WritePng(const std::filesystem::path& path) const {
  if (width < 1 || height < 1 || rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    Log::Error("screenshot " + path.string() + ": there is no picture to write");
    return false;
  }
  if (path.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);  // a failure shows in the write below
  }
  if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
    Log::Error("screenshot " + path.string() + ": the file could not be written");
    return false;
  }
  return true;
}

}  // namespace engine
