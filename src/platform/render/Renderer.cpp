/*
 * Holds what is drawn for an object and decides when a material is shared and when it is private
 * to one renderer. A material stays shared until GetMaterial or SetColor is called; that call
 * replaces it with a copy and sets _ownsMaterial, and setting a different material clears the
 * flag. Layer setters validate first and leave the old choice in place on failure.
 */
#include "platform/render/Renderer.h"

#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

namespace engine {

Renderer::Renderer(MeshKind meshKind, std::shared_ptr<Material> material)
    : mesh(meshKind), _material(std::move(material)) {
  List().Add(*this);
}

Renderer::~Renderer() { List().Remove(*this); }

CreationOrderList<Renderer>& Renderer::List() {
  static CreationOrderList<Renderer> list;
  return list;
}

const Scene* Renderer::ActiveScene() { return Scene::Active(); }

// Compares addresses, so a null scene matches no renderer.
bool Renderer::InScene(const Scene* scene) const { return &GetGameObject().GetScene() == scene; }

void Renderer::Awake() { _inScene = true; }

void Renderer::OnDestroy() {
  _inScene = false;
  List().Remove(*this);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  // Clearing the flag here would make the next GetMaterial copy the instance again, leaving
  // earlier holders editing a material no longer drawn.
  if (_ownsMaterial && material == _material) return;  // handing back its own instance
  _material = std::move(material);
  _ownsMaterial = false;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }

const std::shared_ptr<Material>& Renderer::GetMaterial() {
  if (!_ownsMaterial) {
    auto instance = _material ? std::make_shared<Material>(*_material)
                              : std::make_shared<Material>("Default-Material", Color::white);
    // Another renderer's instance set here counts as shared, so its copy ends in " (Instance)
    // (Instance)".
    instance->name += " (Instance)";
    _material = std::move(instance);
    _ownsMaterial = true;
  }
  return _material;
}

Color Renderer::GetColor() const { return _material ? _material->color : Color::white; }

// The first call detaches this renderer from its shared material; later edits to that one no
// longer show here.
void Renderer::SetColor(Color color) { GetMaterial()->color = color; }

// An empty optional means follow the object, which keeps layer 0 usable as an explicit choice.
int Renderer::RenderLayer() const { return _renderLayer ? *_renderLayer : GetGameObject().Layer(); }

void Renderer::SetRenderLayer(int layer) {
  if (layer < 0 || layer >= Layers::Count) {
    Log::Warning("Render layer " + std::to_string(layer) + " is out of range 0.." +
                 std::to_string(Layers::Count - 1) + "; the render layer is unchanged.");
    return;
  }
  _renderLayer = layer;
}

void Renderer::SetRenderLayer(std::string_view layerName) {
  const int layer = Layers::NameToLayer(layerName);
  if (layer < 0) {
    Log::Warning("No layer is named \"" + std::string(layerName) + "\"; the render layer is unchanged.");
    return;
  }
  _renderLayer = layer;
}

}  // namespace engine
