// The field object for each engine type.

#include "data/Fields.h"

namespace data {

namespace {

using Factory = std::unique_ptr<TField> (*)(TDataSet&, const TFieldDef&, int);

template <typename Field>
std::unique_ptr<TField> Plain(TDataSet& dataSet, const TFieldDef& def, int index) {
  return std::make_unique<Field>(dataSet, def.Name, index);
}

// The string classes take the definition's size as well.
template <typename Field>
std::unique_ptr<TField> Sized(TDataSet& dataSet, const TFieldDef& def, int index) {
  // The size goes between name and index, the argument order of the string constructors, so the
  // two templates cannot be exchanged.
  return std::make_unique<Field>(dataSet, def.Name, def.Size, index);
}

// The class of each type; a type the program does not know reads as a string.
Factory FactoryFor(TFieldType type) {
  // There is no default label, so a compiler that checks enum switches can point out a new type
  // left without a case. A type without a case falls through to the string factory below.
  switch (type) {
    case TFieldType::ftWideString:
      return Sized<TWideStringField>;
    case TFieldType::ftSmallint:
      return Plain<TSmallintField>;
    case TFieldType::ftInteger:
      return Plain<TIntegerField>;
    case TFieldType::ftLargeint:
      return Plain<TLargeintField>;
    case TFieldType::ftWord:
      return Plain<TWordField>;
    case TFieldType::ftAutoInc:
      return Plain<TAutoIncField>;
    case TFieldType::ftBoolean:
      return Plain<TBooleanField>;
    case TFieldType::ftFloat:
      return Plain<TFloatField>;
    case TFieldType::ftCurrency:
      return Plain<TCurrencyField>;
    case TFieldType::ftDate:
      return Plain<TDateField>;
    case TFieldType::ftTime:
      return Plain<TTimeField>;
    case TFieldType::ftDateTime:
      return Plain<TDateTimeField>;
    case TFieldType::ftMemo:
      return Plain<TMemoField>;
    case TFieldType::ftBlob:
      return Plain<TBlobField>;
    case TFieldType::ftString:
    case TFieldType::ftUnknown:
      break;
  }
  return Sized<TStringField>;
}

}  // namespace

// FactoryFor yields a plain function pointer, called at once with the same arguments. The flags
// follow through setters because the constructors do not take them. Hidden is applied in one
// direction: a definition that is not hidden leaves the visibility the constructor gave.
std::unique_ptr<TField> MakeField(TDataSet& dataSet, const TFieldDef& def, int index) {
  std::unique_ptr<TField> field = FactoryFor(def.DataType)(dataSet, def, index);
  field->SetRequired(def.Required);
  field->SetReadOnly(def.ReadOnly);
  if (def.Hidden) field->SetVisible(false);
  return field;
}

}  // namespace data
