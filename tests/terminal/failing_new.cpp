// Preloaded into the program (LD_PRELOAD) by the out-of-memory test, in
// place of the library's operator new: from the FAIL_NEW_AT'th allocation
// on every one fails, as when memory has run out for good; with
// FAIL_NEW_ONCE set only that one fails. Without FAIL_NEW_AT none fails.
#include <cstdlib>
#include <new>

namespace {

long FailAt() {
  static const long at = [] {
    const char* text = std::getenv("FAIL_NEW_AT");
    return text != nullptr ? std::atol(text) : 0L;
  }();
  return at;
}

bool Once() {
  static const bool once = std::getenv("FAIL_NEW_ONCE") != nullptr;
  return once;
}

long g_calls = 0;

void* Allocate(std::size_t size) {
  ++g_calls;
  const long at = FailAt();
  if (at > 0 && (Once() ? g_calls == at : g_calls >= at)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
