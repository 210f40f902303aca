/*
 * Draws the 3D scene in one pass per frame: pieces, ropes, board, holes and particles, lit by a
 * single shadow-casting light. Render gathers the visible renderers and rope points into lists,
 * builds one tube mesh, fits a depth map to the board, then shades solid things, the board, the
 * holes and finally what is see-through. Tubes queued through DrawRopeTube last until the end of
 * the next Render, so they are submitted again each frame. The hole list and the view-projection
 * outlive Render, because DrawHoleShadows is a separate later step that works from them.
 */
#include "app/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/GlFunctions.h"
#include "app/ShaderProgram.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/rope/RopeActor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace engine {
namespace {

// Shared by the object, board and hole programs, which differ in their fragment code. The normal
// leaves here without being normalized; ObjectFragment does that per pixel, while the board and
// hole shaders work from vWorld.xz and take the face as flat.
constexpr std::string_view SurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vShadow;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  // The light's projection is orthographic: its map coordinates interpolate as they are.
  vShadow = (uLightViewProjection * world).xyz * 0.5 + 0.5;
  gl_Position = uViewProjection * world;
}
)";

// What every surface program is handed, before its own code.
constexpr std::string_view SurfaceInputs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vShadow;
uniform vec2 uLightAcross;  // the light's direction along the board, unit
out vec4 fragColor;
)";

// A hole's quad: where a point lies on the disc, in radii from its centre (r), and one pixel
// there in the same units.
constexpr std::string_view HoleCode = R"(
uniform vec2 uHoleCentre;
uniform float uHoleRadius;
uniform float uFloor;  // the floor's edge, in radii
vec2 HoleAt(out float r, out float pixel) {
  vec2 v = (vWorld.xz - uHoleCentre) / uHoleRadius;
  r = length(v);
  pixel = max(fwidth(r), 1e-4);
  return v;
}
)";

// Shared by the programs that are lit. Colours are lit in linear light (squared, the inverse of
// the square root they are shown with), so a face turned fully to the light shows its material
// colour; material colours arrive linear already.
constexpr std::string_view LightingCode = R"(
uniform vec3 uTowardLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uTowardFill;
uniform vec3 uFillColor;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // one texel of the map, in its coordinates
uniform float uShadowBias;
uniform float uShadowStrength;

vec3 ToDisplay(vec3 c) { return sqrt(max(c, vec3(0.0))); }

// Half a step of 8-bit colour of noise, so smooth gradients do not show bands.
vec3 Dither() {
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  return vec3((n - 0.5) / 255.0);
}

// Share of the direct light reaching a point (its shadow map coordinates). The map's texels are
// about half the penumbra wide and every tap is a filtered compare of four of them; SHADOW_TAPS 4
// takes four such taps on a square turned off the map's axes, so sixteen texels in all blend into
// a smooth penumbra with no edge along the texel grid and no turn computed per pixel.
float DirectLight(vec3 p) {
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  p.z -= uShadowBias;
#if SHADOW_TAPS == 4
  vec2 a = vec2(0.25, 0.75) * uShadowTexel;
  vec2 b = vec2(0.75, -0.25) * uShadowTexel;
  float lit = texture(uShadowMap, vec3(p.xy + a, p.z)) + texture(uShadowMap, vec3(p.xy - a, p.z)) +
              texture(uShadowMap, vec3(p.xy + b, p.z)) + texture(uShadowMap, vec3(p.xy - b, p.z));
  lit *= 0.25;
#else
  float lit = texture(uShadowMap, p);
#endif
  return mix(1.0, lit, uShadowStrength);
}
)";

// Pieces and ropes. The highlight is Blinn's, with (1 - (1 - h) s)^2 in place of h^(2 s): the same
// soft spot near its peak, with no power computed per pixel; it keeps to the flank turned toward
// the light, so a rope's or a pin's top still shows its own colour.
constexpr std::string_view ObjectFragment = R"(
uniform vec3 uAlbedo;
uniform float uAlpha;
uniform float uBrightness;
uniform float uSpecular;
uniform float uSharpness;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uTowardLight), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uFillColor * max(dot(n, uTowardFill), 0.0);
  vec3 halfway = normalize(uTowardLight + normalize(uCameraPosition - vWorld));
  float spot = max(1.0 - (1.0 - max(dot(n, halfway), 0.0)) * uSharpness, 0.0);
  float highlight = spot * spot * uSpecular * smoothstep(0.86, 0.97, diffuse);
  float direct = DirectLight(vShadow);
  vec3 c = uAlbedo * (ambient + uLightColor * diffuse * direct) + uLightColor * highlight * direct;
  fragColor = vec4(ToDisplay(c) * uBrightness + Dither(), uAlpha);
}
)";

