#include "platform/tasks/FramePool.h"

#include <array>
#include <new>

namespace engine {
namespace {

constexpr std::size_t ClassSize = 64;
constexpr std::size_t ClassCount = 64;  // frames up to 4 KiB are recycled; larger ones use the heap

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::array<FreeBlock*, ClassCount> heads{};
  std::size_t heapAllocations = 0;

  ~Pool() {
    for (FreeBlock*& head : heads) {
      while (head != nullptr) {
        FreeBlock* next = head->next;
        ::operator delete(head);
        head = next;
      }
    }
  }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

std::size_t ClassOf(std::size_t size) { return (size + ClassSize - 1) / ClassSize; }

}  // namespace

// Under the address sanitizer every frame goes straight to the heap, so a use after free of a
// frame is reported instead of hidden by recycling.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Recycle = false;
#else
constexpr bool Recycle = true;
#endif

void* FramePool::Allocate(std::size_t size) {
  Pool& pool = ThePool();
  if (!Recycle) {
    ++pool.heapAllocations;
    return ::operator new(size);
  }
  const std::size_t c = ClassOf(size);
  if (c < ClassCount && pool.heads[c] != nullptr) {
    FreeBlock* block = pool.heads[c];
    pool.heads[c] = block->next;
    return block;
  }
  ++pool.heapAllocations;
  return ::operator new(c < ClassCount ? c * ClassSize : size);
}

void FramePool::Free(void* block, std::size_t size) {
  if (block == nullptr) return;
  const std::size_t c = ClassOf(size);
  if (!Recycle || c >= ClassCount) {
    ::operator delete(block);
    return;
  }
  Pool& pool = ThePool();
  auto* free = static_cast<FreeBlock*>(block);
  free->next = pool.heads[c];
  pool.heads[c] = free;
}

std::size_t FramePool::HeapAllocations() { return ThePool().heapAllocations; }

}  // namespace engine
