// TClientDataSet: the open (read the file, load it into the engine, build
// the fields, order the records), the close (save the whole data, release
// it) and the destroy path. The file holds exactly one data packet.

#include "data/TClientDataSet.h"

#include <cstdio>
#include <cstring>

#include "DataMessages.h"
#include "DataSetFile.h"
#include "EngineData.h"
#include "EngineTable.h"
#include "NameMatch.h"
#include "PacketBuffer.h"
#include "core/AppPath.h"
#include "core/Paths.h"
#include "data/Fields.h"
#include "data/OpenPhases.h"

namespace data {

namespace {

TClientDataSet::DestroyErrorHandler destroyErrorHandler = nullptr;

// The types of TFieldType and the engine's types are numbered alike.
static_assert(static_cast<int>(TFieldType::ftString) == CDS_FT_STRING);
static_assert(static_cast<int>(TFieldType::ftBlob) == CDS_FT_BLOB);

TFieldType FieldTypeOf(cds_field_type type) {
  const int value = static_cast<int>(type);
  if (value < CDS_FT_STRING || value > CDS_FT_BLOB) return TFieldType::ftUnknown;
  return static_cast<TFieldType>(value);
}

cds_packet_form FormForFile(const core::String& fileName) {
  return core::HasXmlExtension(fileName.view()) ? CDS_FORM_XML : CDS_FORM_BINARY;
}

// A dataset-level parameter counts only when present with the value true.
bool ParamIsTrue(const std::vector<NamedValue>& params, const char* name) {
  for (const NamedValue& param : params) {
    if (SameFieldName(param.name, name)) {
      return param.value.kind == FieldValue::kInteger && param.value.i != 0;
    }
  }
  return false;
}

}  // namespace

TClientDataSet::TClientDataSet(components::TComponent* owner)
    : TDataSet(owner), file_(std::make_unique<DataSetFile>()) {
  fieldDefs_.storeDefs_ = &storeDefs_;
  indexDefs_.storeDefs_ = &storeDefs_;
}

TClientDataSet::~TClientDataSet() {
  MarkDestroying();
  // Data kept after a failed save is the user's work as much as an open
  // dataset's, when it holds posted changes that the file does not.
  const bool keptEdits = !Active() && data_ != nullptr && unsavedEdits_;
  if (Active() || keptEdits) {
    // Saved through the close's own steps, without its announcements and
    // without serializing once more into the held packet. A failure cannot
    // leave a destructor; it goes to the handler so the user's loss is
    // reported, never dropped.
    try {
      if (Active()) {
        Close();
      } else {
        CloseSteps();
      }
    } catch (const core::Exception& error) {
      if (destroyErrorHandler != nullptr) {
        destroyErrorHandler(error);
      } else {
        std::fprintf(stderr, "%s: %s\n", error.ClassName(), error.Message().c_str());
      }
    } catch (const std::exception& error) {
      const core::Exception wrapped{core::String(error.what())};
      if (destroyErrorHandler != nullptr) {
        destroyErrorHandler(wrapped);
      } else {
        std::fprintf(stderr, "%s\n", error.what());
      }
    }
  }
  DestroyFields();
  ReleaseEngineData();
}

void TClientDataSet::SetDestroyErrorHandler(DestroyErrorHandler handler) {
  destroyErrorHandler = handler;
}

// ---- Settings ----

const core::String& TClientDataSet::FileName() const { return fileName_; }
void TClientDataSet::SetFileName(const core::String& fileName) { fileName_ = fileName; }
const core::String& TClientDataSet::IndexFieldNames() const { return indexFieldNames_; }

void TClientDataSet::SetIndexFieldNames(const core::String& names) {
  indexFieldNames_ = names;
  orderByFields_ = !names.empty();
  if (orderByFields_) indexName_ = core::String();
  if (Active()) ReorderOpenDataSet();
}

const core::String& TClientDataSet::IndexName() const { return indexName_; }

void TClientDataSet::SetIndexName(const core::String& name) {
  indexName_ = name;
  if (!name.empty()) {
    indexFieldNames_ = core::String();
    orderByFields_ = false;
  }
  if (Active()) ReorderOpenDataSet();
}

TFieldDefs& TClientDataSet::FieldDefs() { return fieldDefs_; }
TIndexDefs& TClientDataSet::IndexDefs() { return indexDefs_; }
bool TClientDataSet::StoreDefs() const { return storeDefs_; }
void TClientDataSet::SetStoreDefs(bool storeDefs) { storeDefs_ = storeDefs; }
bool TClientDataSet::ReadOnly() const { return readOnly_; }
void TClientDataSet::SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
bool TClientDataSet::CanModify() const { return Active() && !readOnly_; }

int TClientDataSet::ChangeCount() const {
  return data_ != nullptr ? static_cast<int>(data_->ChangeCount()) : 0;
}

// ---- Opening ----

void TClientDataSet::DoOpen() {
  openCompleted_ = false;
  file_->ForgetContent();
  bool readFailed = false;
  try {
    if (!creating_) {
      try {
        OpenPhaseTimer timer(OpenPhase::kRead);
        if (!fileName_.empty()) file_->Read(fileName_);
      } catch (...) {
        // Nothing of the file reached memory: it could not be read, was
        // refused by its header, or the engine to judge it is missing.
        readFailed = true;
        throw;
      }
    }
    {
      OpenPhaseTimer timer(OpenPhase::kLoad);
      if (data_ == nullptr) LoadHeldPacket();
      BuildFromEngine();
    }
    OpenPhaseTimer timer(OpenPhase::kOrdering);
    const std::vector<std::size_t> order = OrderFields();
    ReleaseLoadedPacket();
    ApplyOrder(order);
  } catch (...) {
    // Back to inactive (the state never left it) and the close's work from
    // the save to releasing the engine data, so the file is saved. A failure
    // here replaces the open's own.
    //
    // A file that exists but could not be read is not replaced: nothing in
    // memory came from it, and overwriting it would destroy data the
    // program never saw. Engine data kept from an earlier failed close is
    // kept once more, as that close left it, since it was never saved.
    if (readFailed) {
      DestroyFields();
    } else {
      CloseSteps(/*afterFailedOpen=*/true);
    }
    throw;
  }
  openCompleted_ = true;
  file_->DropPacket();
  file_->ForgetContent();
}

void TClientDataSet::ReleaseLoadedPacket() {
  // Once loaded, the packet is not needed, and letting it go before the
  // sort lets the sort's scratch take its memory rather than more. An open
  // that fails after this no longer knows the file's bytes, so its close
  // saves the loaded data back: the same data, nothing lost.
  file_->DropPacket();
  file_->ForgetContent();
}

void TClientDataSet::LoadHeldPacket() {
  const PacketBuffer* packet = file_->Packet();
  if (packet == nullptr) DatabaseError(messages::kMissingDataPacket);
  const cds_api& api = engine::RequireApi();
  cds_packet_form form = CDS_FORM_BINARY;
  loadedXml_ =
      api.detect_form(packet->data(), packet->size(), &form) == CDS_OK && form == CDS_FORM_XML;
  data_ = EngineData::Load(*packet);
  loadedSize_ = packet->size();
  unsavedEdits_ = false;
}

void TClientDataSet::BuildFromEngine() {
  const std::vector<NamedValue> params = data_->Params();
  disableEdits_ = ParamIsTrue(params, "DISABLE_EDITS");
  disableInserts_ = ParamIsTrue(params, "DISABLE_INSERTS");
  disableDeletes_ = ParamIsTrue(params, "DISABLE_DELETES");

  // Only the field definitions are rebuilt; the index definitions stay as
  // stored.
  fieldDefs_.Clear();
  const std::size_t count = data_->FieldCount();
  for (std::size_t i = 0; i < count; ++i) {
    const cds_field_info info = data_->FieldInfo(i);
    TFieldDef& def =
        fieldDefs_.Add(core::String(info.name, info.name_size), FieldTypeOf(info.type),
                       static_cast<int>(info.size), (info.flags & CDS_FIELD_REQUIRED) != 0);
    def.Precision = static_cast<int>(info.precision);
    def.ReadOnly = (info.flags & CDS_FIELD_READONLY) != 0;
    def.Hidden = (info.flags & CDS_FIELD_HIDDEN) != 0;
  }
  DestroyFields();
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    std::unique_ptr<TField> field = MakeField(*this, fieldDefs_.Items(i), i);
    for (const NamedValue& prop : data_->FieldProps(static_cast<std::size_t>(i))) {
      const FieldValue& v = prop.value;
      if (SameFieldName(prop.name, "label") && v.kind == FieldValue::kBytes) {
        field->SetDisplayLabel(core::String(v.bytes));
      } else if (SameFieldName(prop.name, "width") && v.kind == FieldValue::kInteger && v.i > 0 &&
                 v.i <= 100000) {
        field->SetDisplayWidth(static_cast<int>(v.i));
      } else if (SameFieldName(prop.name, "visible") && v.kind == FieldValue::kInteger) {
        field->SetVisible(v.i != 0);
      } else if (SameFieldName(prop.name, "readonly") && v.kind == FieldValue::kInteger) {
        field->SetReadOnly(v.i != 0);
      }
    }
    AddField(std::move(field));
  }
}

