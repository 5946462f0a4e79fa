#pragma once
// The field classes, one per engine type. Each gives its display and edit
// text, its conversion from text with its own messages, its range, its
// alignment and the characters it accepts while the user types.

#include <cstdint>
#include <memory>

#include "data/TDefs.h"
#include "data/TField.h"

namespace data {

class TStringField : public TField {
 public:
  TStringField(TDataSet& dataSet, core::String name, int size, int index,
               TFieldType type = TFieldType::ftString);
  const char* ClassName() const override { return "TStringField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  // Longer texts are cut to Size() bytes, never inside a double-byte character.
  FieldValue ParseText(const core::String& text) const override;
};

// UTF-16 in the engine, code page 950 at the controls.
class TWideStringField : public TStringField {
 public:
  TWideStringField(TDataSet& dataSet, core::String name, int size, int index);
  const char* ClassName() const override { return "TWideStringField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
};

// Whole numbers within [Min(), Max()].
class TIntegerFieldBase : public TField {
 public:
  TIntegerFieldBase(TDataSet& dataSet, core::String name, TFieldType type, int index,
                    std::int64_t min, std::int64_t max, int width);
  TAlignment Alignment() const override { return TAlignment::taRightJustify; }
  bool IsValidChar(unsigned char ch) const override;
  std::int64_t Min() const { return min_; }
  std::int64_t Max() const { return max_; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
  FieldValue FromInteger(std::int64_t value) const override;
  FieldValue FromFloat(double value) const override;
  FieldValue FromBoolean(bool value) const override { return FromInteger(value ? 1 : 0); }

 private:
  [[noreturn]] void RangeError(const core::String& valueText) const;
  std::int64_t min_;
  std::int64_t max_;
};

class TSmallintField : public TIntegerFieldBase {
 public:
  TSmallintField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TSmallintField"; }
};

class TIntegerField : public TIntegerFieldBase {
 public:
  TIntegerField(TDataSet& dataSet, core::String name, int index,
                TFieldType type = TFieldType::ftInteger);
  const char* ClassName() const override { return "TIntegerField"; }
};

class TLargeintField : public TIntegerFieldBase {
 public:
  TLargeintField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TLargeintField"; }
};

class TWordField : public TIntegerFieldBase {
 public:
  TWordField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TWordField"; }
};

// The engine numbers a new record when the field is left null.
class TAutoIncField : public TIntegerField {
 public:
  TAutoIncField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TAutoIncField"; }
};

// "True" / "False"; any leading part of either is accepted, in any case.
class TBooleanField : public TField {
 public:
  TBooleanField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TBooleanField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
  FieldValue FromInteger(std::int64_t value) const override;
  FieldValue FromBoolean(bool value) const override { return FieldValue::Integer(value ? 1 : 0); }
};

// The general number format with 15 digits and the user's decimal separator.
class TFloatField : public TField {
 public:
  TFloatField(TDataSet& dataSet, core::String name, int index,
              TFieldType type = TFieldType::ftFloat);
  const char* ClassName() const override { return "TFloatField"; }
  TAlignment Alignment() const override { return TAlignment::taRightJustify; }
  bool IsValidChar(unsigned char ch) const override;

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
  FieldValue FromInteger(std::int64_t value) const override;
  FieldValue FromFloat(double value) const override;
};

// Shown with two decimals; edited in the general format.
class TCurrencyField : public TFloatField {
 public:
  TCurrencyField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TCurrencyField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
};

// "yyyy/mm/dd"; typed as year, month and day separated by "/", "-" or ".".
class TDateField : public TField {
 public:
  TDateField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TDateField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
  // A day number.
  FieldValue FromInteger(std::int64_t value) const override { return FieldValue::Integer(value); }
};

// "hh:nn:ss", with ".zzz" when there are milliseconds.
class TTimeField : public TField {
 public:
  TTimeField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TTimeField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
  // Milliseconds since midnight.
  FieldValue FromInteger(std::int64_t value) const override;
};

// "yyyy/mm/dd hh:nn:ss"; the time part may be left out when typing.
class TDateTimeField : public TField {
 public:
  TDateTimeField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TDateTimeField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
  // A day number plus the fraction of the day.
  FieldValue FromFloat(double value) const override;
  FieldValue FromInteger(std::int64_t value) const override;
};

// Cells show "(BLOB)" ("(Blob)" when null); the edit text is the bytes.
class TBlobField : public TField {
 public:
  TBlobField(TDataSet& dataSet, core::String name, int index, TFieldType type = TFieldType::ftBlob);
  const char* ClassName() const override { return "TBlobField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  FieldValue ParseText(const core::String& text) const override;
  core::String NullDisplayText() const override { return "(Blob)"; }
};

// Cells show "(MEMO)" ("(Memo)" when null); the edit text is the memo.
class TMemoField : public TBlobField {
 public:
  TMemoField(TDataSet& dataSet, core::String name, int index);
  const char* ClassName() const override { return "TMemoField"; }

 protected:
  core::String FormatValue(const FieldValue& value, bool forDisplay) const override;
  core::String NullDisplayText() const override { return "(Memo)"; }
};

// The field object for a definition, at position `index` of the dataset.
std::unique_ptr<TField> MakeField(TDataSet& dataSet, const TFieldDef& def, int index);

}  // namespace data
