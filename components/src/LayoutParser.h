#pragma once
// Parses the text of a stored layout into a tree of stored objects; the
// grammar is described in components/Reader.h.

#include <string_view>
#include <vector>

#include "components/PropertyValue.h"
#include "core/String.h"

namespace components {

struct StoredObject {
  core::String name;
  core::String className;
  std::vector<StoredProperty> properties;
  std::vector<StoredObject> children;
  int line = 0;
};

// Throws EParserError naming the line and what was expected.
StoredObject ParseLayout(std::string_view text);

}  // namespace components
