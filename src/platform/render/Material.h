#pragma once
// What a surface looks like. Materials are shared by reference (std::shared_ptr<Material>):
// data assets such as the colour tables hold them, renderers draw them, and an edit shows on
// every renderer drawing that material. A renderer's own instance is a copy (Renderer::GetMaterial).
//
//   name, color        public data; a new material is white
//   Create(name, color)   a new shared material

#include <memory>
#include <string>
#include <utility>

#include "platform/math/Color.h"

namespace engine {

class Material {
 public:
  std::string name;
  Color color = Color::white;

  Material() = default;
  Material(std::string materialName, Color materialColor)
      : name(std::move(materialName)), color(materialColor) {}

  static std::shared_ptr<Material> Create(std::string name, Color color = Color::white) {
    return std::make_shared<Material>(std::move(name), color);
  }
};

}  // namespace engine
