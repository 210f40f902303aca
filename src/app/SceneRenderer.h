#pragma once
// Draws the 3D scene through a camera: every visible Renderer's mesh at its Transform in its
// material colour, rope tubes and the board, one directional light with hemisphere ambient, a
// soft highlight (glossier on pins, balls and ropes), and soft shadows from a shadow map fitted to
// the board. Discs lie on the board as holes sunk into it: a rim that falls into a darker floor,
// and the rim's shadow across the floor over whatever the canvases draw there.
//
//   Create(gles, error)       nullptr and the reason when a shader or the shadow map fails
//   board, lighting           how the board and the light look; change them any time
//   SetLayerBrightness(layer, b)   colours of a render layer times b (SpecialUI: 0.55, the pins
//                             buried in a hole's stack; every other layer 1)
//   DrawRopeTube(points, radius, colour, layer)   one tube in the next Render, then forgotten;
//                             renderers of kind RopeTube add theirs from their RopeActor's
//                             particles, with the short kinks ironed out (TubeBuilder::Relax)
//   Render(camera, width, height)   into the bound framebuffer, a viewport of that many pixels
//                             showing the whole game screen; without a camera only the clear
//                             colour (black). Opaque pieces go front to back, then the ropes, then
//                             the board under them (what pieces cover is never shaded); the holes;
//                             materials with alpha below 1 blended far to near; then the particles
//                             of every visible system as camera-facing squares
//   DrawHoleShadows()         after the world-space canvases of the same frame: the inner shadow
//                             of every hole Render drew, over the canvas discs lying in them
//   ShadowMapWidth/Height()   the shadow map's texels: the board and a margin, at about half the
//                             penumbra a texel (lighting.shadowSoftness)

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/GpuMesh.h"
#include "app/TubeBuilder.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
#include "platform/render/MeshKind.h"

namespace engine {

class Camera;
class ShaderProgram;

struct BoardLook {
  bool visible = true;
  Vector3 centre{0.0f, 0.0f, 0.0f};  // the board's top face lies at centre.y
  Vector2 size{7.6f, 12.0f};         // along world X and Z: the game's play area and a margin
  float cornerRadius = 0.5f;
  Color color{0.86f, 0.85f, 0.82f, 1.0f};  // warm light grey
  float bevel = 0.16f;  // the rim rounding down at the edge, world units
};

struct Lighting {
  Vector3 towardLight = Vector3{-0.35f, 1.0f, 0.45f}.Normalized();  // from the upper left of the screen
  Color light{1.0f, 0.97f, 0.92f, 1.0f};
  float lightIntensity = 0.8f;  // with sky and fill, a face turned to the light shows its own colour
  float fillIntensity = 0.2f;   // a shadowless light from behind the camera: faces toward the
                                // player never go black
  Color skyAmbient{0.42f, 0.43f, 0.46f, 1.0f};
  Color groundAmbient{0.30f, 0.29f, 0.28f, 1.0f};
  float specular = 0.07f;  // matte pieces
  float shininess = 60.0f;
  float glossSpecular = 0.25f;  // pins, balls and ropes: a soft highlight
  float glossShininess = 50.0f;
  float shadowStrength = 0.7f;   // 1: no direct light in shadow
  float shadowSoftness = 0.12f;  // penumbra radius, world units
};

class SceneRenderer {
 public:
  static std::unique_ptr<SceneRenderer> Create(bool gles, std::string& error);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  BoardLook board;
  Lighting lighting;

  void SetLayerBrightness(int layer, float brightness);
  float LayerBrightness(int layer) const;
  void DrawRopeTube(std::span<const Vector3> points, float radius, Color color, int layer = 0);
  void Render(const Camera* camera, int width, int height);
  void DrawHoleShadows();

  int ShadowMapWidth() const { return _shadowWidth; }
  int ShadowMapHeight() const { return _shadowHeight; }

  static constexpr int MaxShadowMapSize = 2048;
  static constexpr float HoleFloor = 0.815f;  // of a hole's radius: the floor inside the rim

 private:
  struct Item {
    MeshKind mesh;
    Matrix4x4 model;
    Color color;
    float brightness;
    float depth;  // along the camera's forward, for drawing order
  };
  struct Tube {
    std::size_t firstPoint;
    std::size_t pointCount;
    float radius;
    Color color;
    float brightness;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
  };

  SceneRenderer() = default;
  bool Init(bool gles, std::string& error);
  void Collect(const Camera& camera);
  void BuildTubes();
  Matrix4x4 FitShadow(Vector2& extent) const;
  void SizeShadowMap(Vector2 extent);
  bool MakeShadowMap(int width, int height, std::string& error);
  void ShadowPass(const Matrix4x4& lightViewProjection);
  void SetLighting(ShaderProgram& program, const Camera& camera, const Matrix4x4& lightViewProjection) const;
  void DrawBoard(const Camera& camera, const Matrix4x4& viewProjection, const Matrix4x4& lightViewProjection);
  void DrawItem(ShaderProgram& program, const Item& item);
  void DrawHoles(const Camera& camera, const Matrix4x4& viewProjection, const Matrix4x4& lightViewProjection);
  void DrawParticles(const Camera& camera, const Matrix4x4& viewProjection);

  struct ParticleCorner {
    Vector3 position;
    Vector4 color;
  };

  std::unique_ptr<ShaderProgram> _lit;
  std::unique_ptr<ShaderProgram> _board;
  std::unique_ptr<ShaderProgram> _hole;
  std::unique_ptr<ShaderProgram> _holeShadow;
  std::unique_ptr<ShaderProgram> _depth;
  std::unique_ptr<ShaderProgram> _particle;
  std::array<std::unique_ptr<GpuMesh>, 7> _meshes;  // by MeshKind; RopeTube's unused
  std::unique_ptr<GpuMesh> _boardMesh;
  std::unique_ptr<GpuMesh> _tubeMesh;
  unsigned _shadowTexture = 0;
  unsigned _shadowFramebuffer = 0;
  int _shadowWidth = 0;
  int _shadowHeight = 0;
  std::array<float, 32> _layerBrightness{};

  unsigned _particleArray = 0;
  unsigned _particleBuffer = 0;
  std::size_t _particleCapacity = 0;  // bytes
  std::vector<ParticleCorner> _particleCorners;  // this frame's, reused

  std::vector<Item> _items;  // this frame's, reused
  std::vector<Item> _holes;  // this frame's discs, kept for DrawHoleShadows
  Matrix4x4 _viewProjection;  // of the last Render, for DrawHoleShadows
  std::vector<Vector3> _tubePoints;
  std::vector<Tube> _tubes;
  MeshData _tubeData;
  TubeBuilder _tubeBuilder;
};

}  // namespace engine
