/*
 * Holds the process-wide GL pointers and the flag telling whether the last Load found them all;
 * Unload resets both.
 */
#include "app/GlFunctions.h"

namespace engine {

#define TETHLINE_GL_DEFINE(type, name) type name = nullptr;
TETHLINE_GL_FUNCTIONS(TETHLINE_GL_DEFINE)
#undef TETHLINE_GL_DEFINE

namespace {
bool g_loaded = false;
}  // namespace

bool GlFunctions::Load(ProcLoader getProc, std::string& missing) {
  g_loaded = false;
  missing.clear();
#define TETHLINE_GL_LOAD(type, name)             \
  name = reinterpret_cast<type>(getProc(#name)); \
  if (name == nullptr && missing.empty()) missing = #name;
  TETHLINE_GL_FUNCTIONS(TETHLINE_GL_LOAD)
#undef TETHLINE_GL_LOAD
  g_loaded = missing.empty();
  return g_loaded;
}

bool GlFunctions::Loaded() { return g_loaded; }

void GlFunctions::Unload() {
// With the pointers nulled, a stray later call faults at once instead of entering a driver whose
// context is gone.
#define TETHLINE_GL_CLEAR(type, name) name = nullptr;
  TETHLINE_GL_FUNCTIONS(TETHLINE_GL_CLEAR)
#undef TETHLINE_GL_CLEAR
  g_loaded = false;
}

}  // namespace engine
