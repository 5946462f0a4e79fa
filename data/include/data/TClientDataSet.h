#pragma once
// TClientDataSet: a dataset whose records live in the engine and whose file
// holds one data packet. Open reads the file and loads it; close writes the
// whole data back; an ordering on field names is built at every open.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/OpenedFile.h"
#include "core/String.h"
#include "data/FieldView.h"
#include "data/FileUse.h"
#include "data/TDataSet.h"
#include "data/TDefs.h"

namespace data {

class DataSetFile;
class EngineData;

class TClientDataSet : public TDataSet {
 public:
  explicit TClientDataSet(components::TComponent* owner);
  // An open dataset is saved to its file (the close without re-serializing
  // into the held packet), and so is data kept after a failed save that
  // holds posted changes the file lacks; a save that fails here is reported
  // through the handler set with SetDestroyErrorHandler. A dataset never
  // opened, or whose open failed on the file's own data, leaves the file
  // untouched.
  ~TClientDataSet() override;
  const char* ClassName() const override { return "TClientDataSet"; }

  const core::String& FileName() const;
  void SetFileName(const core::String& fileName);
  const core::String& IndexFieldNames() const;
  // On a closed dataset: only recorded for the next open.
  void SetIndexFieldNames(const core::String& names);
  const core::String& IndexName() const;
  void SetIndexName(const core::String& name);
  TFieldDefs& FieldDefs();
  TIndexDefs& IndexDefs();
  bool StoreDefs() const;
  void SetStoreDefs(bool storeDefs);
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);

  // The count of logged changes the engine holds.
  int ChangeCount() const;

  // How the next open, the closes and the saves use the file (FileUse.h):
  // the program's hold by default; the tools read (kRead: nothing ever
  // writes the file back) or change it (kChange: a SaveToFile of the same
  // file is the only change between the read and the release).
  void SetFileUse(FileUse use);
  FileUse GetFileUse() const;

  // -- For the tools; never on the program's command path --
  // The size of the packet the last completed open loaded.
  std::size_t LoadedPacketSize() const;
  // The posted values of field `field` of the `count` records from
  // 0-based `position` on, in the order in force, into out[0..count): a
  // column read in one call, its bytes not copied (FieldView). The record
  // being edited or inserted shows its posted values, not its buffer.
  // Throws when the dataset is closed or the records run past the last.
  void ReadFieldValues(int field, std::size_t position, std::size_t count, FieldView* out) const;
  // Makes an empty open dataset from FieldDefs.
  void CreateDataSet();
  // Makes the current records the base data and empties the change log.
  void MergeChangeLog();
  // Appends many records at the end of the file's order in one go, as
  // Append, SetAsValue of each non-null value and Post would store them one
  // by one (a read-only field takes only nulls, a required one no null;
  // each is logged as a posted insertion), without the per-record edit
  // buffer and announcements. `values` holds FieldCount() values a record,
  // row after row; the call may change them (take their bytes, drop
  // records after a refused one). A
  // refused record ends the call with the refusal thrown, the records
  // before it appended: `appended` counts those of this call in any case.
  // The last record in the order in force becomes the current one.
  // `expected`: how many records the dataset is to hold once the caller's
  // appends are done, an estimate (0: none; the same for every call), so
  // that room for them is made once rather than step by step.
  // `Logging::kAsBase` makes a dataset: the records join the base data
  // unlogged, as after MergeChangeLog (ChangeCount stays 0); a dataset with
  // a logged change refuses it.
  enum class Logging { kLogged, kAsBase };
  void AppendRecords(std::vector<FieldValue>& values, std::size_t& appended,
                     std::size_t expected = 0, Logging logging = Logging::kLogged);
  // The same for values whose bytes lie in the caller's storage, which
  // must stay as it is until the call returns: nothing is copied on the
  // way to the engine.
  void AppendRecords(std::vector<FieldView>& values, std::size_t& appended,
                     std::size_t expected = 0, Logging logging = Logging::kLogged);
  // One logged change, as ChangeLog gives it.
  struct LoggedChange {
    enum Kind { kInsert = 1, kModify = 2, kDelete = 3 } kind = kInsert;
    // The record just before the change (empty for an insertion) and just
    // after it (empty for a deletion), one value per field.
    std::vector<FieldValue> before;
    std::vector<FieldValue> after;
    // The record's 0-based position in the order in force now; -1 when it
    // has since been deleted.
    int position = -1;
  };
  // Every logged change, oldest first.
  std::vector<LoggedChange> ChangeLog() const;
  // Undoes every logged change and empties the log: inserted records go,
  // modified ones get their values back, deleted ones come back at the end
  // of the file's order. The first record becomes the current one.
  void CancelUpdates();
  // Writes the whole data to `fileName` now, in the form its extension
  // chooses (".xml", lower-cased, gives the XML form).
  void SaveToFile(const core::String& fileName);
  // True when the packet the last completed open loaded was in the XML
  // form (as the engine's detect_form tells), false for the binary form.
  bool LoadedPacketIsXml() const;
  // Dataset-level optional parameters, by name; a null value removes one.
  // ParamValue is for any caller (the tool reads and writes parameters and
  // field properties with it). Its kinds are spelled as FieldValue's; a
  // kText holds a text of the code page, not a field's raw bytes.
  struct ParamValue {
    enum Kind { kNull, kInteger, kFloat, kText } kind = kNull;
    std::int64_t integer = 0;
    double real = 0;
    core::String text;
  };
  ParamValue GetOptionalParam(const core::String& name) const;
  void SetOptionalParam(const core::String& name, const ParamValue& value);
  std::vector<core::String> OptionalParamNames() const;
  // Stored field properties ("label", "width", "visible", "readonly").
  ParamValue GetFieldProperty(int field, const core::String& name) const;
  void SetFieldProperty(int field, const core::String& name, const ParamValue& value);
  std::vector<core::String> FieldPropertyNames(int field) const;