std::vector<std::size_t> TClientDataSet::OrderFields() {
  core::String names = indexFieldNames_;
  bool ordered = orderByFields_;
  if (!ordered && !indexName_.empty()) {
    // Only an index chosen by name consults the stored definitions.
    const int index = indexDefs_.IndexOf(indexName_);
    if (index < 0) DatabaseError(core::Format(messages::kIndexNotFound, indexName_.c_str()));
    names = indexDefs_.Items(index).Fields;
    ordered = true;
  }
  std::vector<std::size_t> fields;
  if (!ordered) return fields;
  for (const core::String& name : SplitFieldNames(names)) {
    fields.push_back(static_cast<std::size_t>(FieldByName(name).Index()));
  }
  return fields;
}

void TClientDataSet::ApplyOrder(const std::vector<std::size_t>& fields) {
  // No ordering: kept data that was ordered before goes back to its default
  // order; fresh data is in it already.
  if (fields.empty() && !data_->Ordered()) return;
  data_->SetOrder(fields);
}

void TClientDataSet::ReorderOpenDataSet() {
  CheckBrowseMode();
  const bool hasRecord = RecordsInOrder() > 0;
  const cds_record_id current = hasRecord ? data_->RecordAt(CurrentPosition()) : CDS_NO_RECORD;
  ApplyOrder(OrderFields());
  Resync(hasRecord ? static_cast<int>(data_->PositionOf(current)) : 0);
}

