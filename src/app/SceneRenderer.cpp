/*
 * Draws a frame in two passes. Render gathers visible renderers into _items and ropes into _tubes,
 * builds one mesh for all the ropes, and draws both into a depth texture seen from the light. It
 * then draws the board, solid objects, tubes, see-through objects and particles into the
 * framebuffer bound on entry, looking up shadows in that texture. The lists serve a single frame,
 * while the shaders, meshes and buffers made by Init last as long as the renderer. Ropes passed to
 * DrawRopeTube wait in the same lists, so they must be queued before Render.
 */
#include "app/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/GlFunctions.h"
#include "app/ShaderProgram.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/rope/RopeActor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace engine {
namespace {

// Used by both the object and the board program. Each vertex is also projected into the light's
// clip space, so the fragment stage can find its own place in the shadow map.
constexpr std::string_view SurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vLightClip;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vLightClip = uLightViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

// Shared by the object and board programs: colours are lit in linear light and written back for
// display, so a face turned fully to the light shows its material colour.
constexpr std::string_view LightingCode = R"(
uniform vec3 uTowardLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uTowardFill;
uniform vec3 uFillColor;
uniform float uSpecular;
uniform float uShininess;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowRadius;
uniform float uShadowBias;
uniform float uShadowStrength;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

// Half a step of 8-bit colour of noise, so smooth gradients do not show bands.
vec3 Dither() {
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  return vec3((n - 0.5) / 255.0);
}

// Share of the direct light reaching the point: 16 filtered taps on a disc, turned per pixel so
// the penumbra is smooth rather than banded.
float DirectLight(vec4 lightClip) {
  vec3 p = lightClip.xyz / lightClip.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float turn = 6.2831853 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  float sum = 0.0;
  for (int i = 0; i < 16; ++i) {
    float r = sqrt((float(i) + 0.5) / 16.0);
    float a = float(i) * 2.3999632 + turn;
    vec2 offset = vec2(cos(a), sin(a)) * r * uShadowRadius;
    sum += texture(uShadowMap, vec3(p.xy + offset, p.z - uShadowBias));
  }
  return mix(1.0, sum / 16.0, uShadowStrength);
}

vec3 Shade(vec3 albedo, vec3 n, vec3 world, float direct) {
  float diffuse = max(dot(n, uTowardLight), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uFillColor * max(dot(n, uTowardFill), 0.0);
  vec3 toEye = normalize(uCameraPosition - world);
  vec3 halfway = normalize(uTowardLight + toEye);
  float highlight = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), uShininess) * uSpecular : 0.0;
  return albedo * (ambient + uLightColor * diffuse * direct) + uLightColor * highlight * direct;
}
)";

// Needs LightingCode in front of it, which Init adds. The normal is normalised again because
// interpolation across a triangle shortens it. Brightness multiplies the display colour, not the
// linear light: 0.55 turns a displayed 0.8 into 0.44.
constexpr std::string_view ObjectFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLightClip;
uniform vec4 uColor;
uniform float uBrightness;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 c = Shade(ToLinear(uColor.rgb), n, vWorld, DirectLight(vLightClip));
  fragColor = vec4(ToDisplay(c) * uBrightness + Dither(), uColor.a);
}
)";