// The board: a flat face, so its light is the same everywhere but for the shadows (uLit and
// uShaded, linear). Gently shaded: a little brighter toward the light and the middle, a bevel
// round its rim that catches the light on the side facing it, and beyond the edge a soft shadow
// on the backdrop, falling away from the light. Its quad is larger than the board by that shadow.
constexpr std::string_view BoardFragment = R"(
uniform vec3 uLit;
uniform vec3 uShaded;
uniform vec2 uBoardCentre;
uniform vec2 uBoardHalf;
uniform float uCorner;
uniform float uBevel;
float Edge(vec2 p) {
  vec2 q = abs(p) - uBoardHalf + uCorner;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uCorner;  // world units, < 0 inside
}
void main() {
  vec2 p = vWorld.xz - uBoardCentre;
  float d = Edge(p);
  float pixel = max(fwidth(d), 1e-4);
  float inside = 1.0 - smoothstep(-pixel, pixel, d);
  // Outward across the rim: the rounded corner's radius, or the nearer side's axis.
  vec2 q = abs(p) - uBoardHalf + uCorner;
  vec2 outward = q.x > 0.0 && q.y > 0.0 ? normalize(q) : (q.x > q.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0));
  outward *= sign(p + 1e-6);
  float bevel = smoothstep(-uBevel, 0.0, d);
  float facing = dot(outward, uLightAcross);
  vec2 r = p / uBoardHalf;
  float shade = (1.03 + 0.035 * dot(r, uLightAcross) - 0.045 * dot(r, r)) * (1.0 + bevel * (0.22 * facing - 0.10));
  vec3 c = mix(uShaded, uLit, DirectLight(vShadow)) * shade;
  float drop = 0.24 * (1.0 - smoothstep(0.0, 0.42, Edge(p + uLightAcross * 0.14)));
  float a = inside + (1.0 - inside) * drop;
  fragColor = vec4(ToDisplay(c) * (inside / max(a, 1e-4)) + Dither(), a);
}
)";

// A hole sunk into the board, on a disc's quad (uHoleRadius world units round uHoleCentre): the
// rim falls from the board's surface into the floor, its inner wall lit where it faces the light
// and dark where it turns away, a thin lip where the board bends over, and the deeper floor.
constexpr std::string_view HoleFragment = R"(
uniform vec3 uColor;  // linear
uniform float uBrightness;
void main() {
  float r, pixel;
  vec2 v = HoleAt(r, pixel);
  float cover = 1.0 - smoothstep(1.0 - pixel, 1.0 + pixel, r);
  float facing = dot(-v / max(r, 1e-4), uLightAcross);  // the inner wall's outward normal is -v
  float wall = smoothstep(uFloor - pixel, uFloor + pixel, r);
  float lip = smoothstep(1.0 - 4.0 * pixel, 1.0 - pixel, r);
  float lit = max(facing, 0.0);
  vec3 rim = uColor * (0.6 + 0.6 * lit) + vec3(0.030, 0.029, 0.027) * lit * lit;
  vec3 c = mix(uColor * 0.45, rim, wall) + vec3(0.05) * lip * lit;
  c *= mix(0.55, 1.0, DirectLight(vShadow));
  fragColor = vec4(ToDisplay(c) * uBrightness + Dither(), cover);
}
)";

// The rim's shadow inside a hole, over what lies on its floor: darkest under the rim on the
// light's side, with a little shade all round the floor's edge.
constexpr std::string_view HoleShadowFragment = R"(
void main() {
  float r, pixel;
  vec2 v = HoleAt(r, pixel);
  float onFloor = 1.0 - smoothstep(uFloor - pixel, uFloor + pixel, r);
  float under = smoothstep(uFloor - 0.2, uFloor + 0.02, length(v + uLightAcross * 0.16));
  float edge = smoothstep(uFloor * 0.6, uFloor, r);
  fragColor = vec4(0.0, 0.0, 0.0, onFloor * min(0.42 * under + 0.2 * edge, 0.6));
}
)";

// The shadow pass needs positions alone, yet it reads the same meshes as the lit pass, so
// aPosition stays at location 0.
constexpr std::string_view DepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Empty because the shadow framebuffer has no colour attachment: depth is written by the fixed
// pipeline.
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

// The flicker is already in the vertex colour, worked out per particle in DrawParticles. The
// colour goes out as it came, without the squaring and square root the lit surfaces go through.
constexpr std::string_view ParticleFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// FitShadow stretches the light's box up to this height over the board. A caster reaching outside
// the box can be cut from the map and lose its shadow.
constexpr float CasterHeight = 4.0f;   // casters up to this far above the board are covered
constexpr float ShadowMargin = 0.6f;   // round the board: pieces at its edge still shade onto it
// How far from the board's centre the light's eye is placed. The projection is orthographic, so
// this does not change the size of a shadow; it has to leave the whole fitted box in front of the
// near plane.
constexpr float LightDistance = 50.0f;
// A softness of 0.2 gives texels of 0.11 world units.
constexpr float TexelPerSoftness = 0.55f;  // a shadow map texel, in penumbra radii
// Lower bound for each side of the map, for small boards or very soft shadows.
constexpr int MinShadowMapSize = 64;
// BoardFragment's drop shadow fades out 0.42 from the edge and is shifted by 0.14, so it reaches
// at most 0.56 outward. Enlarging either number there means enlarging this one, or the quad's
// border cuts the shadow off.
constexpr float BoardMargin = 0.6f;    // the board's quad beyond its edge, for its drop shadow
constexpr float HoleQuad = 1.12f;      // a hole's quad over its disc, room for the smoothed edge
constexpr float HoleShadowLift = 0.004f;  // over the canvases lying 0.007 above the hole's disc

// Colours are lit in a light that is their square (shown again by the square root).
Vector3 Linear(Color c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }

// The board lies in the x-z plane, so z becomes the second component, matching the vWorld.xz the
// shaders compare it with.
Vector2 SurfaceXZ(Vector3 v) { return {v.x, v.z}; }

