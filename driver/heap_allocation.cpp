// The converter's allocation functions, straight to the C heap. The layout
// tree is one small allocation per record, made and released by the million;
// the library's own forms reach malloc and free through two calls more each.
// Failure is as the library's: the new-handler, then bad_alloc or null.

#include <cstdlib>
#include <new>

namespace {

// Kept out of the allocation functions, so that their common path is a call to malloc alone.
[[gnu::noinline]] void* allocateAfterFailure(std::size_t size) {
  for (;;) {
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
    if (void* memory = std::malloc(size)) return memory;
  }
}

[[gnu::noinline]] void* allocateAfterFailureOrNull(std::size_t size) noexcept {
  try {
    return allocateAfterFailure(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// A size of 0 still gets an allocation of its own, as every object needs a distinct address.
void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  void* memory = std::malloc(size);
  return memory != nullptr ? memory : allocateAfterFailure(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size == 0) size = 1;
  void* memory = std::malloc(size);
  return memory != nullptr ? memory : allocateAfterFailureOrNull(size);
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
