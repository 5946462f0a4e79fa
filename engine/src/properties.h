#pragma once
// Named, typed values: the dataset's optional parameters and each field's
// properties. Kept in stored order; names match byte for byte.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cdsengine.h"

namespace engine {

struct OwnedValue {
  cds_value_kind kind = CDS_VK_NULL;
  int64_t i = 0;
  double d = 0;
  std::string bytes;

  static OwnedValue From(const cds_value& v);
  cds_value View() const;
};

struct Property {
  std::string name;
  OwnedValue value;
};

class PropertyList {
 public:
  size_t size() const { return items_.size(); }
  const Property& at(size_t index) const { return items_[index]; }
  // Replaces the value of `name`, or adds it at the end; a null value
  // removes it.
  void Set(std::string_view name, const OwnedValue& value);
  // Adds `name` at the end unless it is present (then returns false); in
  // constant time, so a packet's many properties load in linear time.
  bool AddNew(std::string_view name, const OwnedValue& value);

 private:
  std::vector<Property> items_;
  std::unordered_set<std::string> names_;
};

}  // namespace engine
