#pragma once
// A property value as the stored layout gives it, before a class's setter
// turns it into the property's own type.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "core/String.h"
#include "core/TextRules.h"

namespace components {

struct StoredProperty;

// One item of a collection property: its own list of properties.
struct CollectionItem {
  std::vector<StoredProperty> properties;
};

class PropertyValue {
 public:
  enum class Kind { kInteger, kString, kIdentifier, kBoolean, kSet, kCollection };

  static PropertyValue Integer(std::int64_t value);
  static PropertyValue Text(core::String value);  // code page 950
  static PropertyValue Identifier(core::String name);
  static PropertyValue Boolean(bool value);
  static PropertyValue Set(std::vector<core::String> members);
  static PropertyValue Collection(std::vector<CollectionItem> items);

  Kind kind() const { return kind_; }

  // Each accessor throws EReadError "Invalid property value" when the value
  // is of another kind (or, for AsInteger, outside [min, max]).
  int AsInteger(int min = INT32_MIN, int max = INT32_MAX) const;
  const core::String& AsString() const;
  const core::String& AsIdentifier() const;
  bool AsBoolean() const;
  const std::vector<core::String>& AsSet() const;
  const std::vector<CollectionItem>& AsItems() const;

  // The enumeration value whose name is the identifier (matched as
  // core::SameName matches names); EReadError when none is.
  template <typename E>
  E AsEnum(std::initializer_list<std::pair<const char*, E>> names) const {
    const core::String& name = AsIdentifier();
    for (const auto& [text, value] : names) {
      if (core::SameName(name.view(), text)) return value;
    }
    ThrowInvalid();
  }

 private:
  [[noreturn]] static void ThrowInvalid();

  Kind kind_ = Kind::kInteger;
  std::int64_t integer_ = 0;
  bool boolean_ = false;
  core::String text_;
  std::vector<core::String> set_;
  std::vector<CollectionItem> items_;
};

// `Name = value` as stored, with the line it was read from (for messages).
struct StoredProperty {
  core::String name;  // possibly a path: "Font.Height"
  PropertyValue value;
  int line = 0;
};

}  // namespace components
