/*
 * Keeps one size for the whole process; SetSize changes both sides together or, if either is below
 * 1, neither.
 */
#include "platform/core/Screen.h"

namespace engine {
namespace {
int g_width = Screen::DefaultWidth;
int g_height = Screen::DefaultHeight;
}  // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) return;
  g_width = width;
  g_height = height;
}

}  // namespace engine
