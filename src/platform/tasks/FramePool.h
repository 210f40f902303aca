#pragma once
// Recycles coroutine frames by size class, so procedures that restart themselves (a watcher that
// starts its next run every 0.2 s) stop touching the heap once the first frames exist.

#include <cstddef>

namespace engine {

class FramePool {
 public:
  static void* Allocate(std::size_t size);
  static void Free(void* block, std::size_t size);
  static std::size_t HeapAllocations();  // blocks taken from the heap so far (for benchmarks)
};

}  // namespace engine
