#pragma once
// A MeshData on the GPU: vertex array, vertex and index buffers (position at attribute 0, normal
// at 1). Made and used while a GL context is current; the owner destroys it before the context.
//
//   Upload(data)        replaces the contents; buffers grow as needed and are reused otherwise,
//                       so a mesh rebuilt every frame (the ropes) does not reallocate once warm
//   Draw()              every triangle; Draw(firstIndex, count) a range of the indices
//   IndexCount()

#include <cstdint>

#include "app/MeshBuilder.h"

namespace engine {

class GpuMesh {
 public:
  GpuMesh();
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void Upload(const MeshData& data);
  void Draw() const { Draw(0, _indexCount); }
  void Draw(std::uint32_t firstIndex, std::uint32_t count) const;
  std::uint32_t IndexCount() const { return _indexCount; }

 private:
  unsigned _vertexArray = 0;
  unsigned _vertexBuffer = 0;
  unsigned _indexBuffer = 0;
  std::size_t _vertexCapacity = 0;  // bytes
  std::size_t _indexCapacity = 0;
  std::uint32_t _indexCount = 0;
};

}  // namespace engine
