/*
 * Owns the framebuffers behind the game's picture and moves pixels from the scene to the picture
 * and on to a window or into memory. A frame calls Begin, draws the scene, calls SmoothScene,
 * draws the flat parts over it and calls Resolve; after that Read and PresentTo can be used as
 * often as wanted until the next frame. The buffers are made and released as a group, while the
 * smoothing shader and the empty vertex array do not depend on the size and outlive a Resize. The
 * methods bind framebuffer 0 when done, except Begin and SmoothScene, which leave their target
 * bound for drawing.
 */
#include "app/FrameTarget.h"

#include <algorithm>
#include <cstring>

#include "app/GlFunctions.h"
#include "app/ShaderProgram.h"

namespace engine {
namespace {

// Makes one triangle from the vertex number alone: 0, 1 and 2 give the corners (-1, -1), (3, -1)
// and (-1, 3). It covers the whole -1 to 1 square, and what sticks out is clipped, so there is no
// diagonal seam as with two triangles.
constexpr std::string_view FullScreenVertex = R"(
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Edge smoothing after the scene is drawn. The luma of the four diagonal neighbours gives the
// direction across which the picture changes; the pixel is blended with filtered reads along the
// edge, at a short and at a long reach, taking the wider blend unless it strays beyond the
// neighbourhood's range (it crossed another edge). Flat parts and gentle gradients are left as
// they are. Plain reads where no filtering is needed: on a software renderer a filtered read
// costs about two of them.
constexpr std::string_view SmoothFragment = R"(
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = gl_FragCoord.xy * uTexel;
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec3 centre = texelFetch(uScene, p, 0).rgb;
  float nw = Luma(texelFetch(uScene, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float ne = Luma(texelFetch(uScene, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float sw = Luma(texelFetch(uScene, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float se = Luma(texelFetch(uScene, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float m = Luma(centre);
  float low = min(m, min(min(nw, ne), min(sw, se)));
  float high = max(m, max(max(nw, ne), max(sw, se)));
  vec2 along = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float damp = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  along = clamp(along / (min(abs(along.x), abs(along.y)) + damp), vec2(-4.0), vec2(4.0)) * uTexel;
  vec3 near = 0.5 * (texture(uScene, uv - along / 6.0).rgb + texture(uScene, uv + along / 6.0).rgb);
  vec3 wide = 0.5 * near + 0.25 * (texture(uScene, uv - along * 0.5).rgb + texture(uScene, uv + along * 0.5).rgb);
  float w = Luma(wide);
  vec3 smoothed = (w < low || w > high) ? near : wide;
  fragColor = vec4(mix(centre, smoothed, smoothstep(0.03, 0.09, high - low)), 1.0);
}
)";

}  // namespace

// When a step fails, the half-built target is destroyed on return. That works because the names
// start at 0 and the GL's delete calls ignore 0.
std::unique_ptr<FrameTarget> FrameTarget::Create(int width, int height, bool gles, std::string& error) {
  std::unique_ptr<FrameTarget> target(new FrameTarget());
  target->_smooth = ShaderProgram::Build("edge smoothing", FullScreenVertex, SmoothFragment, gles, error);
  if (!target->_smooth) return nullptr;
  glGenVertexArrays(1, &target->_emptyArray);
  if (!target->Make(width, height, error)) return nullptr;
  return target;
}

FrameTarget::~FrameTarget() {
  // Without loaded GL functions the delete calls below would have nothing to call.
  if (!GlFunctions::Loaded()) return;
  Release();
  glDeleteVertexArrays(1, &_emptyArray);
}

// The same size keeps the buffers and the picture in them. A new size drops the old picture first,
// even if making the new buffers then fails; the size is 0x0 after such a failure, so asking again
// for the same size tries again.
bool FrameTarget::Resize(int width, int height, std::string& error) {
  if (width == _width && height == _height) return true;
  Release();
  return Make(width, height, error);
}

bool FrameTarget::Make(int width, int height, std::string& error) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // Tested before anything is created, so a refused size leaves nothing to release and the message
  // can name the limit.
  if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
    error = "the GL cannot draw a " + std::to_string(width) + "x" + std::to_string(height) + " screen (largest side " +
            std::to_string(maxSize) + ")";
    return false;
  }
  _width = width;
  _height = height;

  glGenTextures(1, &_sceneColour);
  glBindTexture(GL_TEXTURE_2D, _sceneColour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The smoothing shader reads between pixels, which needs linear filtering. The default minifying
  // filter expects mipmaps, and without them the texture would be incomplete and could not be
  // sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Reads past the border repeat the edge pixel instead of wrapping round to the opposite side of
  // the picture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &_depth);
  // A renderbuffer is enough for the depth, as it is tested against but not sampled as a texture.
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &_sceneFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _sceneColour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
  // The check looks at the framebuffer bound at that moment, so each status is taken before the
  // next one is bound.
  const GLenum sceneStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);

  glGenRenderbuffers(1, &_picture);
  glBindRenderbuffer(GL_RENDERBUFFER, _picture);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &_pictureFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _pictureFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _picture);
  // The depth the scene writes is thus in place for drawing on the picture, with no copy between
  // them. It fits pixel for pixel because the three buffers are made at one size.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
  const GLenum pictureStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  if (sceneStatus != GL_FRAMEBUFFER_COMPLETE || pictureStatus != GL_FRAMEBUFFER_COMPLETE) {
    error = "the offscreen framebuffer is incomplete";
    Release();
    return false;
  }
  return true;
}

// Can run twice in a row: the names are set to 0, which the delete calls skip. This happens when
// Make fails inside Create and the destructor follows.
void FrameTarget::Release() {
  glDeleteFramebuffers(1, &_sceneFramebuffer);
  glDeleteFramebuffers(1, &_pictureFramebuffer);
  glDeleteTextures(1, &_sceneColour);
  glDeleteRenderbuffers(1, &_depth);
  glDeleteRenderbuffers(1, &_picture);
  _sceneFramebuffer = _pictureFramebuffer = _sceneColour = _depth = _picture = 0;
  _width = _height = 0;
}

// Clears nothing; what the last frame left in the colour and depth buffers is still there when
// drawing starts.
void FrameTarget::Begin() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFramebuffer);
  glViewport(0, 0, _width, _height);
}

void FrameTarget::SmoothScene() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _pictureFramebuffer);
  glViewport(0, 0, _width, _height);
  // Every pixel of the picture has to be replaced, so neither the depth test nor blending may hold
  // back or mix the triangle's output.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  // The pass must leave the shared depth buffer as the scene wrote it, for the drawing that
  // follows.
  glDepthMask(GL_FALSE);
  _smooth->Use();
  _smooth->Set("uScene", 0);
  // The size of one pixel in texture coordinates. At a width of 1080, the first pixel's centre at
  // 0.5 becomes 0.5 / 1080, the centre of the first texel.
  _smooth->Set("uTexel", Vector2{1.0f / static_cast<float>(_width), 1.0f / static_cast<float>(_height)});
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _sceneColour);
  // A core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes.
  glBindVertexArray(_emptyArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The mask is global state and also governs glClear; left off, later depth writes and depth
  // clears would have no effect.
  glDepthMask(GL_TRUE);
}

