// The field object for each engine type.

#include "data/Fields.h"

namespace data {

std::unique_ptr<TField> MakeField(TDataSet& dataSet, const TFieldDef& def, int index) {
  std::unique_ptr<TField> field;
  switch (def.DataType) {
    case TFieldType::ftWideString:
      field = std::make_unique<TWideStringField>(dataSet, def.Name, def.Size, index);
      break;
    case TFieldType::ftSmallint:
      field = std::make_unique<TSmallintField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftInteger:
      field = std::make_unique<TIntegerField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftLargeint:
      field = std::make_unique<TLargeintField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftWord:
      field = std::make_unique<TWordField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftAutoInc:
      field = std::make_unique<TAutoIncField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftBoolean:
      field = std::make_unique<TBooleanField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftFloat:
      field = std::make_unique<TFloatField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftCurrency:
      field = std::make_unique<TCurrencyField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftDate:
      field = std::make_unique<TDateField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftTime:
      field = std::make_unique<TTimeField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftDateTime:
      field = std::make_unique<TDateTimeField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftMemo:
      field = std::make_unique<TMemoField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftBlob:
      field = std::make_unique<TBlobField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftString:
    case TFieldType::ftUnknown:
      field = std::make_unique<TStringField>(dataSet, def.Name, def.Size, index);
      break;
  }
  field->SetRequired(def.Required);
  field->SetReadOnly(def.ReadOnly);
  if (def.Hidden) field->SetVisible(false);
  return field;
}

}  // namespace data
