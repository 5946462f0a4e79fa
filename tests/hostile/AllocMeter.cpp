/*
 * Keeps a running count of live heap bytes and the highest value it has reached, fed through Grow
 * and Shrink. One of two feeders is compiled in: sanitizer hooks, or replacements for the C
 * allocator that forward to glibc. Start must come before a reading, since it stores the current
 * count as the base that both readings subtract. The counters are process-wide, so measurements
 * cannot nest and other threads' allocations count too.
 */
#include "AllocMeter.h"

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define HOSTILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_ASAN 1
#endif
#endif

namespace hostile {
namespace {

std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};
std::atomic<int64_t> base{0};
std::atomic<bool> installed{false};

void Grow(size_t size) {
  int64_t now = live.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
                static_cast<int64_t>(size);
  int64_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this count is stored or another thread
  // has stored one as high.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

void Shrink(size_t size) { live.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed); }

}  // namespace
}  // namespace hostile

#if defined(HOSTILE_ASAN)

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace hostile {
namespace {

void OnMalloc(const volatile void*, size_t size) { Grow(size); }
void OnFree(const volatile void* p) {
  if (p != nullptr) Shrink(__sanitizer_get_allocated_size(p));
}

bool Install() {
  // The exchange lets the first call alone register the hooks; a second pair would count each
  // block twice.
  if (!installed.exchange(true)) __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  return true;
}

}  // namespace
}  // namespace hostile

#else  // interpose the C allocator

#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  if (p != nullptr) hostile::Grow(malloc_usable_size(p));
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  if (p != nullptr) hostile::Grow(malloc_usable_size(p));
  return p;
}
void* realloc(void* old, size_t size) {
  // Read before the call, as the old block may be gone afterwards.
  size_t old_size = old != nullptr ? malloc_usable_size(old) : 0;
  void* p = __libc_realloc(old, size);
  // A null result with a nonzero size is a failure that leaves the old block live, so the count
  // stays; with size 0 glibc has freed it.
  if (p != nullptr || size == 0) {
    hostile::Shrink(old_size);
    if (p != nullptr) hostile::Grow(malloc_usable_size(p));
  }
  return p;
}
void* memalign(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  if (p != nullptr) hostile::Grow(malloc_usable_size(p));
  return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) {
  if (p != nullptr) hostile::Shrink(malloc_usable_size(p));
  __libc_free(p);
}
}

namespace hostile {
namespace {
bool Install() {
  installed = true;
  return true;
}
}  // namespace
}  // namespace hostile

#endif

namespace hostile {

void AllocMeter::Start() {
  Install();
  int64_t now = live.load(std::memory_order_relaxed);
  base = now;
  peak = now;
}

size_t AllocMeter::PeakSinceStart() {
  int64_t diff = peak.load(std::memory_order_relaxed) - base.load(std::memory_order_relaxed);
  return diff > 0 ? static_cast<size_t>(diff) : 0;
}

size_t AllocMeter::LiveSinceStart() {
  int64_t diff = live.load(std::memory_order_relaxed) - base.load(std::memory_order_relaxed);
  // Blocks from before Start may be freed later: base 1000 and live 900 give -100, which would be
  // huge as a size_t, so the answer is 0.
  return diff > 0 ? static_cast<size_t>(diff) : 0;
}

bool AllocMeter::Active() { return installed.load(); }

}  // namespace hostile
