/*
 * Copies tagged values out of and back into the C interface's form, and edits an ordered list of
 * named ones. View lends a pointer into the OwnedValue's own bytes, so it must not outlive or
 * outlast a change to them. The list's vector holds the order and its set answers lookups, so both
 * must change together.
 */
#include "properties.h"

namespace engine {

OwnedValue OwnedValue::From(const cds_value& v) {
  OwnedValue out;
  out.kind = v.kind;
  switch (v.kind) {
    case CDS_VK_INT:
      out.i = v.u.i;
      break;
    case CDS_VK_DOUBLE:
      out.d = v.u.d;
      break;
    case CDS_VK_BYTES:
      if (v.u.bytes.size != 0) {
        out.bytes.assign(static_cast<const char*>(v.u.bytes.data), v.u.bytes.size);
      }
      break;
    case CDS_VK_NULL:
      break;
  }
  return out;
}

cds_value OwnedValue::View() const {
  cds_value v{};
  v.kind = kind;
  switch (kind) {
    case CDS_VK_INT:
      v.u.i = i;
      break;
    case CDS_VK_DOUBLE:
      v.u.d = d;
      break;
    case CDS_VK_BYTES:
      v.u.bytes.data = bytes.data();
      v.u.bytes.size = bytes.size();
      break;
    case CDS_VK_NULL:
      break;
  }
  return v;
}

void PropertyList::Set(std::string_view name, const OwnedValue& value) {
  if (names_.count(std::string(name)) == 0) {
    AddNew(name, value);  // a null value adds nothing
    return;
  }
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->name != name) continue;
    if (value.kind == CDS_VK_NULL) {
      // The set entry goes first, because erasing the item destroys the name it is looked up by.
      names_.erase(it->name);
      items_.erase(it);
    } else {
      it->value = value;
    }
    return;
  }
}

bool PropertyList::AddNew(std::string_view name, const OwnedValue& value) {
  // Null is tested before emplace; otherwise the set would hold a name that has no item.
  if (value.kind == CDS_VK_NULL || !names_.emplace(name).second) return false;
  items_.push_back(Property{std::string(name), value});
  return true;
}

}  // namespace engine