// The light's direction along the board, unit; straight down gives a light from the far edge.
Vector2 LightAcross(const Lighting& lighting) {
  // Dropping y leaves the horizontal part of the light. Its length does not matter, as it is
  // normalized below.
  const Vector2 across{lighting.towardLight.x, lighting.towardLight.z};
  // An overhead light (0, 1, 0) has no horizontal part to normalize, so (0, 1) stands in and the
  // bevels and hole rims keep a lit and a dark side.
  return across.Magnitude() > 1e-4f ? across.Normalized() : Vector2{0.0f, 1.0f};
}

// Picks the gloss settings over the plain ones in DrawItem. Rope tubes do not pass through here;
// Render gives them the gloss settings directly.
bool Glossy(MeshKind mesh) { return mesh == MeshKind::Capsule || mesh == MeshKind::Sphere; }

}  // namespace

// Returns null with `error` filled in by the step that failed; the partly built renderer is
// destroyed on the way out.
std::unique_ptr<SceneRenderer> SceneRenderer::Create(bool gles, std::string& error) {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
  if (!renderer->Init(gles, error)) return nullptr;
  return renderer;
}

// Builds what stays the same from frame to frame: programs, fixed meshes, the particle buffer and
// a first shadow map. Needs a current GL context.
bool SceneRenderer::Init(bool gles, std::string& error) {
  const std::string inputs(SurfaceInputs);
  // The define has to come before LightingCode, whose #if reads it. The inputs come first of all,
  // since the later pieces use vWorld, vShadow and uLightAcross.
  const std::string oneTap = inputs + "#define SHADOW_TAPS 1\n" + std::string(LightingCode);
  // Four taps go to the board, the large flat face where a shadow's edge shows most; pieces and
  // holes make do with one filtered tap.
  const std::string fourTaps = inputs + "#define SHADOW_TAPS 4\n" + std::string(LightingCode);
  const std::string hole(HoleCode);
  // Each build runs only if the one before succeeded, so `error` keeps the first failure and
  // checking the last program at the end covers the whole chain.
  _lit = ShaderProgram::Build("object", SurfaceVertex, oneTap + std::string(ObjectFragment), gles, error);
  if (_lit) _board = ShaderProgram::Build("board", SurfaceVertex, fourTaps + std::string(BoardFragment), gles, error);
  if (_board) _hole = ShaderProgram::Build("hole", SurfaceVertex, oneTap + hole + std::string(HoleFragment), gles, error);
  if (_hole) {
    // Built without LightingCode: this shader darkens by position alone and never samples the
    // shadow map.
    _holeShadow =
        ShaderProgram::Build("hole shadow", SurfaceVertex, inputs + hole + std::string(HoleShadowFragment), gles, error);
  }
  if (_holeShadow) _depth = ShaderProgram::Build("shadow", DepthVertex, DepthFragment, gles, error);
  if (_depth) _particle = ShaderProgram::Build("particle", ParticleVertex, ParticleFragment, gles, error);
  if (!_particle) return false;

  glGenVertexArrays(1, &_particleArray);
  glGenBuffers(1, &_particleBuffer);
  glBindVertexArray(_particleArray);
  // glVertexAttribPointer records the buffer bound at the time of the call, so the buffer must be
  // bound first. DrawParticles later resizes that same buffer object, which leaves this layout
  // valid.
  glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
  // Locations 0 and 1 are the ones ParticleVertex declares.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleCorner),
                        reinterpret_cast<const void*>(offsetof(ParticleCorner, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleCorner),
                        reinterpret_cast<const void*>(offsetof(ParticleCorner, color)));
  glBindVertexArray(0);
  // Room for 512 particles at six corners each; more simply makes the vector grow.
  _particleCorners.reserve(6 * 512);

  MeshData data;
  for (std::size_t kind = 0; kind < _meshes.size(); ++kind) {
    // Ropes have no fixed shape, so this slot stays without a mesh. Collect turns rope renderers
    // into tubes, which keeps them out of the item list that indexes _meshes.
    if (static_cast<MeshKind>(kind) == MeshKind::RopeTube) continue;
    data.Clear();
    MeshBuilder::ForKind(static_cast<MeshKind>(kind), data);
    _meshes[kind] = std::make_unique<GpuMesh>();
    _meshes[kind]->Upload(data);
  }
  data.Clear();
  // A unit square in the x-z plane, centred on the origin. DrawBoard scales it to the board's size
  // plus the shadow margin, and the rounded outline is cut in the shader.
  data.vertices = {{{-0.5f, 0.0f, -0.5f}, Vector3::up},
                   {{-0.5f, 0.0f, 0.5f}, Vector3::up},
                   {{0.5f, 0.0f, 0.5f}, Vector3::up},
                   {{0.5f, 0.0f, -0.5f}, Vector3::up}};
  data.indices = {0, 1, 2, 0, 2, 3};
  _boardMesh = std::make_unique<GpuMesh>();
  _boardMesh->Upload(data);
  // Left empty here; BuildTubes fills it in each frame that has ropes.
  _tubeMesh = std::make_unique<GpuMesh>();

  glGenTextures(1, &_shadowTexture);
  glGenFramebuffers(1, &_shadowFramebuffer);
  // A starting size that proves the framebuffer works. Render resizes the map to the board and the
  // light before drawing into it.
  if (!MakeShadowMap(512, 512, error)) return false;

  _layerBrightness.fill(1.0f);
  const int specialUi = Layers::NameToLayer("SpecialUI");
  // Items on this layer are shown at 55% brightness unless SetLayerBrightness changes it. A
  // negative index means the layer does not exist, and nothing is dimmed.
  if (specialUi >= 0) _layerBrightness[static_cast<std::size_t>(specialUi)] = 0.55f;
  _items.reserve(256);
  _holes.reserve(32);
  _tubes.reserve(32);
  _tubePoints.reserve(4096);
  return true;
}