// The board's outline comes from the distance d to a rounded rectangle, not from the mesh, which
// only has to cover it. With half size (3.8, 6) and corner 0.5, the point (3.8, 0) gives q = (0.5,
// -5.5) and d = 0.5 + 0 - 0.5 = 0, exactly on the edge. The falloff runs from 1.04 in the middle
// to 0.95 at the corners, and the rim factor drops from 1 to 0.9 between 0.18 and 0.02 units
// inside the edge.
constexpr std::string_view BoardFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLightClip;
uniform vec4 uColor;
uniform vec2 uBoardCentre;
uniform vec2 uBoardHalf;
uniform float uCorner;
out vec4 fragColor;
void main() {
  vec2 p = vWorld.xz - uBoardCentre;
  vec2 q = abs(p) - uBoardHalf + uCorner;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uCorner;  // world units, < 0 inside
  float edge = max(fwidth(d), 1e-4);
  float inside = 1.0 - smoothstep(-edge, edge, d);
  if (inside <= 0.0) discard;
  // Lighter in the middle, a slightly darker rim: the board reads as a surface, not a flat fill.
  vec2 r = p / uBoardHalf;
  float falloff = 1.04 - 0.09 * dot(r, r) * 0.5;
  float rim = 1.0 - 0.10 * smoothstep(-0.18, -0.02, d);
  vec3 albedo = ToLinear(uColor.rgb) * falloff * rim;
  vec3 c = Shade(albedo, vec3(0.0, 1.0, 0.0), vWorld, DirectLight(vLightClip));
  fragColor = vec4(ToDisplay(c) + Dither(), inside);
}
)";

// Takes the position from location 0 like SurfaceVertex, so the same meshes serve both passes.
constexpr std::string_view DepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Writes no colour: the shadow framebuffer has only a depth attachment, and depth is stored
// without any help from the shader.
constexpr std::string_view DepthFragment = R"(
void main() {}
)";

// Particles (the confetti): flat colour, each square a little darker as it turns edge-on, the way
// paper flickers as it tumbles.
constexpr std::string_view ParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The darkening of turned squares is already in the vertex colour, computed in DrawParticles, so
// no light is applied here.
constexpr std::string_view ParticleFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr float ShadowReach = 60.0f;  // world units along a view ray beyond which shadows are not fitted
constexpr float CasterHeight = 4.0f;  // casters up to this far above the board are covered
constexpr float ShadowMargin = 1.5f;  // casters just outside the view still shade into it
// A directional light has no position. This only sets the eye of the shadow view back from the
// fitted area, and as that view is orthographic the distance does not change the shape of the
// shadows.
constexpr float LightDistance = 50.0f;

// Uses the same 2.2 exponent as ToLinear in the shader; the two must agree, or lights and
// materials would be mixed in different spaces. A channel of 0.5 becomes about 0.22, and alpha is
// dropped.
Vector3 Linear(Color c) { return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f)}; }

// World X and Z become x and y, matching vWorld.xz in the board shader.
Vector2 SurfaceXZ(Vector3 v) { return {v.x, v.z}; }

}  // namespace

// Uses new because the constructor is private and make_unique could not reach it. When Init fails,
// the half-built renderer is destroyed here and the reason stays in error.
std::unique_ptr<SceneRenderer> SceneRenderer::Create(bool gles, std::string& error) {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
  if (!renderer->Init(gles, error)) return nullptr;
  return renderer;
}

