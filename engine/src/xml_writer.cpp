// Writes the XML form; docs/packet-format.md describes it.
#include <string>

#include "field_types.h"
#include "packet_format.h"
#include "packet_io.h"
#include "xml_text.h"

namespace engine {
namespace {

using xml::AppendEscaped;
using xml::AppendHex;

// name="text" when printable, namehex="..." otherwise.
void AppendBytesAttr(std::string* out, const char* attr, std::string_view bytes) {
  *out += ' ';
  *out += attr;
  if (xml::IsPlainBytes(bytes)) {
    *out += "=\"";
    AppendEscaped(out, bytes);
  } else {
    *out += "hex=\"";
    AppendHex(out, bytes);
  }
  *out += '"';
}

void AppendNumberAttr(std::string* out, const char* attr, int64_t v) {
  *out += ' ';
  *out += attr;
  *out += "=\"";
  xml::AppendInt(out, v);
  *out += '"';
}

// Spells a property by the kind stored with its value. Kinds other than int and double take the
// bytes branch, where the attribute name tells the encoding: the bytes 61 01 become
// valuehex="6101", because 01 is not printable.
void AppendProperty(std::string* out, const char* element, const Property& p) {
  *out += '<';
  *out += element;
  AppendBytesAttr(out, "name", p.name);
  switch (p.value.kind) {
    case CDS_VK_INT:
      *out += " kind=\"int\" value=\"";
      xml::AppendInt(out, p.value.i);
      *out += '"';
      break;
    case CDS_VK_DOUBLE:
      *out += " kind=\"double\" value=\"";
      xml::AppendDouble(out, p.value.d);
      *out += '"';
      break;
    default:
      *out += " kind=\"bytes\"";
      AppendBytesAttr(out, "value", p.value.bytes);
  }
  *out += "/>";
}

// The null test comes first because the switch below picks a union member from the column's type,
// and a null cell has no value to read there.
void AppendValue(std::string* out, const Column& column, uint32_t slot) {
  const cds_value v = column.Get(slot);
  if (v.kind == CDS_VK_NULL) {
    *out += "<v null=\"1\"/>";
    return;
  }
  switch (column.type()) {
    case CDS_FT_BOOLEAN:
      *out += v.u.i ? "<v>true</v>" : "<v>false</v>";
      return;
    case CDS_FT_FLOAT:
    case CDS_FT_CURRENCY:
    case CDS_FT_DATETIME:
      *out += "<v>";
      xml::AppendDouble(out, v.u.d);
      *out += "</v>";
      return;
    case CDS_FT_STRING:
    case CDS_FT_WIDESTRING:
    case CDS_FT_MEMO:
    case CDS_FT_BLOB: {
      // The view borrows the cell's bytes without copying them. A wide string's text is built in
      // utf8, declared out here so that it outlives the view made of it below.
      std::string_view bytes(static_cast<const char*>(v.u.bytes.data), v.u.bytes.size);
      std::string utf8;
      // Blobs go out in hexadecimal even when their bytes are printable. The letter A is the bytes
      // 41 00 in a wide column and is written as A, while a blob holding the byte 41 is written as
      // hex="41".
      const bool plain = column.type() == CDS_FT_WIDESTRING ? xml::WideToUtf8(bytes, &utf8)
                         : column.type() == CDS_FT_BLOB     ? false
                                                            : xml::IsPlainBytes(bytes);
      if (plain) {
        *out += "<v>";
        AppendEscaped(out, column.type() == CDS_FT_WIDESTRING ? std::string_view(utf8) : bytes);
        *out += "</v>";
      } else {
        *out += "<v hex=\"";
        AppendHex(out, bytes);
        *out += "\"/>";
      }
      return;
    }
    default:
      *out += "<v>";
      xml::AppendInt(out, v.u.i);
      *out += "</v>";
  }
}

// A code besides insert and modify is reported as delete, so a new log kind needs its own case
// here.
const char* LogKindName(uint8_t kind) {
  switch (kind) {
    case format::kLogInsert:
      return "insert";
    case format::kLogModify:
      return "modify";
    default:
      return "delete";
  }
}

// <fields>: one <field> per field, holding its properties when it has any.
void AppendFields(std::string* out, const Dataset& data) {
  *out += "<fields>\n";
  for (size_t f = 0; f < data.field_count(); ++f) {
    const FieldDef& def = data.column(f).def();
    *out += "<field";
    AppendBytesAttr(out, "name", def.name);
    *out += " type=\"";
    *out += TypeName(def.type);
    *out += '"';
    AppendNumberAttr(out, "size", def.size);
    AppendNumberAttr(out, "precision", def.precision);
    AppendNumberAttr(out, "flags", def.flags);
    const PropertyList& props = data.field_props(f);
    if (props.size() == 0) {
      *out += "/>\n";
      continue;
    }
    *out += ">";
    for (size_t i = 0; i < props.size(); ++i) AppendProperty(out, "prop", props.at(i));
    *out += "</field>\n";
  }
  *out += "</fields>\n";
}

void AppendParams(std::string* out, const Dataset& data) {
  *out += "<params>";
  for (size_t i = 0; i < data.params().size(); ++i) {
    *out += '\n';
    AppendProperty(out, "param", data.params().at(i));
  }
  *out += "\n</params>\n";
}

// <rows>: the rows in the order the plan saves them, the records first.
void AppendRows(std::string* out, const Dataset& data, const SavePlan& plan) {
  *out += "<rows";
  AppendNumberAttr(out, "records", plan.live);
  *out += ">\n";
  for (uint32_t r = 0; r < plan.rows; ++r) {
    // A direct plan numbers rows and slots alike; otherwise the list translates, so with slots {2,
    // 0} row 0 is read from slot 2 and row 1 from slot 0.
    const uint32_t slot = plan.direct ? r : plan.slots[r];
    *out += "<r>";
    // Cells carry no field name, so their order in the row must match the order of the field list
    // written by AppendFields.
    for (size_t f = 0; f < data.field_count(); ++f) AppendValue(out, data.column(f), slot);
    *out += "</r>\n";
  }
  *out += "</rows>\n";
}

void AppendLog(std::string* out, const SavePlan& plan) {
  *out += "<log>\n";
  for (const LogEntry& e : plan.log) {
    *out += "<change kind=\"";
    *out += LogKindName(e.kind);
    *out += '"';
    // kNoRow marks a missing reference; leaving the attribute out keeps the marker's number out of
    // the file.
    if (e.record != format::kNoRow) AppendNumberAttr(out, "record", e.record);
    if (e.image != format::kNoRow) AppendNumberAttr(out, "image", e.image);
    *out += "/>\n";
  }
  *out += "</log>\n";
}

}  // namespace

Status SaveXml(const Dataset& data, Buffer* out) {
  // One plan feeds both the rows and the log, so the two sections rest on the same choice and
  // order of rows.
  const SavePlan plan = PlanSave(data);
  std::string text;
  text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datapacket version=\"";
  xml::AppendInt(&text, format::kXmlVersion);
  text += "\">\n";
  AppendFields(&text, data);
  AppendParams(&text, data);
  AppendRows(&text, data, plan);
  AppendLog(&text, plan);
  text += "</datapacket>\n";
  // memcpy does not enlarge its target, so the buffer gets its final size first. That size is the
  // text's own length, with no terminating zero.
  out->ResizeExact(text.size());
  std::memcpy(out->data(), text.data(), text.size());
  return Status::OK();
}

}  // namespace engine
