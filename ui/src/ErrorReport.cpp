/*
 * Builds the error texts. The program's own exceptions supply their message and class name; others
 * fall back on what() and the demangled type name.
 */
#include "ui/ErrorReport.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ThrowSite.h"
#include "core/Exceptions.h"

namespace ui {

core::String ExceptionMessage(const std::exception& error) {
  if (auto* own = dynamic_cast<const core::Exception*>(&error)) return own->Message();
  return core::String(error.what());
}

core::String ExceptionClassName(const std::exception& error) {
  if (auto* own = dynamic_cast<const core::Exception*>(&error)) return own->ClassName();
  int status = 0;
  // The demangler allocates with malloc, hence std::free; if it fails, the raw type name is shown.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
  return core::String(status == 0 && name ? name.get() : typeid(error).name());
}

core::String WithFullStop(const core::String& message) {
  if (message.empty()) return message;
  // The last character starts at its lead byte when it is a double-byte one.
  std::size_t last = 0;
  // Walks from the start because a trail byte cannot be recognised by looking backwards from the
  // end.
  for (std::size_t i = 0; i < message.size(); ++i) {
    last = i;
    if (core::IsLeadByte(message[i]) && i + 1 < message.size()) ++i;
  }
  // "Failed" gains a full stop; "Done." and "Done!" stay as they are, since "!" sorts before ".".
  if (message[last] > static_cast<unsigned char>('.')) return message + ".";
  return message;
}

core::String StartupFailureText(const std::exception& error) {
  const ThrowSite site = LastThrowSite();
  const std::string module = site.known ? site.module : "unknown";
  return core::Format("Exception %s in module %s at %016lX.\n", ExceptionClassName(error).c_str(),
                      module.c_str(), site.offset) +
         WithFullStop(ExceptionMessage(error));
}

}  // namespace ui
