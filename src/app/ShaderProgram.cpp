/*
 * Compiles a vertex and a fragment body, each behind the version header of the chosen API, and
 * links them into one GL program. Build returns either a linked program or nullptr with the
 * failing stage and its log in `error`, and frees the shader ids on both outcomes. After that the
 * object owns the program id and uniforms go through Location, which remembers what GL answered
 * for a name. The setters write to whichever program is bound, so Use has to come before them.
 */
#include "app/ShaderProgram.h"

#include <vector>

#include "app/GlFunctions.h"

namespace engine {
namespace {

constexpr std::string_view DesktopHeader = "#version 330 core\n";
// GLSL ES gives fragment shaders no default precision for float or sampler2DShadow, so a body that
// declares them without one compiles there because of these lines.
constexpr std::string_view GlesHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

// GL's length counts the closing zero; with no log the buffer is a single zero and the result an
// empty string.
std::string ShaderLog(unsigned shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

// Returns 0 on failure, an id GL does not give to a shader, and touches `error` only then. The
// #line makes line numbers in the log count from the body, whichever header stands in front.
unsigned Compile(GLenum stage, std::string_view body, bool gles, std::string& error) {
  const std::string source = std::string(gles ? GlesHeader : DesktopHeader) + "#line 1\n" + std::string(body);
  const unsigned shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(std::string_view name, std::string_view vertexBody,
                                                    std::string_view fragmentBody, bool gles, std::string& error) {
  std::string log;
  const unsigned vertex = Compile(GL_VERTEX_SHADER, vertexBody, gles, log);
  if (vertex == 0) {
    error = std::string(name) + " vertex shader: " + log;
    return nullptr;
  }
  const unsigned fragment = Compile(GL_FRAGMENT_SHADER, fragmentBody, gles, log);
  if (fragment == 0) {
    // The ids are plain numbers with no owner yet, so each early return must release what was made
    // before it.
    glDeleteShader(vertex);
    error = std::string(name) + " fragment shader: " + log;
    return nullptr;
  }
  const unsigned program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // GL only marks an attached shader for deletion; it goes away together with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log has to be read before the program is deleted.
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    glDeleteProgram(program);
    error = std::string(name) + " link: " + text.data();
    return nullptr;
  }
  return std::unique_ptr<ShaderProgram>(new ShaderProgram(program));
}

ShaderProgram::~ShaderProgram() {
  if (GlFunctions::Loaded()) glDeleteProgram(_program);
}

void ShaderProgram::Use() const { glUseProgram(_program); }

int ShaderProgram::Location(std::string_view name) {
  if (auto found = _locations.find(name); found != _locations.end()) return found->second;
  // GL needs a zero-terminated name, which a string_view does not promise. A hit above builds no
  // string, since the map compares with string_view directly. A location of -1 is kept too, so an
  // unused name is asked for once and glUniform ignores it.
  const std::string key(name);
  const int location = glGetUniformLocation(_program, key.c_str());
  _locations.emplace(key, location);
  return location;
}

void ShaderProgram::Set(std::string_view name, int value) { glUniform1i(Location(name), value); }
void ShaderProgram::Set(std::string_view name, float value) { glUniform1f(Location(name), value); }
void ShaderProgram::Set(std::string_view name, Vector2 v) { glUniform2f(Location(name), v.x, v.y); }
void ShaderProgram::Set(std::string_view name, Vector3 v) { glUniform3f(Location(name), v.x, v.y, v.z); }
void ShaderProgram::Set(std::string_view name, Vector4 v) { glUniform4f(Location(name), v.x, v.y, v.z, v.w); }
void ShaderProgram::Set(std::string_view name, Color c) { glUniform4f(Location(name), c.r, c.g, c.b, c.a); }

void ShaderProgram::Set(std::string_view name, const Matrix4x4& value) {
  glUniformMatrix4fv(Location(name), 1, GL_FALSE, value.m.data());
}

// The inverse transpose keeps normals perpendicular to a surface under uneven scale: a model
// scaled by (2, 1, 1) scales normals by (0.5, 1, 1). The nine values go column by column, as GL
// reads them without transposing.
void ShaderProgram::SetNormalMatrix(std::string_view name, const Matrix4x4& model) {
  const Matrix4x4 normal = model.Inverse().Transpose();
  const float m3[9] = {normal(0, 0), normal(1, 0), normal(2, 0), normal(0, 1), normal(1, 1),
                       normal(2, 1), normal(0, 2), normal(1, 2), normal(2, 2)};
  glUniformMatrix3fv(Location(name), 1, GL_FALSE, m3);
}

}  // namespace engine
