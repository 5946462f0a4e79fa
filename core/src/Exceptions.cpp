/*
 * Puts a component's name before a text, as "Name: text".
 */
#include "core/Exceptions.h"

namespace core {

String ComponentMessage(const String& componentName, const String& text) {
  return Format("%s: %s", componentName.c_str(), text.c_str());
}

}  // namespace core