// Needs a current GL context with its functions loaded. Each program is built only if the one
// before it succeeded, so error keeps the reason of the first failure and testing _particle alone
// covers all four.
bool SceneRenderer::Init(bool gles, std::string& error) {
  const std::string object = std::string(LightingCode) + std::string(ObjectFragment);
  const std::string surface = std::string(LightingCode) + std::string(BoardFragment);
  _lit = ShaderProgram::Build("object", SurfaceVertex, object, gles, error);
  if (_lit) _board = ShaderProgram::Build("board", SurfaceVertex, surface, gles, error);
  if (_board) _depth = ShaderProgram::Build("shadow", DepthVertex, DepthFragment, gles, error);
  if (_depth) _particle = ShaderProgram::Build("particle", ParticleVertex, ParticleFragment, gles, error);
  if (!_particle) return false;

  glGenVertexArrays(1, &_particleArray);
  glGenBuffers(1, &_particleBuffer);
  // The vertex array remembers the buffer and the layout set below, so DrawParticles only has to
  // bind it. The layout still holds when the buffer's storage is reallocated there, since the
  // buffer name stays the same.
  glBindVertexArray(_particleArray);
  glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleCorner),
                        reinterpret_cast<const void*>(offsetof(ParticleCorner, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleCorner),
                        reinterpret_cast<const void*>(offsetof(ParticleCorner, color)));
  glBindVertexArray(0);
  _particleCorners.reserve(6 * 512);

  MeshData data;
  for (std::size_t kind = 0; kind < _meshes.size(); ++kind) {
    // This slot stays null. Collect turns renderers of this kind into tubes and never into items,
    // so nothing draws through it.
    if (static_cast<MeshKind>(kind) == MeshKind::RopeTube) continue;
    data.Clear();
    MeshBuilder::ForKind(static_cast<MeshKind>(kind), data);
    _meshes[kind] = std::make_unique<GpuMesh>();
    _meshes[kind]->Upload(data);
  }
  data.Clear();
  // A unit square facing up, centred on the origin; DrawBoard scales it to the size of the board.
  data.vertices = {{{-0.5f, 0.0f, -0.5f}, Vector3::up},
                   {{-0.5f, 0.0f, 0.5f}, Vector3::up},
                   {{0.5f, 0.0f, 0.5f}, Vector3::up},
                   {{0.5f, 0.0f, -0.5f}, Vector3::up}};
  data.indices = {0, 1, 2, 0, 2, 3};
  _boardMesh = std::make_unique<GpuMesh>();
  _boardMesh->Upload(data);
  _tubeMesh = std::make_unique<GpuMesh>();

  glGenTextures(1, &_shadowTexture);
  glBindTexture(GL_TEXTURE_2D, _shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, ShadowMapSize, ShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup through sampler2DShadow returns how lit a point is instead of a
  // depth. LEQUAL means lit when the point is no farther from the light than the stored surface.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &_shadowFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so drawing and reading colour are switched off; some GL
  // versions would otherwise report the framebuffer as incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map framebuffer is incomplete";
    return false;
  }

  _layerBrightness.fill(1.0f);
  // The layer is looked up by name and may not exist, in which case every layer keeps brightness
  // 1.
  const int specialUi = Layers::NameToLayer("SpecialUI");
  if (specialUi >= 0) _layerBrightness[static_cast<std::size_t>(specialUi)] = 0.55f;
  _items.reserve(256);
  _tubes.reserve(32);
  _tubePoints.reserve(4096);
  return true;
}

SceneRenderer::~SceneRenderer() {
  // Without loaded functions the delete calls below could not be made. A renderer whose Init
  // stopped early also ends up here: its remaining names are still 0, which GL ignores when
  // deleting.
  if (!GlFunctions::Loaded()) return;
  glDeleteBuffers(1, &_particleBuffer);
  glDeleteVertexArrays(1, &_particleArray);
  glDeleteFramebuffers(1, &_shadowFramebuffer);
  glDeleteTextures(1, &_shadowTexture);
}

// Layers outside the table are ignored and negative values become 0. There is no upper limit, so
// values above 1 brighten.
void SceneRenderer::SetLayerBrightness(int layer, float brightness) {
  if (layer < 0 || layer >= static_cast<int>(_layerBrightness.size())) return;
  _layerBrightness[static_cast<std::size_t>(layer)] = std::max(0.0f, brightness);
}

float SceneRenderer::LayerBrightness(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(_layerBrightness.size())) return 1.0f;
  return _layerBrightness[static_cast<std::size_t>(layer)];
}

// Copies the points, so the caller's span need only live for this call. The brightness of the
// layer is taken now, and a later SetLayerBrightness does not affect a queued tube. Writing the
// radius test as a negation also rejects NaN.
void SceneRenderer::DrawRopeTube(std::span<const Vector3> points, float radius, Color color, int layer) {
  if (points.empty() || !(radius > 0.0f)) return;
  // The start index must be read before the points are appended: with 40 points already stored, a
  // rope of 12 gets firstPoint 40 and pointCount 12.
  _tubes.push_back({_tubePoints.size(), points.size(), radius, color, LayerBrightness(layer)});
  _tubePoints.insert(_tubePoints.end(), points.begin(), points.end());
}

