#pragma once
// TField: one column of an open dataset. Values are those of the dataset's
// current record (the edit buffer while editing or inserting). One derived
// class per engine type lives in data/Fields.h; the browsing controls use
// only this base.

#include <cstdint>
#include <optional>
#include <utility>

#include "core/String.h"
#include "data/DataTypes.h"
#include "data/FieldValue.h"

namespace data {

class TDataSet;

class TField {
 public:
  TField(TDataSet& dataSet, core::String fieldName, TFieldType type, int size, int index);
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  virtual const char* ClassName() const = 0;

  TDataSet& DataSet() const { return dataSet_; }
  const core::String& FieldName() const { return fieldName_; }
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }
  // Position in the dataset's field list.
  int Index() const { return index_; }

  // The label as set; empty means "use FieldName".
  const core::String& DisplayLabel() const { return displayLabel_; }
  void SetDisplayLabel(const core::String& label);
  // The caption a control shows: DisplayLabel, or FieldName when empty.
  const core::String& DisplayName() const;
  // Width in characters.
  int DisplayWidth() const { return displayWidth_; }
  void SetDisplayWidth(int characters);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  // Numbers are right-justified, everything else left-justified.
  virtual TAlignment Alignment() const { return TAlignment::taLeftJustify; }

  // Value of the current record.
  bool IsNull() const;
  // The text a grid cell shows, and the text an editor starts from.
  core::String DisplayText() const;
  core::String Text() const;
  // Converts `text` with the field's own rules and stores it in the edit
  // buffer; the empty text stores null. Throws EConvertError (a text that
  // does not convert) or EDatabaseError (out of range; dataset not in edit
  // or insert state; read-only field), the field's own message.
  void SetText(const core::String& text);
  // Whether the field accepts `ch` while the user types (a letter in a
  // number field is refused). Bytes of double-byte characters are asked by
  // their lead byte.
  virtual bool IsValidChar(unsigned char ch) const;

  // Typed access, for tools and tests. Getters of a null value give 0,
  // false or the empty text. Setters store into the edit buffer.
  core::String AsString() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  void SetAsString(const core::String& value) { SetText(value); }
  void SetAsLargeInt(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void Clear();
  // The value as the engine holds it, for the tools: a day number for a
  // date, milliseconds for a time, day number plus fraction of the day for a
  // date-time, 0/1 for a boolean, the bytes of a string (code page 950;
  // UTF-16LE for a wide string), memo or blob. The empty text is empty, not
  // null. SetAsValue stores such a value as it is, with no conversion or
  // cutting (the caller gives the kind and form the field's type holds).
  FieldValue AsValue() const { return Value(); }
  void SetAsValue(FieldValue value) { Store(std::move(value)); }

  // Text of this field in the record at a 0-based row of the controls' view
  // (TDataSet::ViewRowCount); O(1).
  core::String DisplayTextAt(int row) const;

  // Everything below is the data layer's own and may change; the browsing
  // controls and the tools use only the public members above.
 protected:
  // The field's own conversions (data/Fields.h). FormatValue gets a value
  // that is not null; ParseText a text that is not empty, and throws the
  // field's message when the text does not convert or is out of range.
  virtual core::String FormatValue(const FieldValue& value, bool forDisplay) const = 0;
  virtual FieldValue ParseText(const core::String& text) const = 0;
  // Typed stores; the defaults go through ParseText.
  virtual FieldValue FromInteger(std::int64_t value) const;
  virtual FieldValue FromFloat(double value) const;
  virtual FieldValue FromBoolean(bool value) const;
  // What a null value shows in a cell.
  virtual core::String NullDisplayText() const { return {}; }
  // Stores into the dataset's edit buffer after the state and read-only
  // checks.
  void Store(FieldValue value);
  FieldValue Value() const;
  // Announces a change of label, width or visibility to the links.
  void LayoutChanged();

 private:
  TDataSet& dataSet_;
  core::String fieldName_;
  TFieldType type_;
  int size_;
  int index_;
  core::String displayLabel_;
  int displayWidth_ = 10;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
};

}  // namespace data
