// TField: the base of every field class. Values come from the dataset (its
// current record, the edit buffer while editing); the derived classes give
// the conversions to and from text.

#include "data/TField.h"

#include <cmath>

#include "DataMessages.h"
#include "FieldText.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "data/TDataSet.h"

namespace data {

TField::TField(TDataSet& dataSet, core::String fieldName, TFieldType type, int size, int index)
    : dataSet_(dataSet),
      fieldName_(std::move(fieldName)),
      type_(type),
      size_(size),
      index_(index) {}

void TField::SetDisplayLabel(const core::String& label) {
  if (label == displayLabel_) return;
  displayLabel_ = label;
  LayoutChanged();
}

// An empty label means none was set, so the field name stands in, in error messages as well.
const core::String& TField::DisplayName() const {
  return displayLabel_.empty() ? fieldName_ : displayLabel_;
}

void TField::SetDisplayWidth(int characters) {
  if (characters == displayWidth_) return;
  displayWidth_ = characters;
  LayoutChanged();
}

void TField::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  LayoutChanged();
}

void TField::LayoutChanged() {
  // A closed dataset announces no layout changes; the new setting is simply kept.
  if (dataSet_.Active()) dataSet_.Announce(TDataSet::Event::kLayoutChanged);
}

// The field holds no value itself. CurrentValue picks the edit buffer or the current record, so
// each read follows the dataset's position and state.
FieldValue TField::Value() const { return dataSet_.CurrentValue(index_); }

// The setters all end here, so this one test covers text, numbers, Booleans and Clear alike. It
// runs before the dataset is asked to store anything.
void TField::Store(FieldValue value) {
  if (readOnly_) {
    throw core::EDatabaseError(core::Format(messages::kFieldReadOnly, DisplayName().c_str()));
  }
  dataSet_.StoreValue(*this, std::move(value));
}

bool TField::IsNull() const { return Value().IsNull(); }

core::String TField::DisplayText() const {
  const FieldValue value = Value();
  // Null never reaches FormatValue, so derived classes need not handle it. The flag true asks for
  // the display form, which may differ from the text for editing.
  return value.IsNull() ? NullDisplayText() : FormatValue(value, true);
}

core::String TField::Text() const {
  const FieldValue value = Value();
  return value.IsNull() ? core::String() : FormatValue(value, false);
}

core::String TField::DisplayTextAt(int row) const {
  // Reads a view row without moving the dataset, so a row being edited or inserted shows its
  // buffer.
  const FieldValue value = dataSet_.ViewValue(row, index_);
  return value.IsNull() ? NullDisplayText() : FormatValue(value, true);
}

void TField::SetText(const core::String& text) {
  // State and read-only refusals come before the conversion, so a browse
  // state assignment never reports a conversion message.
  if (dataSet_.State() != TDataSetState::dsEdit && dataSet_.State() != TDataSetState::dsInsert) {
    // This throws, so the conversion below is never reached outside an edit.
    dataSet_.DatabaseError(messages::kNotEditing);
  }
  // Empty text means null for every field type and is never given to ParseText.
  Store(text.empty() ? FieldValue::Null() : ParseText(text));
}

bool TField::IsValidChar(unsigned char /*ch*/) const { return true; }

core::String TField::AsString() const { return Text(); }

std::int64_t TField::AsLargeInt() const {
  const FieldValue value = Value();
  switch (value.kind) {
    case FieldValue::kInteger:
      return value.i;
    case FieldValue::kFloat:
      // The limit lies just under the largest 64-bit integer, about 9.223e18, because llround has
      // no defined result beyond it. NaN and infinities are refused as well.
      if (!std::isfinite(value.d) || std::fabs(value.d) >= 9.2e18) {
        throw core::EConvertError(
            core::Format(messages::kInvalidInteger, core::FloatToStr(value.d).c_str()));
      }
      // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
      return std::llround(value.d);
    case FieldValue::kBytes: {
      std::int64_t parsed = 0;
      if (ParseWholeNumber(value.bytes, parsed) != NumberText::kOk) {
        throw core::EConvertError(core::Format(messages::kInvalidInteger, value.bytes.c_str()));
      }
      return parsed;
    }
    case FieldValue::kNull:
      break;
  }
  // Null reads as 0, so a caller that must tell it from a real zero asks IsNull first.
  return 0;
}

double TField::AsFloat() const {
  const FieldValue value = Value();
  switch (value.kind) {
    case FieldValue::kInteger:
      return static_cast<double>(value.i);
    case FieldValue::kFloat:
      return value.d;
    case FieldValue::kBytes: {
      double parsed = 0;
      if (!ParseDecimal(value.bytes, parsed)) {
        throw core::EConvertError(core::Format(messages::kInvalidFloat, value.bytes.c_str()));
      }
      return parsed;
    }
    case FieldValue::kNull:
      break;
  }
  return 0;
}

bool TField::AsBoolean() const {
  const FieldValue value = Value();
  switch (value.kind) {
    case FieldValue::kInteger:
      return value.i != 0;
    case FieldValue::kFloat:
      return value.d != 0;
    case FieldValue::kBytes:
      // Just these two spellings are true; other text, such as "TRUE" or "1", reads as false
      // without an error.
      return value.bytes == "True" || value.bytes == "true";
    case FieldValue::kNull:
      break;
  }
  return false;
}

// The default conversions go through text, so the derived class's ParseText applies its own
// checks: 42 arrives there as "42". A class can override them to skip that detour.
FieldValue TField::FromInteger(std::int64_t value) const {
  return ParseText(core::Format("%lld", static_cast<long long>(value)));
}

FieldValue TField::FromFloat(double value) const {
  return ParseText(core::FloatToStr(value, core::DefaultFormatSettings()));
}

FieldValue TField::FromBoolean(bool value) const { return ParseText(value ? "True" : "False"); }

void TField::SetAsLargeInt(std::int64_t value) { Store(FromInteger(value)); }
void TField::SetAsFloat(double value) { Store(FromFloat(value)); }
void TField::SetAsBoolean(bool value) { Store(FromBoolean(value)); }
void TField::Clear() { Store(FieldValue::Null()); }

}  // namespace data
