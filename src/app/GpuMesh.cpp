/*
 * Records the vertex layout once in a vertex array, then copies mesh contents into buffers that
 * grow but never shrink. Until the first Upload the index count is 0 and Draw() does nothing. Each
 * method that binds the vertex array unbinds it again, so other code cannot change it by accident.
 */
#include "app/GpuMesh.h"

#include <cstddef>

#include "app/GlFunctions.h"

namespace engine {

GpuMesh::GpuMesh() {
  glGenVertexArrays(1, &_vertexArray);
  glGenBuffers(1, &_vertexBuffer);
  glGenBuffers(1, &_indexBuffer);
  glBindVertexArray(_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  // The vertex array remembers this binding, so it has to be bound first; Upload and Draw then
  // reach the index buffer by binding the vertex array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  if (!GlFunctions::Loaded()) return;  // the context is gone and took the objects with it
  glDeleteBuffers(1, &_indexBuffer);
  glDeleteBuffers(1, &_vertexBuffer);
  glDeleteVertexArrays(1, &_vertexArray);
}

void GpuMesh::Upload(const MeshData& data) {
  const std::size_t vertexBytes = data.vertices.size() * sizeof(MeshVertex);
  const std::size_t indexBytes = data.indices.size() * sizeof(std::uint32_t);
  glBindVertexArray(_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  if (vertexBytes > _vertexCapacity) {
    // Half as much again is reserved: 2400 bytes into an empty buffer reserve 3600, so a later
    // 3000 fits. Reallocating drops the old contents, which does no harm because the whole mesh is
    // written next.
    _vertexCapacity = vertexBytes + vertexBytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (vertexBytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), data.vertices.data());
  if (indexBytes > _indexCapacity) {
    _indexCapacity = indexBytes + indexBytes / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indexCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (indexBytes > 0)
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), data.indices.data());
  glBindVertexArray(0);
  _indexCount = static_cast<std::uint32_t>(data.indices.size());
}

void GpuMesh::Draw(std::uint32_t firstIndex, std::uint32_t count) const {
  if (count == 0) return;
  glBindVertexArray(_vertexArray);
  // With an index buffer bound, the last argument is a byte offset and not an address: firstIndex
  // 6 becomes 24.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint32_t)));
  glBindVertexArray(0);
}

}  // namespace engine
