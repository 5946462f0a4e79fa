/*
 * Compares two datasets in a single forward pass, much as a merge of two sorted lists does.
 * DiffDatasets first checks that the fields match, then orders both sides if a key is given and
 * starts a Walk over each. Comparison looks at the two current records, reports what differs and
 * moves on one walk or both. The lines gather in DiffReport, whose owner must call Flush at the
 * end.
 */
#include "changes/RecordDiff.h"

#include "changes/RecordValues.h"
#include "csv/DatasetCells.h"
#include "files/OutputFile.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// 1,048,576 bytes. The test comes after a line is added, so a block can exceed this by part of a
// line.
constexpr std::size_t kFlushBytes = 1 << 20;

// The differences between the two field lists, one line each; none when
// they are the same.
std::vector<std::string> FieldDifferences(const std::vector<CsvColumn>& a,
                                          const std::vector<CsvColumn>& b) {
  std::vector<std::string> lines;
  if (a.size() != b.size()) {
    lines.push_back("A has " + std::to_string(a.size()) + " fields, B has " +
                    std::to_string(b.size()));
  }
  // Goes only as far as the shorter list; the fields beyond it show up in the count line alone.
  for (std::size_t f = 0; f < a.size() && f < b.size(); ++f) {
    const std::string where = "field " + std::to_string(f + 1);
    // A field whose name differs gets no second line for its type or size.
    if (a[f].name != b[f].name) {
      lines.push_back(where + ": " + a[f].utf8Name + " in A, " + b[f].utf8Name + " in B");
    } else if (a[f].type != b[f].type || a[f].size != b[f].size) {
      lines.push_back(where + " (" + a[f].utf8Name + "): " + ColumnTypeName(a[f].type, a[f].size) +
                      " in A, " + ColumnTypeName(b[f].type, b[f].size) + " in B");
    }
  }
  return lines;
}

// One dataset walked forward, a record at a time, in the order in force.
class Walk {
 public:
  // The record count is taken once and the first record is read at once, so the dataset's ordering
  // must be set before a Walk is made and its records left alone while it lives.
  explicit Walk(data::TClientDataSet& dataSet)
      : dataSet_(dataSet), count_(dataSet.RecordCount()), values_(dataSet.FieldCount()) {
    dataSet_.First();
    Read();
  }
  bool AtEnd() const { return position_ >= count_; }
  int Position() const { return position_; }
  const std::vector<data::FieldValue>& Values() const { return values_; }
  void Advance() {
    dataSet_.Next();
    // The position moves before Read, whose end test then keeps it from reading past the last
    // record.
    ++position_;
    Read();
  }

 private:
  void Read() {
    // At the end the last record's values stay in place, so callers must ask AtEnd before they use
    // Values.
    if (AtEnd()) return;
    for (std::size_t f = 0; f < values_.size(); ++f) {
      values_[f] = dataSet_.Fields(static_cast<int>(f)).AsValue();
    }
  }
  data::TClientDataSet& dataSet_;
  int count_;
  int position_ = 0;
  std::vector<data::FieldValue> values_;
};

class Comparison {
 public:
  Comparison(std::vector<CsvColumn> columns, int keyField, DiffReport& report)
      : columns_(std::move(columns)), keyField_(keyField), report_(report) {}

  // Each round moves at least one walk forward, so the loop ends. With keys 1, 2, 4 in A and 2, 3,
  // 4 in B, it reports 1 as only in A, pairs the 2s, reports 3 as only in B and pairs the 4s.
  // Repeated keys pair one to one in order: 5, 5 against a single 5 gives one pair and one record
  // only in A.
  bool Run(Walk& a, Walk& b) {
    while (!a.AtEnd() || !b.AtEnd()) {
      // A side that has ended counts as sorting last, so the rest of the other side is reported as
      // only there, and its leftover values are never compared.
      const int order = a.AtEnd() ? 1 : b.AtEnd() ? -1 : KeyOrder(a.Values(), b.Values());
      if (order < 0) {
        OnlyIn(true, a);
      } else if (order > 0) {
        OnlyIn(false, b);
      } else {
        Pair(a, b);
      }
    }
    return differ_;
  }