// Clears only _items, because _tubes may already hold ropes queued by DrawRopeTube for this frame;
// ropes found here are added after them.
void SceneRenderer::Collect(const Camera& camera) {
  _items.clear();
  const Vector3 eye = camera.GetTransform().Position();
  const Vector3 forward = camera.GetTransform().Forward();
  Renderer::ForEachVisible([&](const Renderer& renderer) {
    const float brightness = LayerBrightness(renderer.RenderLayer());
    if (renderer.mesh == MeshKind::RopeTube) {
      const RopeActor* rope = renderer.GetGameObject().GetComponent<RopeActor>();
      if (rope == nullptr || rope->Positions().empty()) return;
      _tubes.push_back({_tubePoints.size(), rope->Positions().size(), rope->radius, renderer.GetColor(), brightness});
      for (const Vector4& p : rope->Positions()) _tubePoints.push_back({p.x, p.y, p.z});
      return;
    }
    const Transform& transform = renderer.GetTransform();
    // The depth is the signed distance of the object's origin along the view direction. It orders
    // whole objects, not their triangles.
    _items.push_back({renderer.mesh, transform.LocalToWorldMatrix(), renderer.GetColor(), brightness,
                      Vector3::Dot(transform.Position() - eye, forward)});
  });
}

// Puts all tubes into one mesh, so a single upload serves both passes. Build appends to _tubeData,
// and each tube remembers its own range: if the first adds 600 indices, the second starts at 600.
void SceneRenderer::BuildTubes() {
  _tubeData.Clear();
  for (Tube& tube : _tubes) {
    tube.firstIndex = static_cast<std::uint32_t>(_tubeData.indices.size());
    _tubeBuilder.Build(std::span<const Vector3>(_tubePoints).subspan(tube.firstPoint, tube.pointCount), tube.radius,
                       _tubeData);
    tube.indexCount = static_cast<std::uint32_t>(_tubeData.indices.size()) - tube.firstIndex;
  }
  if (!_tubes.empty()) _tubeMesh->Upload(_tubeData);
}

