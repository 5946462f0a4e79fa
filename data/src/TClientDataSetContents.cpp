// TClientDataSet's members for its contents beyond records, which the tool
// uses to make and inspect dataset files: creating an empty dataset,
// merging the change log, saving to a named file, the loaded packet's form
// and size, and the optional parameters and field properties.

#include "DataMessages.h"
#include "EngineData.h"
#include "EngineTable.h"
#include "NameMatch.h"
#include "PacketBuffer.h"
#include "core/AppPath.h"
#include "core/Paths.h"
#include "data/TClientDataSet.h"

#include "DataSetFile.h"

namespace data {

namespace {

// Turns a caller's value into the form the engine setters take. A kNull value leaves the switch
// and becomes FieldValue::Null(), which the engine's set_param treats as a request to remove the
// parameter, so the null case must stay distinct from empty text.
FieldValue ToFieldValue(const TClientDataSet::ParamValue& value) {
  switch (value.kind) {
    case TClientDataSet::ParamValue::kInteger:
      return FieldValue::Integer(value.integer);
    case TClientDataSet::ParamValue::kFloat:
      return FieldValue::Float(value.real);
    case TClientDataSet::ParamValue::kText:
      return FieldValue::Bytes(value.text.bytes());
    case TClientDataSet::ParamValue::kNull:
      break;
  }
  return FieldValue::Null();
}

// The reverse of ToFieldValue, for values read back. A null leaves `out` as default-constructed,
// the same result Find gives for a name it does not meet.
TClientDataSet::ParamValue ToParamValue(const FieldValue& value) {
  TClientDataSet::ParamValue out;
  switch (value.kind) {
    case FieldValue::kInteger:
      out.kind = TClientDataSet::ParamValue::kInteger;
      out.integer = value.i;
      break;
    case FieldValue::kFloat:
      out.kind = TClientDataSet::ParamValue::kFloat;
      out.real = value.d;
      break;
    case FieldValue::kBytes:
      out.kind = TClientDataSet::ParamValue::kText;
      out.text = core::String(value.bytes);
      break;
    case FieldValue::kNull:
      break;
  }
  return out;
}

// Scans in stored order and returns the first entry whose name SameFieldName accepts. A missing
// name and a stored null look alike to the caller; the name lists tell them apart.
TClientDataSet::ParamValue Find(const std::vector<NamedValue>& values, const core::String& name) {
  for (const NamedValue& v : values) {
    if (SameFieldName(v.name, name)) return ToParamValue(v.value);
  }
  return {};
}

std::vector<core::String> Names(const std::vector<NamedValue>& values) {
  std::vector<core::String> names;
  for (const NamedValue& v : values) names.push_back(v.name);
  return names;
}

}  // namespace

// Builds empty engine data from fieldDefs_ and then goes through Open. The dataset must be
// inactive and have at least one field definition.
void TClientDataSet::CreateDataSet() {
  CheckInactive();
  if (fieldDefs_.Count() == 0) DatabaseError(messages::kNoFieldDefs);
  std::vector<cds_field_info> infos;
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    const TFieldDef& def = fieldDefs_.Items(i);
    cds_field_info info{};
    info.name = def.Name.data();
    info.name_size = def.Name.size();
    // The cast carries the number over unchanged, so TFieldType and cds_field_type must keep the
    // same numbering. A definition whose type was not set is created as a string.
    info.type = static_cast<cds_field_type>(
        def.DataType == TFieldType::ftUnknown ? TFieldType::ftString : def.DataType);
    info.size = static_cast<std::uint32_t>(def.Size);
    info.precision = static_cast<std::uint32_t>(def.Precision);
    // The bits combine: a field both required and hidden gives 0x1 | 0x4 = 0x5.
    info.flags = (def.Required ? CDS_FIELD_REQUIRED : 0u) |
                 (def.ReadOnly ? CDS_FIELD_READONLY : 0u) | (def.Hidden ? CDS_FIELD_HIDDEN : 0u);
    infos.push_back(info);
  }
  engine::RequireApi();
  // Held in a local first: if creation throws, the existing fields and data_ have not been touched
  // yet.
  std::unique_ptr<EngineData> created = EngineData::Create(infos);
  // The open below reads the definitions back from the engine, so the
  // names must not point into fieldDefs_ any more.
  infos.clear();
  DestroyFields();
  data_ = std::move(created);
  // The flag covers this one Open only, so it is reset on the failing path as well as the normal
  // one.
  creating_ = true;
  try {
    Open();
  } catch (...) {
    creating_ = false;
    throw;
  }
  creating_ = false;
}

// The engine makes the current records the base data and empties the log, so CancelUpdates can no
// longer undo the earlier changes.
void TClientDataSet::MergeChangeLog() {
  CheckActive();
  CheckBrowseMode();
  RequireData().MergeChanges();
  unsavedEdits_ = true;
  Announce(Event::kDataSetChanged);
}

bool TClientDataSet::LoadedPacketIsXml() const { return loadedXml_; }

std::size_t TClientDataSet::LoadedPacketSize() const { return loadedSize_; }

// `position` counts in the ordering in force, and `out` needs room for `count` entries. `field`
// must not be negative, since the cast would turn -1 into the largest size_t.
void TClientDataSet::ReadFieldValues(int field, std::size_t position, std::size_t count,
                                     FieldView* out) const {
  RequireData().Values(static_cast<std::size_t>(field), position, count, out);
}

void TClientDataSet::SetFileUse(FileUse use) { file_->SetUse(use); }

FileUse TClientDataSet::GetFileUse() const { return file_->Use(); }

// The file name alone picks the packet form: XML when HasXmlExtension accepts it, binary
// otherwise. An inactive dataset skips the browse check but still needs data.
void TClientDataSet::SaveToFile(const core::String& fileName) {
  if (Active()) CheckBrowseMode();
  const std::unique_ptr<PacketBuffer> packet =
      RequireData().Save(core::HasXmlExtension(fileName.view()) ? CDS_FORM_XML : CDS_FORM_BINARY);
  file_->Save(fileName, packet->data(), packet->size());
}

TClientDataSet::ParamValue TClientDataSet::GetOptionalParam(const core::String& name) const {
  return Find(RequireData().Params(), name);
}

void TClientDataSet::SetOptionalParam(const core::String& name, const ParamValue& value) {
  RequireData().SetParam(name, ToFieldValue(value));
  // Set after the engine call, so a refused value that throws does not mark the data as changed.
  unsavedEdits_ = true;
}

std::vector<core::String> TClientDataSet::OptionalParamNames() const {
  return Names(RequireData().Params());
}

TClientDataSet::ParamValue TClientDataSet::GetFieldProperty(int field,
                                                            const core::String& name) const {
  return Find(RequireData().FieldProps(static_cast<std::size_t>(field)), name);
}

void TClientDataSet::SetFieldProperty(int field, const core::String& name,
                                      const ParamValue& value) {
  RequireData().SetFieldProp(static_cast<std::size_t>(field), name, ToFieldValue(value));
  unsavedEdits_ = true;
}

std::vector<core::String> TClientDataSet::FieldPropertyNames(int field) const {
  return Names(RequireData().FieldProps(static_cast<std::size_t>(field)));
}

}  // namespace data