 private:
  int KeyOrder(const std::vector<data::FieldValue>& a, const std::vector<data::FieldValue>& b) {
    // Without a key any two records count as equal, which pairs them by position.
    return keyField_ < 0 ? 0 : CompareValues(a[keyField_], b[keyField_]);
  }

  std::string Key(const std::vector<data::FieldValue>& values) const {
    if (keyField_ < 0) return {};
    return columns_[keyField_].utf8Name + "=" +
           ValueText(columns_[keyField_], values[keyField_]).value_or("null");
  }

  void OnlyIn(bool inA, Walk& walk) {
    differ_ = true;
    // The report has to come before Advance, which overwrites the values it shows.
    report_.OnlyIn(inA, walk.Position() + 1, Key(walk.Values()),
                   RecordText(columns_, walk.Values()));
    walk.Advance();
  }

  void Pair(Walk& a, Walk& b) {
    std::string fields;
    for (std::size_t f = 0; f < columns_.size(); ++f) {
      const data::FieldValue& before = a.Values()[f];
      const data::FieldValue& after = b.Values()[f];
      if (SameValue(before, after)) continue;
      if (!fields.empty()) fields += "; ";
      fields += columns_[f].utf8Name + ": " + ValueText(columns_[f], before).value_or("null") +
                " \u2192 " + ValueText(columns_[f], after).value_or("null");
    }
    // The text is empty only when no field differed, so it also serves as the test for a change.
    if (!fields.empty()) {
      differ_ = true;
      report_.Changed(a.Position() + 1, b.Position() + 1, Key(a.Values()), fields);
    }
    a.Advance();
    b.Advance();
  }

  std::vector<CsvColumn> columns_;
  int keyField_;
  DiffReport& report_;
  bool differ_ = false;
};

}  // namespace

void DiffReport::Add(const std::string& line) {
  pending_ += line;
  pending_ += '\n';
  if (pending_.size() >= kFlushBytes) Flush();
}

void DiffReport::Flush() {
  if (pending_.empty()) return;
  WriteStandardOutput(pending_);
  pending_.clear();
}

void DiffReport::FieldsDiffer(const std::vector<std::string>& lines) {
  Add("the fields differ (A: " + a_ + ", B: " + b_ + "):");
  for (const std::string& line : lines) Add("  " + line);
}

void DiffReport::OnlyIn(bool inA, int position, const std::string& key, const std::string& record) {
  std::string line = std::string("only in ") + (inA ? a_ : b_) + " at " + std::to_string(position);
  if (!key.empty()) line += " (" + key + ")";
  Add(line + ": " + record);
}

void DiffReport::Changed(int positionA, int positionB, const std::string& key,
                         const std::string& fields) {
  std::string line = "changed at " + std::to_string(positionA);
  // With a key the same record can sit at different places, as in "changed at 3 in A, 4 in B";
  // equal positions are given once.
  if (positionB != positionA) line += " in A, " + std::to_string(positionB) + " in B";
  if (!key.empty()) line += " (" + key + ")";
  Add(line + ": " + fields);
}

bool DiffDatasets(data::TClientDataSet& a, data::TClientDataSet& b, const std::string& key,
                  DiffReport& report) {
  std::vector<CsvColumn> columns = DatasetColumns(a);
  const std::vector<std::string> differences = FieldDifferences(columns, DatasetColumns(b));
  if (!differences.empty()) {
    report.FieldsDiffer(differences);
    // Records are not compared when the fields differ, as the columns of A are used to read both
    // sides.
    return true;
  }
  int keyField = -1;
  if (!key.empty()) {
    // The index found in A serves for both datasets, since their field lists have just been found
    // equal.
    keyField = KeyField(a, key, "A");
    KeyField(b, key, "B");
    const core::String name = a.Fields(keyField).FieldName();
    // Both sides must be in ascending key order before the walks start, and that order must agree
    // with CompareValues; otherwise records with equal keys would pass each other and be reported
    // as missing.
    a.SetIndexFieldNames(name);
    b.SetIndexFieldNames(name);
  }
  Walk walkA(a);
  Walk walkB(b);
  return Comparison(std::move(columns), keyField, report).Run(walkA, walkB);
}

}  // namespace cdstool
