// The text fields: strings (code page 950), wide strings (UTF-16 in the
// engine), memos and blobs.

#include "UnicodeText.h"
#include "data/Fields.h"

namespace data {

// ---- Strings ----

TStringField::TStringField(TDataSet& dataSet, core::String name, int size, int index,
                           TFieldType type)
    : TField(dataSet, std::move(name), type, size, index) {
  // A field without a size still needs a column width, so 20 is used.
  SetDisplayWidth(size > 0 ? size : 20);
}

core::String TStringField::FormatValue(const FieldValue& value, bool) const {
  return core::String(value.bytes);
}

FieldValue TStringField::ParseText(const core::String& text) const {
  std::size_t keep = text.size();
  // Size counts bytes here. Longer text is cut at a character boundary: with Size 3 and two
  // double-byte characters, the first ends at 2, the second would end at 4, so 2 bytes are kept.
  if (Size() > 0 && keep > static_cast<std::size_t>(Size())) {
    keep = 0;
    for (std::size_t i = 0; i < text.size();) {
      // A lead byte at the very end has no partner and counts as a single byte, which keeps the
      // walk inside the text.
      const std::size_t width = core::IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
      if (i + width > static_cast<std::size_t>(Size())) break;
      i += width;
      keep = i;
    }
  }
  return FieldValue::Bytes(std::string(text.view().substr(0, keep)));
}

TWideStringField::TWideStringField(TDataSet& dataSet, core::String name, int size, int index)
    : TStringField(dataSet, std::move(name), size, index, TFieldType::ftWideString) {}

// The stored bytes are UTF-16, so they pass through UTF-8 to become the program's own text;
// ParseText goes the same way back.
core::String TWideStringField::FormatValue(const FieldValue& value, bool) const {
  return core::FromUtf8(Utf16LeToUtf8(value.bytes));
}

FieldValue TWideStringField::ParseText(const core::String& text) const {
  std::string utf16 = Utf8ToUtf16Le(core::ToUtf8(text));
  // Size counts UTF-16 units here, not bytes, so the cut comes after the conversion.
  if (Size() > 0) TruncateUtf16Le(utf16, static_cast<std::size_t>(Size()));
  return FieldValue::Bytes(std::move(utf16));
}

// ---- Memos and blobs ----

TBlobField::TBlobField(TDataSet& dataSet, core::String name, int index, TFieldType type)
    : TField(dataSet, std::move(name), type, 0, index) {
  SetDisplayWidth(10);
}

core::String TBlobField::FormatValue(const FieldValue& value, bool forDisplay) const {
  // Grids get a fixed marker, while Text() and AsString() still return the whole content.
  return forDisplay ? core::String("(BLOB)") : core::String(value.bytes);
}

FieldValue TBlobField::ParseText(const core::String& text) const {
  // Blob content is not cut, as these fields are built with size 0.
  return FieldValue::Bytes(text.bytes());
}

TMemoField::TMemoField(TDataSet& dataSet, core::String name, int index)
    : TBlobField(dataSet, std::move(name), index, TFieldType::ftMemo) {}

core::String TMemoField::FormatValue(const FieldValue& value, bool forDisplay) const {
  // Differs from the blob only in its marker; parsing is inherited.
  return forDisplay ? core::String("(MEMO)") : core::String(value.bytes);
}

}  // namespace data
