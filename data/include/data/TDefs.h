#pragma once
// Field and index definitions: the dataset's description of its columns
// (rebuilt from the engine at every open) and its stored index definitions.

#include <vector>

#include "core/String.h"
#include "data/DataTypes.h"

namespace data {

struct TFieldDef {
  core::String Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;
  int Precision = 0;
  bool Required = false;
  bool ReadOnly = false;
  bool Hidden = false;
};

class TFieldDefs {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TFieldDef& Items(int index) const { return items_[index]; }
  TFieldDef& Add(const core::String& name, TFieldType type, int size = 0, bool required = false);
  void Clear();
  // Case-insensitive lookup; -1 when absent.
  int IndexOf(const core::String& name) const;

 private:
  friend class TClientDataSet;
  std::vector<TFieldDef> items_;
  bool* storeDefs_ = nullptr;  // the owner's StoreDefs, set on every change
};

struct TIndexDef {
  core::String Name;
  core::String Fields;
};

class TIndexDefs {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TIndexDef& Items(int index) const { return items_[index]; }
  TIndexDef& Add(const core::String& name, const core::String& fields);
  void Clear();
  // Case-insensitive lookup by Name; -1 when absent.
  int IndexOf(const core::String& name) const;

 private:
  friend class TClientDataSet;
  std::vector<TIndexDef> items_;
  bool* storeDefs_ = nullptr;  // the owner's StoreDefs, set on every change
};

}  // namespace data
