/*
 * Keeps the lists of field and index definitions, looked up by name through SameFieldName. Each
 * Add or Clear also sets the owner's storeDefs_ flag, if one was given, to mark the definitions as
 * changed.
 */
#include "data/TDefs.h"

#include "NameMatch.h"

namespace data {

TFieldDef& TFieldDefs::Add(const core::String& name, TFieldType type, int size, bool required) {
  TFieldDef def;
  def.Name = name;
  def.DataType = type;
  def.Size = size;
  def.Required = required;
  items_.push_back(def);
  if (storeDefs_ != nullptr) *storeDefs_ = true;
  // The caller can fill in members that Add has no parameter for, such as Precision, through this
  // reference.
  return items_.back();
}

void TFieldDefs::Clear() {
  items_.clear();
  if (storeDefs_ != nullptr) *storeDefs_ = true;
}

int TFieldDefs::IndexOf(const core::String& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (SameFieldName(items_[i].Name, name)) return static_cast<int>(i);
  }
  // -1 means not found; with duplicate names the first one is returned, as Add does not refuse
  // them.
  return -1;
}

TIndexDef& TIndexDefs::Add(const core::String& name, const core::String& fields) {
  items_.push_back(TIndexDef{name, fields});
  if (storeDefs_ != nullptr) *storeDefs_ = true;
  return items_.back();
}

void TIndexDefs::Clear() {
  items_.clear();
  if (storeDefs_ != nullptr) *storeDefs_ = true;
}

int TIndexDefs::IndexOf(const core::String& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (SameFieldName(items_[i].Name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace data