// ---- Closing and saving ----

void TClientDataSet::DoClose() { CloseSteps(); }

void TClientDataSet::CloseSteps(bool afterFailedOpen) {
  const bool writes = !fileName_.empty() && file_->ClosesWrite();
  // A save that fails stops the close here: the engine data and the fields
  // stay, and the next open works on them.
  const bool keepsPacket = openCompleted_ && writes && !Destroying() && data_ != nullptr;
  const bool kept = writes && SaveToOwnFile(afterFailedOpen, keepsPacket);
  DestroyFields();
  if (keepsPacket && !kept) {
    // Serialized a second time, although the save has just done so: the
    // close's work is defined as both, and the command's time counts them,
    // so reusing the save's packet would time a cheaper close than the one
    // measured. The held packet then holds what was just written, for an
    // open that finds the file gone or empty. The file's packet is written
    // out: its memory takes the new one.
    file_->DropPacket();
    file_->SetPacket(data_->Save(CDS_FORM_BINARY));
  }
  file_->ForgetContent();
  ReleaseEngineData();
}

void TClientDataSet::ReleaseEngineData() {
  data_.reset();
  unsavedEdits_ = false;
  file_->Release();
}

namespace {

bool SameBytes(const PacketBuffer& packet, const PacketBuffer* other) {
  const std::size_t size = other != nullptr ? other->size() : 0;
  return packet.size() == size &&
         (size == 0 || std::memcmp(packet.data(), other->data(), size) == 0);
}

}  // namespace

