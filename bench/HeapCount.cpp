// Counts every heap allocation of the benchmark program, ours and the peers' alike. malloc and
// its kin are wrapped here and hand the work to glibc's own entry points; everything in the
// program that allocates (operator new, Box2D's b2Alloc, Bullet's btAlignedAlloc) reaches them
// through the dynamic linker, so Box2D and Bullet, which never call operator new for their
// rope state, are counted the same way our code is.
//
// The benchmarks read the count through tethline_bench_heap_allocations(); its declaration is
// weak there. The sanitizer builds wrap malloc themselves, so there the function is missing and
// the benchmarks show no allocation figure.
#include <atomic>
#include <cstddef>
#include <cstdlib>

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)

namespace {
std::atomic<std::size_t> g_allocations{0};
inline void Count() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* p) noexcept;

std::size_t tethline_bench_heap_allocations() { return g_allocations.load(std::memory_order_relaxed); }

void* malloc(std::size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  Count();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  Count();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}  // extern "C"

#endif
