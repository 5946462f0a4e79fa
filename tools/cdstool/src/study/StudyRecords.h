#pragma once
// The records of one size of a study, made once and held column by column,
// so that the dataset file and SQLite's table get the very same values: the
// benchmark schema's records from the seeded generator, as generate makes
// them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/CellValue.h"

namespace cdstool {

class StudyRecords {
 public:
  // `progress` is told how many records are made so far, now and then.
  StudyRecords(std::size_t count, bool stringT1, std::uint64_t seed,
               const std::function<void(std::size_t)>& progress);

  std::size_t Count() const { return amount_.size(); }
  bool StringT1() const { return stringT1_; }

  std::int32_t T1Integer(std::size_t i) const { return t1_[i]; }
  std::string_view T1Text(std::size_t i) const { return Slice(t1Text_, t1End_, i); }
  std::string_view Name(std::size_t i) const { return Slice(names_, nameEnd_, i); }
  double Amount(std::size_t i) const { return amount_[i]; }
  std::int32_t Qty(std::size_t i) const { return qty_[i]; }
  double Created(std::size_t i) const { return created_[i]; }
  bool NoteIsNull(std::size_t i) const { return noteNull_[i] != 0; }
  std::string_view Note(std::size_t i) const { return Slice(notes_, noteEnd_, i); }
  bool Flag(std::size_t i) const { return flag_[i] != 0; }

  // Record i's values, one per column of BenchColumns.
  void Values(std::size_t i, std::vector<CellValue>& out) const;

 private:
  static std::string_view Slice(const std::string& text, const std::vector<std::size_t>& ends,
                                std::size_t i) {
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(start, ends[i] - start);
  }

  bool stringT1_;
  std::vector<std::int32_t> t1_;
  std::string t1Text_;
  std::vector<std::size_t> t1End_;
  std::string names_;
  std::vector<std::size_t> nameEnd_;
  std::vector<double> amount_;
  std::vector<std::int32_t> qty_;
  std::vector<double> created_;
  std::vector<std::uint8_t> noteNull_;
  std::string notes_;
  std::vector<std::size_t> noteEnd_;
  std::vector<std::uint8_t> flag_;
};

// Writes the records as a new dataset file at `path` (system encoding),
// as generate does: base data, no logged changes.
void WriteStudyDataset(const StudyRecords& records, const std::string& path,
                       const std::function<void(std::size_t)>& progress);

}  // namespace cdstool