bool TClientDataSet::SaveToOwnFile(bool afterFailedOpen, bool keepPacket) {
  // After a failed open, bytes equal to those the open has just read are
  // not written again: the file already holds them, and rewriting would
  // only detach its links, fill in its holes and, where the folder cannot
  // be written, report that instead of the open's own failure.
  using Content = DataSetFile::Content;
  const bool knowsFile = afterFailedOpen && file_->FileContent() != Content::kUnknown;
  const PacketBuffer* read =
      file_->FileContent() == Content::kHeldPacket ? file_->Packet() : nullptr;
  const cds_packet_form form = FormForFile(fileName_);
  if (data_ != nullptr && keepPacket && !knowsFile) {
    // The usual close: the file written as the engine makes it, and the
    // packet for the next open made beside it (the second serialization,
    // made on another core while the first is written).
    file_->SaveStreamed(fileName_, *data_, form);
    unsavedEdits_ = false;
    return true;
  }
  if (data_ != nullptr) {
    std::unique_ptr<PacketBuffer> packet = data_->Save(form);
    const bool same = knowsFile && SameBytes(*packet, read);
    file_->SetPacket(std::move(packet));
    if (same) {
      unsavedEdits_ = false;
      return false;
    }
  } else if (knowsFile && (read != nullptr || file_->Packet() == nullptr)) {
    return false;  // What would be written is the file's content, or nothing for an empty file.
  }
  file_->SaveHeldPacket(fileName_);
  unsavedEdits_ = false;
  return false;
}

// ---- Records ----

EngineData& TClientDataSet::RequireData() const {
  if (data_ == nullptr) DatabaseError(messages::kDataSetClosed);
  return *data_;
}

int TClientDataSet::RecordsInOrder() const {
  return data_ != nullptr ? static_cast<int>(data_->RecordCount()) : 0;
}

FieldValue TClientDataSet::RecordValue(int position, int field) const {
  return data_->Value(data_->RecordAt(static_cast<std::size_t>(position)),
                      static_cast<std::size_t>(field));
}

void TClientDataSet::CheckCanEdit() const {
  if (disableEdits_) DatabaseError(messages::kModificationsNotAllowed);
}

void TClientDataSet::CheckCanInsert() const {
  if (disableInserts_) DatabaseError(messages::kInsertsNotAllowed);
}

void TClientDataSet::CheckCanDelete() const {
  if (disableDeletes_) DatabaseError(messages::kDeletesNotAllowed);
}

int TClientDataSet::InsertRecord(int position, const std::vector<FieldValue>& values) {
  EngineData& data = RequireData();
  const cds_record_id before = position < RecordsInOrder()
                                   ? data.RecordAt(static_cast<std::size_t>(position))
                                   : CDS_NO_RECORD;
  const cds_record_id id = data.Insert(before, values);
  unsavedEdits_ = true;
  return static_cast<int>(data.PositionOf(id));
}

int TClientDataSet::ModifyRecord(int position, const std::vector<FieldValue>& values) {
  EngineData& data = RequireData();
  const cds_record_id id = data.RecordAt(static_cast<std::size_t>(position));
  data.Modify(id, values);
  unsavedEdits_ = true;
  return static_cast<int>(data.PositionOf(id));
}

void TClientDataSet::DeleteRecord(int position) {
  EngineData& data = RequireData();
  data.Remove(data.RecordAt(static_cast<std::size_t>(position)));
  unsavedEdits_ = true;
}

void TClientDataSet::DoRefresh() {
  // There is no provider to reload from: the records stay as they are.
  if (ChangeCount() > 0) DatabaseError(messages::kApplyBeforeRefresh);
  DatabaseError(messages::kMissingDataPacket);
}

}  // namespace data
