#pragma once
// The comparison of two open datasets' records, walked once in step: by
// position, or by a key field with both datasets ordered on it by the
// engine, so that nothing is held beyond the two datasets' own columns and
// their orderings. What differs goes to a DiffReport as it is found.

#include <string>
#include <vector>

#include "csv/Schema.h"
#include "data/TClientDataSet.h"

namespace cdstool {

// Writes what diff finds as text lines on standard output, a block at a
// time. Positions are 1-based, in the order the walk follows.
class DiffReport {
 public:
  DiffReport(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)) {}
  void FieldsDiffer(const std::vector<std::string>& lines);
  void OnlyIn(bool inA, int position, const std::string& key, const std::string& record);
  void Changed(int positionA, int positionB, const std::string& key, const std::string& fields);
  void Flush();

 private:
  void Add(const std::string& line);
  std::string a_;
  std::string b_;
  std::string pending_;
};

// Compares `a` and `b` (open, in their default order; ordered on `key`
// here when it is not empty) and reports every difference. Returns true
// when they differ, in their fields or their records. Throws UsageError
// when `key` names no field of either.
bool DiffDatasets(data::TClientDataSet& a, data::TClientDataSet& b, const std::string& key,
                  DiffReport& report);

}  // namespace cdstool