  // Receives the failure of the save made by the destructor, which cannot
  // throw. Process-wide; the application installs its error report here.
  using DestroyErrorHandler = void (*)(const core::Exception& error);
  static void SetDestroyErrorHandler(DestroyErrorHandler handler);

  bool CanModify() const override;

  // Everything below is the data layer's own and may change.
 protected:
  void DoOpen() override;
  void DoClose() override;
  int RecordsInOrder() const override;
  FieldValue RecordValue(int position, int field) const override;
  void CheckCanEdit() const override;
  void CheckCanInsert() const override;
  void CheckCanDelete() const override;
  int InsertRecord(int position, const std::vector<FieldValue>& values) override;
  int ModifyRecord(int position, const std::vector<FieldValue>& values) override;
  void DeleteRecord(int position) override;
  void DoRefresh() override;

 private:
  void LoadHeldPacket();
  // Drops the packet the open has loaded, before the open's sort.
  void ReleaseLoadedPacket();
  void BuildFromEngine();
  // The fields the open orders on, none for the default order; throws for a
  // name that is no field or an index that is not defined.
  std::vector<std::size_t> OrderFields();
  void ApplyOrder(const std::vector<std::size_t>& fields);
  // The close after the state turned inactive: save, release.
  // `afterFailedOpen`: the clean-up of an open that read the file.
  void CloseSteps(bool afterFailedOpen = false);
  // True when it made the packet the close keeps (`keepPacket`) too.
  bool SaveToOwnFile(bool afterFailedOpen, bool keepPacket = false);
  void ReleaseEngineData();
  EngineData& RequireData() const;
  void ReorderOpenDataSet();

  core::String fileName_;
  core::String indexFieldNames_;
  core::String indexName_;
  bool orderByFields_ = false;
  TFieldDefs fieldDefs_;
  TIndexDefs indexDefs_;
  bool storeDefs_ = true;
  bool readOnly_ = false;
  // The file: its read, its packet, its lock and its saves.
  std::unique_ptr<DataSetFile> file_;
  std::unique_ptr<EngineData> data_;
  bool openCompleted_ = false;
  bool creating_ = false;  // CreateDataSet: the open reads no file
  bool disableEdits_ = false;
  bool disableInserts_ = false;
  bool disableDeletes_ = false;
  bool loadedXml_ = false;  // the form of the packet the last load took
  std::size_t loadedSize_ = 0;
  // Posted changes in the engine data that no save has written yet.
  bool unsavedEdits_ = false;
};

}  // namespace data
