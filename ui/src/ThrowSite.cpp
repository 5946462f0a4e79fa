#include "ThrowSite.h"

#include <dlfcn.h>

#include <cstring>
#include <typeinfo>

namespace ui {
namespace {
thread_local void* lastThrowAddress = nullptr;
}  // namespace

ThrowSite LastThrowSite() {
  ThrowSite site;
  Dl_info info;
  if (lastThrowAddress == nullptr || dladdr(lastThrowAddress, &info) == 0 ||
      info.dli_fname == nullptr) {
    return site;
  }
  const char* slash = std::strrchr(info.dli_fname, '/');
  site.module = slash != nullptr ? slash + 1 : info.dli_fname;
  site.offset = static_cast<unsigned long>(static_cast<char*>(lastThrowAddress) -
                                           static_cast<char*>(info.dli_fbase));
  site.known = true;
  return site;
}

}  // namespace ui

// Every throw in the program passes through here first: it notes the
// caller's address and hands over to the C++ run time's own routine.
extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type,
                                         void (*destructor)(void*)) {
  using Throw = void (*)(void*, std::type_info*, void (*)(void*));
  static Throw next = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
  ui::lastThrowAddress = __builtin_return_address(0);
  next(object, type, destructor);
  __builtin_unreachable();
}