// Returns the matrix from world space to the light's clip space, with a box just large enough for
// what the camera sees of the board plane. A tighter box spends more of the map's texels on the
// visible area and gives sharper shadows. A light direction of zero is treated as straight up.
Matrix4x4 SceneRenderer::FitShadow(const Camera& camera, int width, int height) const {
  const float planeY = board.centre.y;
  const Vector3 toward =
      lighting.towardLight.Normalized() == Vector3::zero ? Vector3::up : lighting.towardLight.Normalized();
  // Where the view's corners and centre meet the board plane.
  std::array<Vector3, 5> ground;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const Vector2 pixels[] = {{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, h / 2}};
  for (std::size_t i = 0; i < ground.size(); ++i) {
    const Ray ray = camera.ScreenPointToRay(pixels[i]);
    float distance = ShadowReach;
    // A ray going down meets the plane at height over slope: from 10 units above it with
    // direction.y -0.5, after 20 units. Level or rising rays never meet it and use the full reach,
    // and the limit of -1e-4 avoids dividing by nearly zero.
    if (ray.direction.y < -1e-4f) distance = std::min(ShadowReach, (planeY - ray.origin.y) / ray.direction.y);
    ground[i] = ray.GetPoint(std::max(distance, 0.0f));
    // A ray cut off at the reach ends above the plane, so its end is dropped straight down onto
    // it.
    ground[i].y = planeY;
  }
  const Vector3 centre = ground[4];
  // LookAt needs an up vector that is not parallel to the view direction, so a light lying almost
  // along Z switches to X.
  const Vector3 up = std::fabs(toward.z) < 0.99f ? Vector3::forward : Vector3::right;
  const Matrix4x4 view = Matrix4x4::LookAt(centre + toward * LightDistance, centre, up);
  Vector3 low{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  Vector3 high{Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  for (const Vector3& point : ground) {
    // Each of the five points is taken on the board and at caster height, because a tall object
    // can lie outside the box around its own shadow when the light is slanted.
    for (float lift : {0.0f, CasterHeight}) {
      const Vector3 p = view.MultiplyPoint3x4(point + Vector3::up * lift);
      low = Vector3::Min(low, p);
      high = Vector3::Max(high, p);
    }
  }
  low = low - Vector3{ShadowMargin, ShadowMargin, ShadowMargin};
  high = high + Vector3{ShadowMargin, ShadowMargin, ShadowMargin};
  // The near plane is kept in front of the light's eye even when the fitted area reaches back to
  // it or behind it.
  return Matrix4x4::Ortho(low.x, high.x, low.y, high.y, std::max(0.1f, low.z), high.z) * view;
}

// Draws depth only, as seen from the light. It leaves its own framebuffer and viewport bound, so
// Render has to set both again afterwards. The board is not drawn here and casts no shadow.
void SceneRenderer::ShadowPass(const Matrix4x4& lightViewProjection) {
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
  glViewport(0, 0, ShadowMapSize, ShadowMapSize);
  glEnable(GL_DEPTH_TEST);
  // glClear obeys the depth mask, so writing must be on or last frame's depths would remain.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths a little away from the light, more on steep faces, so that surfaces do
  // not shade themselves in speckles. The bias set in SetLighting adds to this.
  glPolygonOffset(1.5f, 3.0f);
  _depth->Use();
  _depth->Set("uLightViewProjection", lightViewProjection);
  for (const Item& item : _items) {
    if (item.color.a < 0.5f) continue;  // faint glass casts nothing
    _depth->Set("uModel", item.model);
    _meshes[static_cast<std::size_t>(item.mesh)]->Draw();
  }
  // Tube points are already in world space, so they need no model transform.
  _depth->Set("uModel", Matrix4x4::identity);
  for (const Tube& tube : _tubes) _tubeMesh->Draw(tube.firstIndex, tube.indexCount);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Binds the program and leaves it bound, so the Set calls made by DrawBoard, DrawItems and Render
// after it reach the right one. Colours are made linear before the intensities multiply them,
// since the shader adds light in linear space.
void SceneRenderer::SetLighting(ShaderProgram& program, const Camera& camera,
                                const Matrix4x4& lightViewProjection) const {
  program.Use();
  program.Set("uLightViewProjection", lightViewProjection);
  program.Set("uTowardLight", lighting.towardLight.Normalized());
  program.Set("uLightColor", Linear(lighting.light) * lighting.lightIntensity);
  program.Set("uSkyAmbient", Linear(lighting.skyAmbient));
  program.Set("uGroundAmbient", Linear(lighting.groundAmbient));
  program.Set("uCameraPosition", camera.GetTransform().Position());
  program.Set("uTowardFill", -camera.GetTransform().Forward());
  program.Set("uFillColor", Linear(lighting.light) * lighting.fillIntensity);
  program.Set("uSpecular", lighting.specular);
  program.Set("uShininess", lighting.shininess);
  program.Set("uShadowStrength", Mathf::Clamp01(lighting.shadowStrength));
  // Texture unit 1, where Render binds the shadow map.
  program.Set("uShadowMap", 1);
  // The light's clip box is 2 units across: its scale turns world units into map coordinates.
  const Vector3 x = lightViewProjection.MultiplyVector(Vector3::right);
  const Vector3 z = lightViewProjection.MultiplyVector(Vector3::forward);
  // World X and Z may be foreshortened as seen from the light, so the larger scale is used. If one
  // unit spans 0.1 of clip space, scale is 0.05, and a softness of 0.12 gives a radius of 0.006 of
  // the map, about 12 of its 2048 texels.
  const float scale = std::max(Vector2{x.x, x.y}.Magnitude(), Vector2{z.x, z.y}.Magnitude()) * 0.5f;
  program.Set("uShadowRadius", Vector2{lighting.shadowSoftness * scale, lighting.shadowSoftness * scale});
  const float depthScale = lightViewProjection.MultiplyVector(lighting.towardLight.Normalized()).Magnitude();
  // A bias of 0.01 world units, converted to depth. In a box 60 units deep one unit is 2/60 of
  // clip space, so the bias is 0.01 * 2/60 * 0.5, about 0.00017; it keeps its world size when the
  // box changes.
  program.Set("uShadowBias", 0.01f * depthScale * 0.5f);
}

void SceneRenderer::DrawBoard(const Camera& camera, const Matrix4x4& viewProjection,
                              const Matrix4x4& lightViewProjection) {
  if (!board.visible || board.size.x <= 0.0f || board.size.y <= 0.0f) return;
  SetLighting(*_board, camera, lightViewProjection);
  // A little larger than the board so the rounded, smoothed edge has room.
  const Matrix4x4 model =
      Matrix4x4::TRS(board.centre, Quaternion::identity, {board.size.x + 0.5f, 1.0f, board.size.y + 0.5f});
  _board->Set("uModel", model);
  _board->SetNormalMatrix("uNormalMatrix", Matrix4x4::identity);
  _board->Set("uViewProjection", viewProjection);
  _board->Set("uColor", board.color);
  _board->Set("uBoardCentre", SurfaceXZ(board.centre));
  _board->Set("uBoardHalf", Vector2{board.size.x * 0.5f, board.size.y * 0.5f});
  // A radius above half the shorter side would break the rounded rectangle, so 7.6 by 12 allows at
  // most 3.8.
  _board->Set("uCorner", std::clamp(board.cornerRadius, 0.0f, std::min(board.size.x, board.size.y) * 0.5f));
  // Must follow SetLighting, which sets the full value. Uniforms belong to one program, so the
  // objects keep their stronger highlight.
  _board->Set("uSpecular", lighting.specular * 0.25f);
  glEnable(GL_BLEND);
  // Alpha is blended with factor ONE to keep the target opaque: an edge pixel of alpha 0.4 over 1
  // gives 0.4 + 0.6 = 1, where GL_SRC_ALPHA would leave 0.76.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  _boardMesh->Draw();
  glDisable(GL_BLEND);
}

// Expects SetLighting to have bound _lit. Render calls it twice, and the alpha test puts each item
// in exactly one of the two calls.
void SceneRenderer::DrawItems(const Matrix4x4& viewProjection, bool blended) {
  _lit->Set("uViewProjection", viewProjection);
  for (const Item& item : _items) {
    if ((item.color.a < 0.999f) != blended) continue;
    _lit->Set("uModel", item.model);
    _lit->SetNormalMatrix("uNormalMatrix", item.model);
    _lit->Set("uColor", item.color);
    _lit->Set("uBrightness", item.brightness);
    _meshes[static_cast<std::size_t>(item.mesh)]->Draw();
  }
}

// Builds every visible particle as two triangles in world space on the CPU, so one draw call
// covers all systems. Particles are not sorted; Render calls this with depth writes off, so they
// do not cut holes in one another.
void SceneRenderer::DrawParticles(const Camera& camera, const Matrix4x4& viewProjection) {
  _particleCorners.clear();
  const Vector3 right = camera.GetTransform().Right();
  const Vector3 up = camera.GetTransform().Up();
  ParticleSystem::ForEachVisible([&](const ParticleSystem& system) {
    const Matrix4x4 toWorld = system.SimulationToWorld();
    for (const Particle& particle : system.Particles()) {
      if (!(particle.size > 0.0f) || particle.color.a <= 0.0f) continue;
      const float angle = particle.rotation * Mathf::Deg2Rad;
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      const float half = particle.size * 0.5f;
      // Half edges of the square in the camera's plane. At rotation 0, a points right and b up; at
      // 90 degrees, a points up and b left. Only the centre goes through the system's matrix, so
      // its scale does not change the size.
      const Vector3 a = (right * c + up * s) * half;
      const Vector3 b = (up * c - right * s) * half;
      const Vector3 centre = toWorld.MultiplyPoint3x4(particle.position);
      // Full colour at 0 degrees, 0.78 of it at 45 and full again at 90. Alpha is left alone.
      const float flicker = 0.78f + 0.22f * std::abs(std::cos(angle * 2.0f));
      const Vector4 color{particle.color.r * flicker, particle.color.g * flicker, particle.color.b * flicker,
                          particle.color.a};
      const Vector3 p0 = centre - a - b, p1 = centre + a - b, p2 = centre + a + b, p3 = centre - a + b;
      for (const Vector3& corner : {p0, p1, p2, p0, p2, p3}) _particleCorners.push_back({corner, color});
    }
  });
  if (_particleCorners.empty()) return;

  const std::size_t bytes = _particleCorners.size() * sizeof(ParticleCorner);
  glBindVertexArray(_particleArray);
  glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
  if (bytes > _particleCapacity) {
    // Grows with half as much again to spare: a need of 1000 bytes allocates 1500, so a slowly
    // rising count does not reallocate each frame. It never shrinks.
    _particleCapacity = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_particleCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _particleCorners.data());
  _particle->Use();
  _particle->Set("uViewProjection", viewProjection);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_particleCorners.size()));
  glBindVertexArray(0);
}

void SceneRenderer::Render(const Camera* camera, int width, int height) {
  GLint target = 0;
  // ShadowPass binds another framebuffer, so the caller's must be remembered before it runs.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  if (camera == nullptr || width < 1 || height < 1) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Queued ropes are dropped even when nothing is drawn; otherwise they would pile up and all
    // appear in the next frame with a camera.
    _tubes.clear();
    _tubePoints.clear();
    return;
  }
  // The order matters: BuildTubes needs the ropes found by Collect, and the shadow map must be
  // finished before anything samples it.
  Collect(*camera);
  BuildTubes();
  const Matrix4x4 lightViewProjection = FitShadow(*camera, width, height);
  ShadowPass(lightViewProjection);

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glViewport(0, 0, width, height);
  const Color background = camera->backgroundColor;
  glClearColor(background.r, background.g, background.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadowTexture);
  glActiveTexture(GL_TEXTURE0);

  const Matrix4x4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
  // The board comes first, so its smoothed edge blends with the background and not with objects
  // drawn earlier.
  DrawBoard(*camera, viewProjection, lightViewProjection);

  SetLighting(*_lit, *camera, lightViewProjection);
  DrawItems(viewProjection, false);
  _lit->Set("uModel", Matrix4x4::identity);
  _lit->SetNormalMatrix("uNormalMatrix", Matrix4x4::identity);
  for (const Tube& tube : _tubes) {
    _lit->Set("uColor", tube.color);
    _lit->Set("uBrightness", tube.brightness);
    _tubeMesh->Draw(tube.firstIndex, tube.indexCount);
  }

  // See-through materials last, far to near, over everything solid.
  std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // See-through surfaces are still hidden by solid ones but do not write depth, so they cannot
  // hide what is drawn after them.
  glDepthMask(GL_FALSE);
  DrawItems(viewProjection, true);
  DrawParticles(*camera, viewProjection);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  glActiveTexture(GL_TEXTURE1);
  // Unbound so that the next shadow pass does not render into a texture still bound for sampling.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  _tubes.clear();
  _tubePoints.clear();
}

}  // namespace engine
