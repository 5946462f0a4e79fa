// TClientDataSet's bulk append for the tools: many records checked as a
// post checks them and handed to the engine in one call.
#include "DataMessages.h"
#include "EngineData.h"
#include "data/TClientDataSet.h"
#include "data/TField.h"

namespace data {

namespace {

// The first record from `first` on that a post would refuse before the
// engine sees it (a value for a read-only field, a null for a required
// one), and the refusal's text; `records` when there is none.
std::size_t FirstRefused(const TDataSet& dataSet, const std::vector<FieldView>& values,
                         std::size_t records, core::String& text) {
  const int fields = dataSet.FieldCount();
  std::vector<int> readOnly;
  std::vector<int> required;
  for (int f = 0; f < fields; ++f) {
    const TField& field = dataSet.Fields(f);
    if (field.ReadOnly()) readOnly.push_back(f);
    if (field.Required() && field.DataType() != TFieldType::ftAutoInc) required.push_back(f);
  }
  if (readOnly.empty() && required.empty()) return records;
  for (std::size_t r = 0; r < records; ++r) {
    const FieldView* row = values.data() + r * static_cast<std::size_t>(fields);
    // A value is stored before the post checks the required fields.
    for (const int f : readOnly) {
      if (row[f].kind == FieldValue::kNull) continue;
      text = core::Format(messages::kFieldReadOnly, dataSet.Fields(f).DisplayName().c_str());
      return r;
    }
    for (const int f : required) {
      if (row[f].kind != FieldValue::kNull) continue;
      text = core::Format(messages::kFieldRequired, dataSet.Fields(f).DisplayName().c_str());
      return r;
    }
  }
  return records;
}

}  // namespace

void TClientDataSet::AppendRecords(std::vector<FieldValue>& values, std::size_t& appended,
                                   std::size_t expected, Logging logging) {
  std::vector<FieldView> views(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const FieldValue& v = values[i];
    views[i] = {v.kind, v.i, v.d, v.bytes};
  }
  AppendRecords(views, appended, expected, logging);
}

void TClientDataSet::AppendRecords(std::vector<FieldView>& values, std::size_t& appended,
                                   std::size_t expected, Logging logging) {
  appended = 0;
  CheckActive();
  CheckBrowseMode();
  if (!CanModify()) DatabaseError(messages::kDataSetReadOnly);
  CheckCanInsert();
  const auto fields = static_cast<std::size_t>(FieldCount());
  if (fields == 0 || values.size() % fields != 0) {
    DatabaseError(messages::kNotWholeRecords);
  }
  const std::size_t records = values.size() / fields;
  if (records == 0) return;
  EngineData& data = RequireData();
  core::String refusal;
  const std::size_t refused = FirstRefused(*this, values, records, refusal);
  if (refused < records) values.resize(refused * fields);
  const std::size_t before = data.RecordCount();
  try {
    data.AppendRecords(values, fields, expected, logging == Logging::kAsBase);
  } catch (...) {
    appended = data.RecordCount() - before;
    if (appended > 0) unsavedEdits_ = true;
    Resync(RecordsInOrder() - 1);
    throw;
  }
  appended = refused;
  if (appended > 0) unsavedEdits_ = true;
  Resync(RecordsInOrder() - 1);
  if (refused < records) throw core::EDatabaseError(refusal);
}

}  // namespace data
