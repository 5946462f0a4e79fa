/*
 * Implements a value tagged with its kind. Each factory sets the tag and the one member that
 * belongs to it, and each accessor checks the tag before giving that member out. Nothing is
 * converted between kinds: the integer 1 is not accepted as a boolean.
 */
#include "components/PropertyValue.h"

#include "components/LayoutErrors.h"

namespace components {

PropertyValue PropertyValue::Integer(std::int64_t value) {
  PropertyValue v;
  v.kind_ = Kind::kInteger;
  v.integer_ = value;
  return v;
}

PropertyValue PropertyValue::Text(core::String value) {
  PropertyValue v;
  v.kind_ = Kind::kString;
  v.text_ = std::move(value);
  return v;
}

// Shares text_ with Text; only the kind tells the identifier alTop from the quoted 'alTop'.
PropertyValue PropertyValue::Identifier(core::String name) {
  PropertyValue v;
  v.kind_ = Kind::kIdentifier;
  v.text_ = std::move(name);
  return v;
}

PropertyValue PropertyValue::Boolean(bool value) {
  PropertyValue v;
  v.kind_ = Kind::kBoolean;
  v.boolean_ = value;
  return v;
}

PropertyValue PropertyValue::Set(std::vector<core::String> members) {
  PropertyValue v;
  v.kind_ = Kind::kSet;
  v.set_ = std::move(members);
  return v;
}

PropertyValue PropertyValue::Collection(std::vector<CollectionItem> items) {
  PropertyValue v;
  v.kind_ = Kind::kCollection;
  v.items_ = std::move(items);
  return v;
}

// The message names no object or property; LayoutReader catches the error and adds both.
void PropertyValue::ThrowInvalid() { throw EReadError(messages::kInvalidPropertyValue); }

int PropertyValue::AsInteger(int min, int max) const {
  // Both bounds are inclusive and compared in 64 bits before the cast, so 4294967297 is refused
  // rather than cut down to 1.
  if (kind_ != Kind::kInteger || integer_ < min || integer_ > max) ThrowInvalid();
  return static_cast<int>(integer_);
}

const core::String& PropertyValue::AsString() const {
  if (kind_ != Kind::kString) ThrowInvalid();
  return text_;
}

const core::String& PropertyValue::AsIdentifier() const {
  if (kind_ != Kind::kIdentifier) ThrowInvalid();
  return text_;
}

bool PropertyValue::AsBoolean() const {
  if (kind_ != Kind::kBoolean) ThrowInvalid();
  return boolean_;
}

const std::vector<core::String>& PropertyValue::AsSet() const {
  if (kind_ != Kind::kSet) ThrowInvalid();
  return set_;
}

const std::vector<CollectionItem>& PropertyValue::AsItems() const {
  if (kind_ != Kind::kCollection) ThrowInvalid();
  return items_;
}

}  // namespace components
