#pragma once
// Enumerations shared by the dataset classes and the browsing controls.

namespace data {

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsOpening };

enum class TFieldType {
  ftUnknown,
  ftString,
  ftWideString,
  ftSmallint,
  ftInteger,
  ftLargeint,
  ftWord,
  ftAutoInc,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftDate,
  ftTime,
  ftDateTime,
  ftMemo,
  ftBlob
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

}  // namespace data
