/*
 * Registers the dataset and data source classes, including the readers for their stored
 * collections. Simple properties go straight to a setter, while FieldDefs and IndexDefs are
 * rebuilt item by item from the stored properties. Values that have no effect at run time are
 * still converted or checked, so a malformed one is not passed over silently. Anything unexpected
 * inside an item or a collection that must be empty raises EReadError.
 */
#include "RegisterClasses.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"

namespace ui::registration {

using components::ClassRegistration;
using components::CollectionItem;
using components::PropertyValue;

namespace {

// Left and Top of a component without a window: its place in the form
// designer, read and checked but of no use while the program runs.
template <typename T>
void AddDesignPosition(ClassRegistration<T>& reg) {
  // The result is dropped on purpose; AsInteger is called for its check of the value.
  reg.Property("Left", [](T&, const PropertyValue& v) { v.AsInteger(); })
      .Property("Top", [](T&, const PropertyValue& v) { v.AsInteger(); });
}

// A collection this program never fills: only the empty one is accepted.
void RequireEmpty(const PropertyValue& v) {
  if (!v.AsItems().empty())
    throw components::EReadError(components::messages::kInvalidPropertyValue);
}

// Shared by both collection readers. It never returns, so an item with an unknown property is
// never added.
[[noreturn]] void UnknownItemProperty(const components::StoredProperty& p) {
  throw components::EReadError(
      core::Format(components::messages::kPropertyDoesNotExist, p.name.c_str()));
}

// Replaces the existing definitions instead of adding to them. Clear runs before any item is read,
// so if the second of two items has an unknown property, the old definitions are gone and the
// first new one stays.
void ReadIndexDefs(data::TClientDataSet& c, const PropertyValue& v) {
  data::TIndexDefs& defs = c.IndexDefs();
  defs.Clear();
  for (const CollectionItem& item : v.AsItems()) {
    // Declared inside the loop so that an item lacking Name or Fields does not inherit the
    // previous item's value.
    core::String name, fields;
    for (const components::StoredProperty& p : item.properties) {
      if (core::SameName(p.name.view(), "Name")) {
        name = p.value.AsString();
      } else if (core::SameName(p.name.view(), "Fields")) {
        fields = p.value.AsString();
      } else {
        UnknownItemProperty(p);
      }
    }
    // Added only after the item's properties have all been read, so Name and Fields may come in
    // either order; if one is repeated, the last value counts.
    defs.Add(name, fields);
  }
}

// Maps the stored type name to the enum. A field type missing from this list cannot be read from a
// layout, even if TFieldType has it.
data::TFieldType FieldTypeValue(const PropertyValue& v) {
  using data::TFieldType;
  return v.AsEnum<TFieldType>({{"ftUnknown", TFieldType::ftUnknown},
                               {"ftString", TFieldType::ftString},
                               {"ftWideString", TFieldType::ftWideString},
                               {"ftSmallint", TFieldType::ftSmallint},
                               {"ftInteger", TFieldType::ftInteger},
                               {"ftLargeint", TFieldType::ftLargeint},
                               {"ftWord", TFieldType::ftWord},
                               {"ftAutoInc", TFieldType::ftAutoInc},
                               {"ftBoolean", TFieldType::ftBoolean},
                               {"ftFloat", TFieldType::ftFloat},
                               {"ftCurrency", TFieldType::ftCurrency},
                               {"ftDate", TFieldType::ftDate},
                               {"ftTime", TFieldType::ftTime},
                               {"ftDateTime", TFieldType::ftDateTime},
                               {"ftMemo", TFieldType::ftMemo},
                               {"ftBlob", TFieldType::ftBlob}});
}

// Works like ReadIndexDefs: clear first, then one Add per item. An item with Name "Code", DataType
// ftString and Size 10 becomes Add("Code", ftString, 10, false), because Required was not stored.
void ReadFieldDefs(data::TClientDataSet& c, const PropertyValue& v) {
  data::TFieldDefs& defs = c.FieldDefs();
  defs.Clear();
  for (const CollectionItem& item : v.AsItems()) {
    core::String name;
    // These defaults stand for properties the item leaves out, and they start afresh for each
    // item.
    data::TFieldType type = data::TFieldType::ftUnknown;
    int size = 0;
    bool required = false;
    for (const components::StoredProperty& p : item.properties) {
      if (core::SameName(p.name.view(), "Name")) {
        name = p.value.AsString();
      } else if (core::SameName(p.name.view(), "DataType")) {
        type = FieldTypeValue(p.value);
      } else if (core::SameName(p.name.view(), "Size")) {
        size = p.value.AsInteger(0);
      } else if (core::SameName(p.name.view(), "Required")) {
        required = p.value.AsBoolean();
      } else {
        UnknownItemProperty(p);
      }
    }
    defs.Add(name, type, size, required);
  }
}

}  // namespace

void RegisterDataClasses() {
  // Has no properties of its own here; it is the base named by TClientDataSet and the type that a
  // data source's DataSet refers to.
  ClassRegistration<data::TDataSet>("TDataSet", "TComponent");

  ClassRegistration<data::TClientDataSet> dataSet("TClientDataSet", "TDataSet");
  // Aggregates and Params are accepted only as empty collections, and the dataset is not touched
  // for them.
  dataSet
      .Property("Aggregates",
                [](data::TClientDataSet&, const PropertyValue& v) { RequireEmpty(v); })
      .Property("Params", [](data::TClientDataSet&, const PropertyValue& v) { RequireEmpty(v); })
      .Property("FieldDefs", ReadFieldDefs)
      .Property("IndexDefs", ReadIndexDefs)
      .Property("StoreDefs", [](data::TClientDataSet& c,
                                const PropertyValue& v) { c.SetStoreDefs(v.AsBoolean()); })
      .Property("IndexFieldNames",
                [](data::TClientDataSet& c, const PropertyValue& v) {
                  c.SetIndexFieldNames(v.AsString());
                })
      .Property("FileName", [](data::TClientDataSet& c, const PropertyValue& v) {
        c.SetFileName(v.AsString());
      });
  AddDesignPosition(dataSet);

  ClassRegistration<data::TDataSource> source("TDataSource", "TComponent");
  // Refers to the base type TDataSet, so the data source is not tied to TClientDataSet.
  source.Reference<data::TDataSet>(
      "DataSet", [](data::TDataSource& s, data::TDataSet* d) { s.SetDataSet(d); });
  AddDesignPosition(source);
}

}  // namespace ui::registration
