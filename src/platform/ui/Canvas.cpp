/*
 * Lays out a canvas and walks its elements to list what to draw or to find what a press hits.
 * Refresh fits a screen-space root canvas to the screen and moves its children along with the new
 * size. Walk then goes down the tree, handing each element's matrix, rect and group state to its
 * children; CollectDrawItems and Raycast differ only in what they do at each visit. Canvases join
 * a shared registry in Awake and leave it in OnDestroy, and the static functions work from that
 * list.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

// Canvases that have woken, in the order they did.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// Raised before use, so the first canvas to wake gets 1 and 0 stays with those that have not.
std::uint64_t g_nextSerial = 0;

// What the walk hands down from an element to its children.
struct Node {
  Matrix4x4 toCanvas;  // element space to canvas space (pixels, or the world)
  Rect rect;
  CanvasGroup::State group;
};

Matrix4x4 LocalMatrix(const Transform& t) {
  // Most elements are not rotated.
  const Quaternion& q = t.LocalRotation();
  Matrix4x4 m = Quaternion::ExactlyEqual(q, Quaternion::identity) ? Matrix4x4::identity : Matrix4x4::Rotate(q);
  const Vector3& s = t.LocalScale();
  // Scaling the columns gives rotation times scale without a second matrix product; with no
  // rotation and a scale of (2, 1, 1), only column 0 doubles.
  for (int row = 0; row < 3; ++row) {
    m(row, 0) *= s.x;
    m(row, 1) *= s.y;
    m(row, 2) *= s.z;
  }
  const Vector3& p = t.LocalPosition();
  m(0, 3) = p.x;
  m(1, 3) = p.y;
  m(2, 3) = p.z;
  return m;
}

std::array<Vector3, 4> Corners(const Node& n) {
  const Rect& r = n.rect;
  return {n.toCanvas.MultiplyPoint3x4({r.x, r.y, 0.0f}), n.toCanvas.MultiplyPoint3x4({r.x, r.y + r.height, 0.0f}),
          n.toCanvas.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0.0f}),
          n.toCanvas.MultiplyPoint3x4({r.x + r.width, r.y, 0.0f})};
}

// Depth first in sibling order; visit(object, node, graphic) returns whether to go below the
// object. graphic is the object's enabled Graphic, or nullptr.
template <class Visit>
void WalkChildren(const Transform& t, ChildParts& children, const Node& parent, Visit& visit) {
  for (int i = 0; i < t.ChildCount(); ++i) {
    const ElementParts::Found& parts = *children.At(t, i);
    RectTransform* rect = parts.rect;
    // Skipping here also leaves out everything below the child, since the walk goes deeper only
    // from a visited element.
    if (rect == nullptr) continue;
    GameObject& object = rect->GetGameObject();
    // The object's own switch is enough: an inactive ancestor inside the canvas would have ended
    // the walk above it.
    if (!object.ActiveSelf()) continue;
    const Transform& child = rect->GetTransform();
    Node node;
    // Each child starts from a copy of the parent's state, so one sibling's group does not affect
    // the next.
    node.group = parent.group;
    if (parts.group != nullptr) parts.group->Combine(node.group);
    node.toCanvas = parent.toCanvas * LocalMatrix(child);
    node.rect = rect->RectIn(parent.rect);
    // An element whose graphic is disabled is still visited, with nullptr, so its children are not
    // lost.
    const Graphic* graphic = parts.graphic != nullptr && parts.graphic->IsEnabled() ? parts.graphic : nullptr;
    if (visit(object, node, graphic)) WalkChildren(child, rect->Children(), node, visit);
  }
}

}  // namespace

Canvas::Canvas(CanvasRenderMode mode)
    : _mode(mode), _size{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())} {}

Canvas::~Canvas() {
  // Covers a canvas destroyed without OnDestroy having run, which would leave a dangling pointer
  // in the registry.
  if (_registered) std::erase(Registry(), this);
}

void Canvas::Awake() {
  // Elements keep the parts found on them between walks, so they must be told when a canvas comes
  // or goes.
  ElementParts::InterfaceChanged();
  _serial = ++g_nextSerial;
  Registry().push_back(this);
  _registered = true;
}

void Canvas::OnDestroy() {
  ElementParts::InterfaceChanged();
  std::erase(Registry(), this);
  _registered = false;
}

void Canvas::Update() { Refresh(); }

void Canvas::SetRenderMode(CanvasRenderMode mode) {
  _mode = mode;
  Refresh();
}

Rect Canvas::LocalRect() const {
  if (_mode == CanvasRenderMode::ScreenSpace) return {0.0f, 0.0f, _size.x, _size.y};
  const auto* rect = GetGameObject().GetComponent<RectTransform>();
  return rect != nullptr ? rect->LocalRect() : Rect{};
}

// The search starts at the parent, so the canvas does not find itself; an outer canvas counts even
// if it is disabled.
bool Canvas::IsRoot() const {
  for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
    if (t->GetGameObject().GetComponent<Canvas>() != nullptr) return false;
  }
  return true;
}

void Canvas::SetReferenceResolution(Vector2 size) {
  _reference = size;
  Refresh();
}

void Canvas::Refresh() {
  if (_mode != CanvasRenderMode::ScreenSpace || !IsRoot()) return;
  Transform& t = GetTransform();
  const Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  _scale = 1.0f;
  // A zero reference or screen size leaves the scale at 1, which also keeps the divisions by
  // _scale below valid.
  if (_reference.x > 0.0f && _reference.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f) {
    // The smaller ratio makes the whole reference area fit. A 1000 x 500 reference on a 2000 x 800
    // screen has ratios 2 and 1.6, so the scale is 1.6 and the canvas measures 1250 x 500 units.
    _scale = std::min(screen.x / _reference.x, screen.y / _reference.y);
  }
  const Vector3 scale{_scale, _scale, _scale};
  // Compared before writing, so a frame in which nothing moved leaves the Transform untouched.
  if (!(t.Position() == Vector3::zero)) t.SetPosition(Vector3::zero);
  if (!Quaternion::ExactlyEqual(t.Rotation(), Quaternion::identity)) t.SetRotation(Quaternion::identity);
  if (!(t.LocalScale() == scale)) t.SetLocalScale(scale);

  const Vector2 now{screen.x / _scale, screen.y / _scale};
  if (now == _size) return;
  // Must be read before _size changes: the children are moved from the old rect to the new one,
  // and LocalRect() is computed from _size.
  const Rect before = LocalRect();
  _size = now;
  RectTransform::ChildrenFollow(t, before, LocalRect());
}

template <class Visit>
void Canvas::Walk(Visit&& visit) {
  Node root;
  root.toCanvas = _mode == CanvasRenderMode::ScreenSpace ? Matrix4x4::TRS(Vector3::zero, Quaternion::identity,
                                                                          Vector3{_scale, _scale, _scale})
                                                       : GetTransform().LocalToWorldMatrix();
  root.rect = LocalRect();
  // At() takes in the groups on the canvas object and all its ancestors, so further down each
  // element adds only its own.
  root.group = CanvasGroup::At(GetGameObject());
  const auto* graphic = GetGameObject().GetComponent<Graphic>();
  if (visit(GetGameObject(), root, graphic != nullptr && graphic->IsEnabled() ? graphic : nullptr)) {
    WalkChildren(GetTransform(), _children, root, visit);
  }
}

void Canvas::CollectDrawItems(std::vector<CanvasDrawItem>& out) {
  out.clear();
  if (!IsActiveAndEnabled()) return;
  // Brings the scale and size up to date first, so the corners match the current screen.
  Refresh();
  Walk([&](const GameObject&, const Node& node, const Graphic* graphic) {
    if (graphic == nullptr) return true;
    CanvasDrawItem item;
    item.graphic = graphic;
    item.image = dynamic_cast<const Image*>(graphic);
    item.text = dynamic_cast<const Text*>(graphic);
    item.corners = Corners(node);
    item.localToCanvas = node.toCanvas;
    item.rect = node.rect;
    item.color = graphic->color;
    // Group alpha fades the item only; the graphic's own colour is not changed. A graphic alpha of
    // 0.5 under a group at 0.5 draws at 0.25.
    item.color.a *= node.group.alpha;
    item.fillAmount = item.image != nullptr ? item.image->EffectiveFillAmount() : 1.0f;
    out.push_back(item);
    return true;
  });
}

// Tests against the layout of the last Refresh, as it does not refresh by itself. The corners are
// in pixels, the same space as the point.
GameObject* Canvas::Raycast(Vector2 screenPoint) {
  if (_mode != CanvasRenderMode::ScreenSpace || !IsActiveAndEnabled()) return nullptr;
  GameObject* top = nullptr;
  Walk([&](GameObject& object, const Node& node, const Graphic* graphic) {
    if (!node.group.blocksRaycasts) return false;  // nothing below can catch it either
    if (graphic != nullptr && graphic->raycastTarget && RectTransform::QuadContains(Corners(node), screenPoint)) {
      top = &object;  // drawn later, so above what was found before
    }
    return true;
  });
  return top;
}

void Canvas::CanvasesInDrawOrder(std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* canvas : Registry()) {
    // A nested canvas is skipped because the outer one's walk already covers its elements.
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRoot()) continue;
    // Insertion keeps equal orders in creation order and needs no scratch memory.
    auto at = out.end();
    while (at != out.begin()) {
      const Canvas* before = *(at - 1);
      // Steps back past canvases that must draw later: orders 0, 2, 1 arrive as 0, then 0 2, then
      // 1 moves in front of 2.
      if (before->_sortingOrder < canvas->_sortingOrder ||
          (before->_sortingOrder == canvas->_sortingOrder && before->_serial < canvas->_serial)) {
        break;
      }
      --at;
    }
    out.insert(at, canvas);
  }
}

void Canvas::RefreshAll() {
  for (Canvas* canvas : Registry()) {
    if (canvas->IsActiveAndEnabled()) canvas->Refresh();
  }
}

}  // namespace engine
