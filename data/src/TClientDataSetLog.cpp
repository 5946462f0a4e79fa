// TClientDataSet's change log for the tools: reading it entry by entry with
// the record as it was before and after each change, and undoing it.
#include <unordered_map>
#include <unordered_set>

#include "EngineData.h"
#include "data/TClientDataSet.h"

namespace data {

namespace {

std::vector<FieldValue> LoggedValues(const EngineData& data, cds_record_id id) {
  std::vector<FieldValue> values;
  const std::size_t fields = data.FieldCount();
  values.reserve(fields);
  for (std::size_t f = 0; f < fields; ++f) values.push_back(data.LoggedValue(id, f));
  return values;
}

}  // namespace

std::vector<TClientDataSet::LoggedChange> TClientDataSet::ChangeLog() const {
  CheckActive();
  const EngineData& data = RequireData();
  const std::size_t count = data.ChangeCount();
  std::vector<LoggedChange> log(count);
  // Walked newest first: a record's state just after an entry is the image
  // the next modification of it kept, or the record itself when no later
  // modification names it (a later deletion keeps the record's own slot).
  std::unordered_map<cds_record_id, cds_record_id> stateAfter;
  std::unordered_set<cds_record_id> deleted;
  auto after = [&](cds_record_id record) {
    auto found = stateAfter.find(record);
    return found != stateAfter.end() ? found->second : record;
  };
  for (std::size_t i = count; i-- > 0;) {
    const cds_change change = data.ChangeAt(i);
    LoggedChange& out = log[i];
    out.kind = static_cast<LoggedChange::Kind>(change.kind);
    const cds_record_id record = change.kind == CDS_CHANGE_DELETE ? change.image : change.record;
    if (change.kind != CDS_CHANGE_DELETE) out.after = LoggedValues(data, after(record));
    if (change.kind != CDS_CHANGE_INSERT) out.before = LoggedValues(data, change.image);
    if (change.kind == CDS_CHANGE_MODIFY) stateAfter[record] = change.image;
    if (change.kind == CDS_CHANGE_DELETE) deleted.insert(record);
    if (!deleted.contains(record)) out.position = static_cast<int>(data.PositionOf(record));
  }
  return log;
}

void TClientDataSet::CancelUpdates() {
  CheckActive();
  CheckBrowseMode();
  RequireData().CancelChanges();
  unsavedEdits_ = true;
  Resync(0);
}

}  // namespace data