// Gives the existing texture new storage and attaches it again, so it serves both the first
// creation and later resizes. It leaves framebuffer 0 and no texture bound; callers must bind
// their own target afterwards.
bool SceneRenderer::MakeShadowMap(int width, int height, std::string& error) {
  glBindTexture(GL_TEXTURE_2D, _shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering together with the compare mode below makes one lookup blend four depth
  // comparisons, which the penumbra in DirectLight relies on.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Required for a sampler2DShadow: a lookup returns how much of the point passes the depth test,
  // not the stored depth. With GL_LEQUAL, a point no farther than the nearest caster counts as
  // lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so drawing and reading colour are switched off; otherwise
  // desktop GL may report the framebuffer incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map framebuffer is incomplete";
    return false;
  }
  // Recorded only on success. After a failure the old size stays, so SizeShadowMap sees a
  // difference and tries again on the next frame.
  _shadowWidth = width;
  _shadowHeight = height;
  return true;
}

SceneRenderer::~SceneRenderer() {
  // Without loaded GL functions there is nothing to call, so the names are left alone.
  if (!GlFunctions::Loaded()) return;
  glDeleteBuffers(1, &_particleBuffer);
  glDeleteVertexArrays(1, &_particleArray);
  glDeleteFramebuffers(1, &_shadowFramebuffer);
  glDeleteTextures(1, &_shadowTexture);
}

// Layers out of range are ignored and negative brightness becomes 0. Values above 1 are kept and
// brighten the layer.
void SceneRenderer::SetLayerBrightness(int layer, float brightness) {
  if (layer < 0 || layer >= static_cast<int>(_layerBrightness.size())) return;
  _layerBrightness[static_cast<std::size_t>(layer)] = std::max(0.0f, brightness);
}

float SceneRenderer::LayerBrightness(int layer) const {
  // An unknown layer draws at full brightness instead of vanishing.
  if (layer < 0 || layer >= static_cast<int>(_layerBrightness.size())) return 1.0f;
  return _layerBrightness[static_cast<std::size_t>(layer)];
}

// Queues a tube for the next Render. The points are copied, so the caller's array need not outlive
// the call, and they are used as given, without the Relax step that ropes from the scene go
// through.
void SceneRenderer::DrawRopeTube(std::span<const Vector3> points, float radius, Color color, int layer) {
  // Written as !(radius > 0) so that a NaN radius is refused along with zero and negative ones.
  if (points.empty() || !(radius > 0.0f)) return;
  // Holds an index into _tubePoints, not a pointer, because that vector may move as it grows. The
  // size before the insert is this tube's first point. Brightness is looked up now, so a later
  // SetLayerBrightness does not reach tubes already queued.
  _tubes.push_back({_tubePoints.size(), points.size(), radius, color, LayerBrightness(layer)});
  _tubePoints.insert(_tubePoints.end(), points.begin(), points.end());
}

// Sorts the visible renderers into tubes, holes and items. The tube lists are deliberately not
// cleared here: they may already hold what DrawRopeTube queued for this frame.
void SceneRenderer::Collect(const Camera& camera) {
  _items.clear();
  _holes.clear();
  const Vector3 eye = camera.GetTransform().Position();
  const Vector3 forward = camera.GetTransform().Forward();
  Renderer::ForEachVisible([&](const Renderer& renderer) {
    const float brightness = LayerBrightness(renderer.RenderLayer());
    if (renderer.mesh == MeshKind::RopeTube) {
      const RopeActor* rope = renderer.GetGameObject().GetComponent<RopeActor>();
      // A rope renderer with no actor, or whose actor has no points yet, draws nothing.
      if (rope == nullptr || rope->Positions().empty()) return;
      const std::size_t first = _tubePoints.size();
      _tubes.push_back({first, rope->Positions().size(), rope->radius, renderer.GetColor(), brightness});
      for (const Vector4& p : rope->Positions()) _tubePoints.push_back({p.x, p.y, p.z});
      // Runs after the points are appended, since appending may move the storage the span refers
      // to. It covers this rope's slice alone and works on the copy, so the simulated positions
      // stay as they were.
      _tubeBuilder.Relax(std::span<Vector3>(_tubePoints).subspan(first), rope->radius);
      return;
    }
    const Transform& transform = renderer.GetTransform();
    // Discs are holes in the board: they get their own programs and stay out of the items, so they
    // cast no shadow and are not sorted.
    std::vector<Item>& list = renderer.mesh == MeshKind::Disc ? _holes : _items;
    // Depth is measured along the view direction, not as a straight distance. With the eye at
    // height 10 looking straight down, a piece at height 2 has depth 8 and comes before one at
    // height 0 with depth 10.
    list.push_back({renderer.mesh, transform.LocalToWorldMatrix(), renderer.GetColor(), brightness,
                    Vector3::Dot(transform.Position() - eye, forward)});
  });
  // Near to far: the opaque pass goes this way, the blended one back from the end.
  std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
}

