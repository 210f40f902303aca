/*
 * Builds the description from glGetString, so the functions must be loaded first; a null string
 * becomes "?".
 */
#include "app/GlContext.h"

#include "app/GlFunctions.h"

namespace engine {

void GlContext::Describe() {
  auto text = [](GLenum name) {
    const GLubyte* value = glGetString(name);
    return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
  };
  _description = text(GL_VERSION) + ", " + text(GL_RENDERER);
}

}  // namespace engine
