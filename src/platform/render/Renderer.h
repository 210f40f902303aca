#pragma once
// Makes its object drawn: a mesh kind, a material and a render layer. Pure data; the front end
// walks the visible renderers each frame (ForEachVisible) and draws them at their Transform.
//
// Materials, like the common engines:
//   SharedMaterial()      what is drawn (the renderer's own instance once it has one); may be null
//   SetSharedMaterial(m)  draws m and drops the renderer's instance
//   SetMaterial(m)        the same (the game's `material = m`); passing back the renderer's own
//                         instance keeps it as the instance
//   GetMaterial()         the renderer's own instance: on first use a copy of what is drawn, named
//                         "<name> (Instance)" (a white "Default-Material" copy when there is none),
//                         then the same instance until a material is set. Editing it changes this
//                         renderer only; edits of a shared material reach every renderer drawing it
//   GetColor()            colour of what is drawn (white when nothing is); does not make an instance
//   SetColor(c)           the colour of the renderer's own instance
// Render layer:
//   RenderLayer()         the layer drawn on: the object's layer, unless one was set
//   SetRenderLayer(layer or name)   draws on that layer whatever the object's layer (unknown names
//                         and layers out of 0..31 log a warning and change nothing)
//   FollowObjectLayer(), FollowsObjectLayer()   back to, and whether it is on, the object's layer
// Drawing:
//   mesh                  the shape (MeshKind.h)
//   IsVisible()           enabled, and its object active in the hierarchy
//   ForEachVisible(fn)    fn(const Renderer&) for every visible renderer of the active scene, in
//                         creation order; allocates nothing. fn may make or destroy renderers.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/render/CreationOrderList.h"
#include "platform/render/Material.h"
#include "platform/render/MeshKind.h"
#include "platform/scene/Component.h"

namespace engine {

class Renderer final : public Component {
 public:
  explicit Renderer(MeshKind meshKind = MeshKind::Box, std::shared_ptr<Material> material = nullptr);
  ~Renderer() override;

  MeshKind mesh;

  const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  void SetMaterial(std::shared_ptr<Material> material);
  const std::shared_ptr<Material>& GetMaterial();
  bool HasMaterialInstance() const { return _ownsMaterial; }

  Color GetColor() const;
  void SetColor(Color color);

  int RenderLayer() const;
  void SetRenderLayer(int layer);
  void SetRenderLayer(std::string_view layerName);
  void FollowObjectLayer() { _renderLayer.reset(); }
  bool FollowsObjectLayer() const { return !_renderLayer.has_value(); }

  bool IsVisible() const { return _inScene && IsActiveAndEnabled(); }

  template <class F>
  static void ForEachVisible(F&& fn) {
    const Scene* active = ActiveScene();
    List().ForEach([&fn, active](Renderer& renderer) {
      if (renderer.IsVisible() && renderer.InScene(active)) fn(static_cast<const Renderer&>(renderer));
    });
  }

 private:
  friend class CreationOrderList<Renderer>;

  void Awake() override;
  void OnDestroy() override;

  static CreationOrderList<Renderer>& List();
  static const Scene* ActiveScene();
  bool InScene(const Scene* scene) const;

  std::shared_ptr<Material> _material;
  std::optional<int> _renderLayer;  // none: the object's layer
  int _listSlot = -1;
  bool _ownsMaterial = false;  // _material is this renderer's instance
  bool _inScene = false;       // between Awake and OnDestroy: attached to a live object
};

}  // namespace engine
