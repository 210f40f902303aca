#pragma once
// A linked GLSL program. Sources are written once for both APIs: Build puts the first lines in
// front ("#version 330 core", or "#version 300 es" with precision statements), so a body must
// use only what GLSL 3.30 and GLSL ES 3.00 share.
//
//   Build(name, vertexBody, fragmentBody, gles, error)   nullptr and the compiler's log on failure
//   Use()
//   Set(name, value)   uniforms by name (int, float, Vector2/3/4, Color, Matrix4x4); a name the
//                      program does not use is skipped, as GL does

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace engine {

class ShaderProgram {
 public:
  static std::unique_ptr<ShaderProgram> Build(std::string_view name, std::string_view vertexBody,
                                              std::string_view fragmentBody, bool gles, std::string& error);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void Use() const;
  void Set(std::string_view name, int value);
  void Set(std::string_view name, float value);
  void Set(std::string_view name, Vector2 value);
  void Set(std::string_view name, Vector3 value);
  void Set(std::string_view name, Vector4 value);
  void Set(std::string_view name, Color value);
  void Set(std::string_view name, const Matrix4x4& value);
  void SetNormalMatrix(std::string_view name, const Matrix4x4& model);  // mat3: inverse transpose

 private:
  explicit ShaderProgram(unsigned program) : _program(program) {}
  int Location(std::string_view name);

  unsigned _program = 0;
  std::map<std::string, int, std::less<>> _locations;  // filled once per name
};

}  // namespace engine
