/*
 * Draws a study's records from the seeded generator into in-memory columns, then hands them back
 * one record at a time to fill a dataset file. Each text column is one joined string with a
 * parallel list of end offsets, so a record's text is the span between two neighbouring ends. The
 * values are drawn once, in the constructor, and later passes read the same data. Only one of the
 * two t1 forms is filled, and readers must follow the same flag to pick it.
 */
#include "study/StudyRecords.h"
#include "files/DatasetIo.h"

#include "csv/DatasetCells.h"
#include "timing/BenchSchema.h"

namespace cdstool {

namespace {
constexpr std::size_t kProgressStep = 65536;
}

StudyRecords::StudyRecords(std::size_t count, bool stringT1, std::uint64_t seed,
                           const std::function<void(std::size_t)>& progress)
    : stringT1_(stringT1) {
  if (stringT1) {
    t1End_.reserve(count);
  } else {
    t1_.reserve(count);
  }
  nameEnd_.reserve(count);
  amount_.reserve(count);
  qty_.reserve(count);
  created_.reserve(count);
  noteNull_.reserve(count);
  noteEnd_.reserve(count);
  flag_.reserve(count);
  BenchRecordGenerator generator(seed, stringT1);
  std::vector<CellValue> values;
  for (std::size_t i = 0; i < count; ++i) {
    generator.Next(values);
    if (stringT1) {
      t1Text_ += values[0].bytes;
      // The end is taken after the append: texts of 3 and 5 bytes give ends 3 and 8, so record 1
      // starts at 3 and is 5 bytes long.
      t1End_.push_back(t1Text_.size());
    } else {
      t1_.push_back(static_cast<std::int32_t>(values[0].integer));
    }
    names_ += values[1].bytes;
    nameEnd_.push_back(names_.size());
    amount_.push_back(values[2].real);
    qty_.push_back(static_cast<std::int32_t>(values[3].integer));
    created_.push_back(values[4].real);
    noteNull_.push_back(values[5].kind == CellValue::kNull ? 1 : 0);
    notes_ += values[5].bytes;  // empty for a null
    // A null pushes an end too, equal to the one before, so index i stays the same record in every
    // column.
    noteEnd_.push_back(notes_.size());
    flag_.push_back(values[6].boolean ? 1 : 0);
    // Reports at 0, 65536, 131072 and so on. The full count is not reported here; the study
    // command adds it to its own total afterwards.
    if (i % kProgressStep == 0) progress(i);
  }
}

void StudyRecords::Values(std::size_t i, std::vector<CellValue>& out) const {
  // The same vector can be passed for each record: every kind is set again, and a null note clears
  // the bytes left by the previous one.
  out.resize(7);
  if (stringT1_) {
    out[0].kind = CellValue::kBytes;
    out[0].bytes.assign(T1Text(i));
  } else {
    out[0].kind = CellValue::kInteger;
    out[0].integer = T1Integer(i);
  }
  out[1].kind = CellValue::kBytes;
  out[1].bytes.assign(Name(i));
  out[2].kind = CellValue::kFloat;
  out[2].real = Amount(i);
  out[3].kind = CellValue::kInteger;
  out[3].integer = Qty(i);
  out[4].kind = CellValue::kFloat;
  out[4].real = Created(i);
  if (NoteIsNull(i)) {
    out[5].kind = CellValue::kNull;
    out[5].bytes.clear();
  } else {
    out[5].kind = CellValue::kBytes;
    out[5].bytes.assign(Note(i));
  }
  out[6].kind = CellValue::kBoolean;
  out[6].boolean = Flag(i);
}

void WriteStudyDataset(const StudyRecords& records, const std::string& path,
                       const std::function<void(std::size_t)>& progress) {
  std::unique_ptr<data::TClientDataSet> dataSet =
      CreateDataset(BenchColumns(records.StringT1()), path);
  std::vector<CellValue> values;
  for (std::size_t i = 0; i < records.Count(); ++i) {
    records.Values(i, values);
    AppendRecord(*dataSet, values);
    if (i % kProgressStep == 0) progress(i);
  }
  SaveDataset(*dataSet, path, /*mergeChanges=*/true);
}

}  // namespace cdstool
