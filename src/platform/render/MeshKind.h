#pragma once
// The shape a Renderer draws. The front end keeps one unit mesh per kind and scales it by the
// object's Transform; sizes below are at scale 1, in world units, centred on the object's origin.

#include <cstdint>

namespace engine {

enum class MeshKind : std::uint8_t {
  Box,       // 1 x 1 x 1 cube
  Cylinder,  // diameter 1, height 2, along local Y
  Sphere,    // diameter 1
  Torus,     // ring of radius 0.5 round local Y, tube radius 0.1
  Capsule,   // diameter 1, height 2 end to end, along local Y
  Disc,      // diameter 1 in the local XZ plane, facing +Y
  RopeTube,  // a tube through the particles of the rope actor on the same object, its thickness
};

}  // namespace engine