// Only unbinds the picture; with single-sampled buffers there is nothing to copy.
void FrameTarget::Resolve() const { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void FrameTarget::Read(Picture& picture) const {
  picture.width = _width;
  picture.height = _height;
  const std::size_t rowBytes = static_cast<std::size_t>(_width) * 4;
  std::vector<std::uint8_t> rgba(rowBytes * static_cast<std::size_t>(_height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _pictureFramebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Makes rows follow each other without padding, as rowBytes assumes. With an alignment of 8 set
  // elsewhere, a row of 3 pixels would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads four channels, a format that GLES accepts for such a buffer as well; the alpha is
  // dropped in the copy below.
  glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows start at the bottom; the picture's at the top.
  picture.rgb.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 3);
  for (int y = 0; y < _height; ++y) {
    // With a height of 4, the picture's row 0 comes from GL row 3 and its row 3 from GL row 0.
    const std::uint8_t* from = rgba.data() + static_cast<std::size_t>(_height - 1 - y) * rowBytes;
    std::uint8_t* to = picture.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) * 3;
    for (int x = 0; x < _width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
  }
}

void FrameTarget::PresentTo(int drawableWidth, int drawableHeight, const Letterbox& box) const {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableWidth, drawableHeight);
  // A scissor rectangle left on would cut both the clear and the blit.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The window has already been cleared to black, so an empty box shows just that.
  if (box.Empty()) return;
  const int bottom = box.GlY(drawableHeight);
  const bool same = box.width == _width && box.height == _height;
  // Changes the read side alone; the window's framebuffer bound above stays the one drawn to.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _pictureFramebuffer);
  // At equal sizes nearest filtering copies the pixels unchanged; otherwise linear filtering
  // softens the scaling.
  glBlitFramebuffer(0, 0, _width, _height, box.x, bottom, box.x + box.width, bottom + box.height, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