// Puts the tubes into one mesh, uploaded once, and notes each one's index range so it can be drawn
// in its own colour. If the first tube adds 600 indices, it owns 0 to 599 and the second starts at
// 600.
void SceneRenderer::BuildTubes() {
  _tubeData.Clear();
  for (Tube& tube : _tubes) {
    tube.firstIndex = static_cast<std::uint32_t>(_tubeData.indices.size());
    _tubeBuilder.Build(std::span<const Vector3>(_tubePoints).subspan(tube.firstPoint, tube.pointCount), tube.radius,
                       _tubeData);
    tube.indexCount = static_cast<std::uint32_t>(_tubeData.indices.size()) - tube.firstIndex;
  }
  // With no tubes the mesh keeps its old contents, which no draw call then refers to.
  if (!_tubes.empty()) _tubeMesh->Upload(_tubeData);
}

// Builds the light's view-projection around the board and the space above it, and returns through
// `extent` the width and height of that box in world units, which SizeShadowMap turns into texels.
Matrix4x4 SceneRenderer::FitShadow(Vector2& extent) const {
  // A zero light direction cannot give a view, so the light is then taken to stand overhead.
  const Vector3 toward =
      lighting.towardLight.Normalized() == Vector3::zero ? Vector3::up : lighting.towardLight.Normalized();
  const Vector3 centre = board.centre;
  // LookAt needs an up vector that is not parallel to the view direction, so a light lying almost
  // along z switches to the x axis.
  const Vector3 up = std::fabs(toward.z) < 0.99f ? Vector3::forward : Vector3::right;
  const Matrix4x4 view = Matrix4x4::LookAt(centre + toward * LightDistance, centre, up);
  Vector3 low{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  Vector3 high{Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  // A board of 8 by 10 gives half sizes of 4.6 and 5.6. With the light overhead the extent is then
  // 9.2 by 11.2; a slanted light sees other proportions, because the casters' height counts too.
  const float halfX = std::max(board.size.x, 0.0f) * 0.5f + ShadowMargin;
  const float halfZ = std::max(board.size.y, 0.0f) * 0.5f + ShadowMargin;
  for (float x : {-halfX, halfX}) {
    for (float z : {-halfZ, halfZ}) {
      for (float lift : {0.0f, CasterHeight}) {
        // The eight corners of the box are taken into the light's view, and their bounds become
        // the projection's sides.
        const Vector3 p = view.MultiplyPoint3x4(centre + Vector3{x, lift, z});
        low = Vector3::Min(low, p);
        high = Vector3::Max(high, p);
      }
    }
  }
  extent = {high.x - low.x, high.y - low.y};
  // One unit of slack in front and behind keeps casters and board off the clipping planes, and the
  // near plane never goes below 0.1.
  return Matrix4x4::Ortho(low.x, high.x, low.y, high.y, std::max(0.1f, low.z - 1.0f), high.z + 1.0f) * view;
}

void SceneRenderer::SizeShadowMap(Vector2 extent) {
  // Texels about half a penumbra wide: the filtered taps blur them into the soft edge, so a
  // finer map would only cost more to draw and to clear.
  const float texel = std::max(lighting.shadowSoftness * TexelPerSoftness, 0.01f);
  // With texels of 0.11, an extent of 9.2 by 11.2 becomes 84 by 102 texels. An extent of 5 would
  // give 46 and is raised to 64.
  auto texels = [texel](float units) {
    return std::clamp(static_cast<int>(std::ceil(units / texel)), MinShadowMapSize, MaxShadowMapSize);
  };
  const int mapWidth = texels(extent.x);
  const int mapHeight = texels(extent.y);
  // The map is reallocated only when its size in texels changes, so a steady board and light cost
  // nothing here.
  if (mapWidth == _shadowWidth && mapHeight == _shadowHeight) return;
  std::string error;
  if (!MakeShadowMap(mapWidth, mapHeight, error)) Log::Error("drawing shadows: " + error);
}

// Fills the depth map as seen from the light. Must follow BuildTubes and SizeShadowMap, and it
// leaves its own framebuffer and viewport set, which Render replaces. The board and the holes are
// not drawn: they receive shadows but cast none.
void SceneRenderer::ShadowPass(const Matrix4x4& lightViewProjection) {
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
  glViewport(0, 0, _shadowWidth, _shadowHeight);
  glEnable(GL_DEPTH_TEST);
  // glClear respects the depth mask, so with writing off the old depths would survive the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes casters slightly away from the light, more on steep faces, so that surfaces do not
  // shadow themselves. It works alongside uShadowBias, which shifts the point being looked up.
  glPolygonOffset(1.5f, 3.0f);
  _depth->Use();
  _depth->Set("uLightViewProjection", lightViewProjection);
  for (const Item& item : _items) {
    if (item.color.a < 0.5f) continue;  // faint glass casts nothing
    _depth->Set("uModel", item.model);
    _meshes[static_cast<std::size_t>(item.mesh)]->Draw();
  }
  // Tube points are already in world space, so no model matrix applies.
  _depth->Set("uModel", Matrix4x4::identity);
  for (const Tube& tube : _tubes) _tubeMesh->Draw(tube.firstIndex, tube.indexCount);
  // Switched off again so the offset does not shift depths in the visible passes.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Makes the program current and sets what its lit surfaces share. Callers add the view-projection
// and per-object values afterwards, and may override what is set here, as DrawBoard does with the
// shadow strength.
void SceneRenderer::SetLighting(ShaderProgram& program, const Camera& camera,
                                const Matrix4x4& lightViewProjection) const {
  program.Use();
  program.Set("uLightViewProjection", lightViewProjection);
  program.Set("uTowardLight", lighting.towardLight.Normalized());
  program.Set("uLightColor", Linear(lighting.light) * lighting.lightIntensity);
  program.Set("uSkyAmbient", Linear(lighting.skyAmbient));
  program.Set("uGroundAmbient", Linear(lighting.groundAmbient));
  program.Set("uCameraPosition", camera.GetTransform().Position());
  // The fill light shines from the camera, so faces turned toward the viewer never go fully dark.
  program.Set("uTowardFill", -camera.GetTransform().Forward());
  program.Set("uFillColor", Linear(lighting.light) * lighting.fillIntensity);
  program.Set("uShadowStrength", Mathf::Clamp01(lighting.shadowStrength));
  // Texture unit 1, where Render binds the shadow map.
  program.Set("uShadowMap", 1);
  program.Set("uLightAcross", LightAcross(lighting));
  program.Set("uShadowTexel", Vector2{1.0f / static_cast<float>(std::max(_shadowWidth, 1)),
                                      1.0f / static_cast<float>(std::max(_shadowHeight, 1))});
  // How far the projected depth moves for one world unit along the light. The fitted depth range
  // changes with the board and the light, so a bias fixed in map units would mean a different
  // distance each time.
  const float depthScale = lightViewProjection.MultiplyVector(lighting.towardLight.Normalized()).Magnitude();
  // A bias of 0.01 world units. The final half matches the shader's step from -1..1 to 0..1: over
  // a depth range of 6 units the scale is 1/3 and the bias about 0.0017, which is 0.01 / 6.
  program.Set("uShadowBias", 0.01f * depthScale * 0.5f);
}

// Expects the program to be current, with its lighting, view-projection and blend state already
// set; it fills in what differs per piece.
void SceneRenderer::DrawItem(ShaderProgram& program, const Item& item) {
  program.Set("uModel", item.model);
  program.SetNormalMatrix("uNormalMatrix", item.model);
  program.Set("uAlbedo", Linear(item.color));
  program.Set("uAlpha", item.color.a);
  program.Set("uBrightness", item.brightness);
  const bool glossy = Glossy(item.mesh);
  program.Set("uSpecular", glossy ? lighting.glossSpecular : lighting.specular);
  // The shader's (1 - (1 - h) s)^2 stands for h^(2 s), so s is half the shininess. At 40 it is 20,
  // and the highlight ends where h falls to 0.95.
  program.Set("uSharpness", (glossy ? lighting.glossShininess : lighting.shininess) * 0.5f);
  _meshes[static_cast<std::size_t>(item.mesh)]->Draw();
}

// Draws the board after the solid pieces, so pixels they cover fail the depth test and are not
// shaded. A board that is hidden or has no area is skipped.
void SceneRenderer::DrawBoard(const Camera& camera, const Matrix4x4& viewProjection,
                              const Matrix4x4& lightViewProjection) {
  if (!board.visible || board.size.x <= 0.0f || board.size.y <= 0.0f) return;
  SetLighting(*_board, camera, lightViewProjection);
  // A board of 8 by 10 becomes a quad of 9.2 by 11.2. There is no rotation, and the shader depends
  // on that: it measures the edge along the world's x and z axes.
  const Matrix4x4 model = Matrix4x4::TRS(board.centre, Quaternion::identity,
                                         {board.size.x + 2.0f * BoardMargin, 1.0f, board.size.y + 2.0f * BoardMargin});
  _board->Set("uModel", model);
  _board->SetNormalMatrix("uNormalMatrix", Matrix4x4::identity);
  _board->Set("uViewProjection", viewProjection);
  // A face looking up: the same light all over, but for the shadows.
  const Vector3 toward = lighting.towardLight.Normalized();
  const Vector3 light = Linear(lighting.light);
  // ObjectFragment's ambient worked out for a normal pointing straight up: the sky's share is then
  // whole and the ground's zero. The fill counts by how far the camera looks down.
  const Vector3 ambient = Linear(lighting.skyAmbient) +
                          light * (lighting.fillIntensity * std::max(-camera.GetTransform().Forward().y, 0.0f));
  const Vector3 albedo = Linear(board.color);
  const Vector3 direct = light * (lighting.lightIntensity * std::max(toward.y, 0.0f));
  _board->Set("uLit", Vector3::Scale(albedo, ambient + direct));
  // What remains in full shadow: a strength of 0.4 leaves 60% of the direct light on top of the
  // ambient.
  _board->Set("uShaded", Vector3::Scale(albedo, ambient + direct * (1.0f - Mathf::Clamp01(lighting.shadowStrength))));
  // Must come after SetLighting, which set the real strength; applying it in DirectLight as well
  // would weaken the shadow twice.
  _board->Set("uShadowStrength", 1.0f);  // uShaded already holds what is left in shadow
  _board->Set("uBoardCentre", SurfaceXZ(board.centre));
  _board->Set("uBoardHalf", Vector2{board.size.x * 0.5f, board.size.y * 0.5f});
  // A corner cannot be rounder than half the shorter side: 8 by 10 allows at most 4.
  _board->Set("uCorner", std::clamp(board.cornerRadius, 0.0f, std::min(board.size.x, board.size.y) * 0.5f));
  // Kept above zero because smoothstep(-uBevel, 0, d) is undefined when its two edges are equal.
  _board->Set("uBevel", std::max(board.bevel, 1e-3f));
  glEnable(GL_BLEND);
  // Alpha has its own factors, so a target cleared to alpha 1 stays at 1. With the colour factors,
  // a half-clear pixel would leave 0.5 * 0.5 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  _boardMesh->Draw();
  glDisable(GL_BLEND);
}

// Paints the holes onto the board, so it has to run after DrawBoard.
void SceneRenderer::DrawHoles(const Camera& camera, const Matrix4x4& viewProjection,
                              const Matrix4x4& lightViewProjection) {
  if (_holes.empty()) return;
  SetLighting(*_hole, camera, lightViewProjection);
  _hole->Set("uViewProjection", viewProjection);
  _hole->SetNormalMatrix("uNormalMatrix", Matrix4x4::identity);
  _hole->Set("uFloor", HoleFloor);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The quads test depth but do not write it, so they cannot hide what is drawn later close above
  // the board.
  glDepthMask(GL_FALSE);
  for (const Item& hole : _holes) {
    // Scaling on the right acts in the disc's own space, so the quad grows around the hole's
    // centre wherever it lies.
    _hole->Set("uModel", hole.model * Matrix4x4::Scale({HoleQuad, 1.0f, HoleQuad}));
    // Centre and radius come from the model without HoleQuad, so that radius 1 in the shader is
    // the hole's true edge and not the quad's.
    _hole->Set("uHoleCentre", SurfaceXZ(hole.model.MultiplyPoint3x4(Vector3::zero)));
    // The disc mesh is one unit across, so a hole scaled by 0.8 has a radius of 0.4.
    _hole->Set("uHoleRadius", 0.5f * hole.model.MultiplyVector(Vector3::right).Magnitude());
    _hole->Set("uColor", Linear(hole.color));
    _hole->Set("uBrightness", hole.brightness);
    _meshes[static_cast<std::size_t>(MeshKind::Disc)]->Draw();
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Not called by Render: it runs after it, once the contents of the holes are drawn, and uses the
// holes and view-projection that Render left behind. After a Render without a camera there are no
// holes, and it does nothing.
void SceneRenderer::DrawHoleShadows() {
  if (_holes.empty()) return;
  _holeShadow->Use();
  _holeShadow->Set("uViewProjection", _viewProjection);
  _holeShadow->SetNormalMatrix("uNormalMatrix", Matrix4x4::identity);
  _holeShadow->Set("uFloor", HoleFloor);
  _holeShadow->Set("uLightAcross", LightAcross(lighting));
  // Sets its depth and blend state itself, since other drawing may have come between Render and
  // this call.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // The lift is multiplied on the left, so it is a shift straight up in world space whatever the
  // hole's own scale. Centre and radius can still come from the unlifted model, as a vertical
  // shift changes neither.
  for (const Item& hole : _holes) {
    // Lifted over the canvases lying in the hole.
    _holeShadow->Set("uModel", Matrix4x4::Translate({0.0f, HoleShadowLift, 0.0f}) * hole.model *
                                   Matrix4x4::Scale({HoleQuad, 1.0f, HoleQuad}));
    _holeShadow->Set("uHoleCentre", SurfaceXZ(hole.model.MultiplyPoint3x4(Vector3::zero)));
    _holeShadow->Set("uHoleRadius", 0.5f * hole.model.MultiplyVector(Vector3::right).Magnitude());
    _meshes[static_cast<std::size_t>(MeshKind::Disc)]->Draw();
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Builds the particles as squares facing the camera, in world space, and draws them in one call.
// Blending on and depth writing off are the caller's job.
void SceneRenderer::DrawParticles(const Camera& camera, const Matrix4x4& viewProjection) {
  _particleCorners.clear();
  const Vector3 right = camera.GetTransform().Right();
  const Vector3 up = camera.GetTransform().Up();
  ParticleSystem::ForEachVisible([&](const ParticleSystem& system) {
    const Matrix4x4 toWorld = system.SimulationToWorld();
    for (const Particle& particle : system.Particles()) {
      // Drops particles with no size (NaN included) and those faded out, before any corners are
      // built.
      if (!(particle.size > 0.0f) || particle.color.a <= 0.0f) continue;
      const float angle = particle.rotation * Mathf::Deg2Rad;
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      const float half = particle.size * 0.5f;
      // The square's two half edges, turned in the camera's plane. At 0 degrees they are right and
      // up; at 90 degrees they are up and left.
      const Vector3 a = (right * c + up * s) * half;
      const Vector3 b = (up * c - right * s) * half;
      // Only the centre goes through the system's matrix, so a scaled system spreads its particles
      // without enlarging them.
      const Vector3 centre = toWorld.MultiplyPoint3x4(particle.position);
      // Ranges from full colour at 0 degrees down to 0.78 at 45, and repeats every 90 degrees.
      const float flicker = 0.78f + 0.22f * std::abs(std::cos(angle * 2.0f));
      const Vector4 color{particle.color.r * flicker, particle.color.g * flicker, particle.color.b * flicker,
                          particle.color.a};
      const Vector3 p0 = centre - a - b, p1 = centre + a - b, p2 = centre + a + b, p3 = centre - a + b;
      // Two triangles sharing the diagonal from p0 to p2.
      for (const Vector3& corner : {p0, p1, p2, p0, p2, p3}) _particleCorners.push_back({corner, color});
    }
  });
  if (_particleCorners.empty()) return;

  const std::size_t bytes = _particleCorners.size() * sizeof(ParticleCorner);
  glBindVertexArray(_particleArray);
  glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
  // Grows by half as much again, so a rising particle count does not reallocate every frame: 4000
  // bytes reserve 6000. The buffer never shrinks, and the draw count below keeps stale corners at
  // its end from being drawn.
  if (bytes > _particleCapacity) {
    _particleCapacity = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_particleCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _particleCorners.data());
  _particle->Use();
  _particle->Set("uViewProjection", viewProjection);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_particleCorners.size()));
  glBindVertexArray(0);
}

// Draws a whole frame into the framebuffer bound on entry. Tubes must be queued before it, and
// DrawHoleShadows comes after it.
void SceneRenderer::Render(const Camera* camera, int width, int height) {
  GLint target = 0;
  // Read before anything else, because resizing the map and the shadow pass both change the
  // binding.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  // With no camera or no area the target is cleared to black. The queues are emptied as well, so
  // tubes do not pile up and DrawHoleShadows finds no holes from an earlier frame.
  if (camera == nullptr || width < 1 || height < 1) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _tubes.clear();
    _tubePoints.clear();
    _holes.clear();
    return;
  }
  // The order matters: Collect adds the scene's ropes to the queued tubes, BuildTubes needs the
  // complete list, and the map must have its size before it is drawn into.
  Collect(*camera);
  BuildTubes();
  Vector2 extent;
  const Matrix4x4 lightViewProjection = FitShadow(extent);
  SizeShadowMap(extent);
  ShadowPass(lightViewProjection);

  // Back to the caller's target and to its size, both replaced by the shadow pass.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glViewport(0, 0, width, height);
  const Color background = camera->backgroundColor;
  glClearColor(background.r, background.g, background.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Bound only now: resizing unbinds the texture, and sampling it while it is being drawn into
  // would be undefined. Unit 0 is made active again for code that expects it.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadowTexture);
  glActiveTexture(GL_TEXTURE0);

  const Matrix4x4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
  // Kept for DrawHoleShadows, which is given no camera.
  _viewProjection = viewProjection;
  // Solid pieces near to far, then the ropes: what lies behind them is not shaded at all.
  SetLighting(*_lit, *camera, lightViewProjection);
  _lit->Set("uViewProjection", viewProjection);
  for (const Item& item : _items) {
    // The same limit of 0.999, tested the other way round in the blended loop below, so each item
    // is drawn in exactly one of the two passes.
    if (item.color.a >= 0.999f) DrawItem(*_lit, item);
  }
  // Tube vertices are in world space. These values stay on the program for the whole loop, while
  // colour and brightness change per tube.
  _lit->Set("uModel", Matrix4x4::identity);
  _lit->SetNormalMatrix("uNormalMatrix", Matrix4x4::identity);
  _lit->Set("uSpecular", lighting.glossSpecular);
  _lit->Set("uSharpness", lighting.glossShininess * 0.5f);
  for (const Tube& tube : _tubes) {
    _lit->Set("uAlbedo", Linear(tube.color));
    _lit->Set("uAlpha", tube.color.a);
    _lit->Set("uBrightness", tube.brightness);
    _tubeMesh->Draw(tube.firstIndex, tube.indexCount);
  }
  // The board under them, then the holes sunk into it.
  DrawBoard(*camera, viewProjection, lightViewProjection);
  // Relies on the board already being in the target, as the holes' smoothed edges blend into it.
  DrawHoles(*camera, viewProjection, lightViewProjection);

  // See-through materials last, far to near, over everything solid.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // See-through surfaces test depth but do not write it, so one pane does not cut out another or
  // the particles.
  glDepthMask(GL_FALSE);
  // The board and holes switched programs. Uniforms stay with their program, so the lighting and
  // view-projection set earlier still hold, and DrawItem sets the rest again.
  _lit->Use();
  // Walks the near-to-far list backwards, since blending needs the farther surface in place first.
  for (auto item = _items.rbegin(); item != _items.rend(); ++item) {
    if (item->color.a < 0.999f) DrawItem(*_lit, *item);
  }
  // Drawn after the glass and not sorted with it; solid things in front still hide particles
  // through the depth test.
  DrawParticles(*camera, viewProjection);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  glActiveTexture(GL_TEXTURE1);
  // Unbound so the next frame's shadow pass does not draw into a texture that is still bound for
  // sampling.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  // The tubes have been drawn and must be queued again for the next frame. _holes is left filled
  // for DrawHoleShadows.
  _tubes.clear();
  _tubePoints.clear();
}

}  // namespace engine
