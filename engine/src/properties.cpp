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
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->name == name) {
      if (value.kind == CDS_VK_NULL) {
        items_.erase(it);
      } else {
        it->value = value;
      }
      return;
    }
  }
  if (value.kind != CDS_VK_NULL) items_.push_back(Property{std::string(name), value});
}

}  // namespace engine
