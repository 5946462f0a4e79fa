// Reads the XML form with expat. Document type declarations, and with them
// every entity declaration, are refused outright.
#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "field_types.h"
#include "packet_format.h"
#include "packet_io.h"
#include "xml_attributes.h"
#include "xml_text.h"

namespace engine {
namespace {

// A slot is as wide as its field's declared size whatever it holds, so the
// slots are bounded by rows: the rows a document holds justify theirs, and
// no room is made for rows the rest of the document cannot hold. (Memo and
// blob values take a small multiple of their text.) The shortest text of a row is
// "<r>", "</r>" and a "<v/>" a field.
constexpr uint64_t kRowTextFloor = 7;
// A row of three fields thus takes at least 7 + 3 * 4 = 19 bytes of text.
constexpr uint64_t kValueTextFloor = 4;
// Rows the columns first make room for; the room then doubles.
constexpr uint32_t kFirstRoom = 16;

// The element the reader is inside; kTop is before the root and kDone after its end. The leaves
// prop, param and change have no state here and are counted in depth_in_leaf_ instead.
enum class Where { kTop, kPacket, kFields, kField, kParams, kRows, kRow, kValue, kLog, kDone };

std::string Num(uint64_t n) { return std::to_string(n); }

// Builds a dataset in one pass, driven by expat's callbacks. Field definitions are collected first
// and become the dataset at </fields>; parameters and finished rows then go straight into it, and
// the change log is held back until the packet's end. One object reads one packet, since its state
// is not reset and the dataset is moved out.
class XmlReader {
 public:
  explicit XmlReader(size_t size) : size_(size) {}

  Status Read(const uint8_t* packet, size_t size, std::unique_ptr<Dataset>* out) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) return Status::NoMemory();
    // The callbacks need the parser for line numbers, the byte position and stopping, so it is set
    // before parsing starts.
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &XmlReader::OnStart, &XmlReader::OnEnd);
    XML_SetCharacterDataHandler(parser, &XmlReader::OnText);
    XML_SetStartDoctypeDeclHandler(parser, &XmlReader::OnDoctype);
    XML_SetEntityDeclHandler(parser, &XmlReader::OnEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    size_t done = 0;
    bool ok = true;
    do {
      // XML_Parse takes an int length, hence pieces of at most 1 MiB: 2.5 MiB goes in as 1, 1 and
      // 0.5, the last flagged as final. An empty packet still gets one final call, in which expat
      // reports the missing root.
      const size_t piece = std::min<size_t>(size - done, 1 << 20);
      const bool last = done + piece == size;
      ok = XML_Parse(parser, reinterpret_cast<const char*>(packet + done), static_cast<int>(piece),
                     last) == XML_STATUS_OK;
      done += piece;
    } while (ok && done < size);
    // Stopping the parser also makes XML_Parse fail, so expat's own error is used just when no
    // callback has recorded one. The line and error code must be read before the parser is freed.
    if (!ok && status_.ok()) {
      status_ = Status::Corruption("XML line " + Num(XML_GetCurrentLineNumber(parser)) + ": " +
                                   XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
    if (!status_.ok()) return status_;
    if (where_ != Where::kDone) return Status::Corruption("the XML packet ends early");
    *out = std::move(data_);
    return Status::OK();
  }

 private:
  // Records the first failure and stops the parser.
  void Fail(const std::string& what) {
    // Expat may still deliver some callbacks after a stop, and these must not replace the first
    // message.
    if (!status_.ok()) return;
    status_ =
        Status::Corruption("XML line " + Num(XML_GetCurrentLineNumber(parser_)) + ": " + what);
    XML_StopParser(parser_, XML_FALSE);
  }

  // Reports a failed attribute or value reading; passes success on.
  bool Checked(bool ok) {
    // The xml:: helpers leave their reason in error_; here it gains the line number and ends the
    // parse.
    if (!ok) Fail(error_);
    return ok;
  }
  static const char* Attr(const char** attrs, const char* name) {
    return xml::FindAttr(attrs, name);
  }
  bool BytesAttr(const char** attrs, const std::string& name, std::string* out) {
    return Checked(xml::BytesAttr(attrs, name, out, &error_));
  }
  bool NumberAttr(const char** attrs, const char* name, int64_t lo, int64_t hi, int64_t* out) {
    return Checked(xml::NumberAttr(attrs, name, lo, hi, out, &error_));
  }
  bool PropertyFrom(const char** attrs, Property* p) {
    return Checked(xml::PropertyAttrs(attrs, p, &error_));
  }

  bool AddProperty(PropertyList* list, const Property& p) {
    if (list->AddNew(p.name, p.value)) return true;
    Fail("the property '" + p.name + "' is repeated");
    return false;
  }

  // Called at </fields>, before parameters and rows need the dataset. The definitions are moved
  // away, so defs_ is of no use afterwards.
  bool MakeDataset() {
    Status s = Dataset::Create(std::move(defs_), true, &data_);
    if (!s.ok()) {
      // The general prefix is cut off so that the reason reads on directly after the line number.
      Fail(s.message().substr(std::strlen("Invalid data packet: ")));
      return false;
    }
    // field_props_ runs parallel to the definitions, one list per field in the same order.
    for (size_t f = 0; f < field_props_.size(); ++f)
      data_->field_props(f) = std::move(field_props_[f]);
    return true;
  }

  // The rows the document can hold at most: the one being read and as many
  // more as the text after it has room for, at their shortest.
  uint64_t RowsTheTextCanHold() const {
    // Expat gives a negative index when it has no position. Taking 0 then counts the whole packet
    // as still to come, which can only make the bound larger.
    const uint64_t at =
        static_cast<uint64_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(parser_)));
    const uint64_t left = size_ > at ? size_ - at : 0;
    const uint64_t row_text = kRowTextFloor + kValueTextFloor * data_->field_count();
    // With 10 rows read, three fields and 1900 bytes left, this is 10 + 1 + 1900 / 19 = 111.
    return uint64_t{rows_} + 1 + left / row_text;
  }

  // Makes room for one more row. The columns grow ahead of the rows (16
  // rows, then doubling), but never past the rows the document can still
  // hold: the slots never take more than twice what the rows read need, or
  // than the rows the rest of the text could describe.
  void MakeRoomForRow() {
    if (rows_ < reserved_rows_) return;
    // After 16 rows the doubled room is 32, but if the text can hold just 20 rows it is 20. The
    // result exceeds rows_ in each case: the text bound includes the current row, and AppendRow
    // has already refused a row count at the last limit.
    const uint64_t room = std::min<uint64_t>({std::max<uint64_t>(kFirstRoom, uint64_t{rows_} * 2),
                                              RowsTheTextCanHold(), format::kNoRow - 1});
    for (size_t f = 0; f < data_->field_count(); ++f)
      data_->column(f).ReserveSlots(static_cast<uint32_t>(room));
    reserved_rows_ = static_cast<uint32_t>(room);
  }

  // One element's start, by where the reader is; each kind of element has
  // its own function below.
  void StartElement(const std::string& name, const char** attrs) {
    // Leaf elements take no children.
    if (depth_in_leaf_ > 0) return Unexpected(name);
    switch (where_) {
      case Where::kTop:
        return StartPacket(name, attrs);
      case Where::kPacket:
        return StartSection(name, attrs);
      case Where::kFields:
        return StartField(name, attrs);
      case Where::kField:
        return StartFieldProp(name, attrs);
      case Where::kParams:
        return StartParam(name, attrs);
      case Where::kRows:
        return StartRow(name, attrs);
      case Where::kRow:
        return StartValue(name, attrs);
      case Where::kLog:
        return StartChange(name, attrs);
      // A value holds text alone, and nothing may follow the root.
      case Where::kValue:
      case Where::kDone:
        return Unexpected(name);
    }
  }

  void Unexpected(const std::string& name) { Fail("unexpected element <" + name + ">"); }

  void StartPacket(const std::string& name, const char** attrs) {
    if (name != "datapacket") return Unexpected(name);
    int64_t version;
    // The range keeps the version non-negative, as Num takes an unsigned number.
    if (!NumberAttr(attrs, "version", 0, INT32_MAX, &version)) return;
    if (version != format::kXmlVersion) {
      return Fail("version " + Num(version) + " is not supported (this engine reads version " +
                  Num(format::kXmlVersion) + ")");
    }
    where_ = Where::kPacket;
  }

  // section_ enforces the order fields, params, rows, log. Params may be left out, so rows is
  // accepted at 1 as well as 2. The log is optional too, and after it section_ is 4, which matches
  // nothing.
  void StartSection(const std::string& name, const char** attrs) {
    if (name == "fields" && section_ == 0) {
      where_ = Where::kFields;
    } else if (name == "params" && section_ == 1) {
      where_ = Where::kParams;
    } else if (name == "rows" && section_ <= 2 && section_ >= 1) {
      int64_t records;
      if (!NumberAttr(attrs, "records", 0, INT32_MAX, &records)) return;
      // The first live_ rows are the records; rows after them are images that the log refers to.
      // The count is compared with the rows really read at </rows>.
      live_ = static_cast<uint32_t>(records);
      where_ = Where::kRows;
      section_ = 2;
    } else if (name == "log" && section_ == 3) {
      where_ = Where::kLog;
    } else {
      Unexpected(name);
    }
  }

  void StartField(const std::string& name, const char** attrs) {
    if (name != "field") return Unexpected(name);
    if (defs_.size() >= format::kMaxFields)
      return Fail("more than " + Num(format::kMaxFields) + " fields");
    FieldDef def;
    if (!BytesAttr(attrs, "name", &def.name)) return;
    const char* type = Attr(attrs, "type");
    if (type == nullptr || !TypeFromName(type, &def.type)) {
      return Fail("field " + Num(defs_.size() + 1) + " has unknown type '" + (type ? type : "") +
                  "'");
    }
    int64_t size, precision, flags;
    // The bounds are those of uint32_t, so the casts below keep the values.
    if (!NumberAttr(attrs, "size", 0, UINT32_MAX, &size) ||
        !NumberAttr(attrs, "precision", 0, UINT32_MAX, &precision) ||
        !NumberAttr(attrs, "flags", 0, UINT32_MAX, &flags)) {
      return;
    }
    def.raw_type = def.type;
    def.size = static_cast<uint32_t>(size);
    def.precision = static_cast<uint32_t>(precision);
    def.flags = static_cast<uint32_t>(flags);
    defs_.push_back(std::move(def));
    // Added together with the definition, so that back() is the open field's list while its <prop>
    // elements are read.
    field_props_.emplace_back();
    where_ = Where::kField;
  }

  void StartFieldProp(const std::string& name, const char** attrs) {
    if (name != "prop") return Unexpected(name);
    Property p;
    if (!PropertyFrom(attrs, &p)) return;
    if (!AddProperty(&field_props_.back(), p)) return;
    // Marks the leaf as open, so that its end tag is taken by EndElement without leaving the
    // field. As children are refused, the count is 0 or 1.
    ++depth_in_leaf_;
  }

  void StartParam(const std::string& name, const char** attrs) {
    if (name != "param") return Unexpected(name);
    Property p;
    // The dataset exists by now, because params is accepted only after </fields>.
    if (PropertyFrom(attrs, &p) && AddProperty(&data_->params(), p)) ++depth_in_leaf_;
  }

  void StartRow(const std::string& name, const char** /*attrs*/) {
    if (name != "r") return Unexpected(name);
    // A row's values wait here until </r>, so a row with too few values or a bad one adds nothing
    // to the columns.
    row_values_.clear();
    where_ = Where::kRow;
  }

  void StartValue(const std::string& name, const char** attrs) {
    if (name != "v") return Unexpected(name);
    // Checked before the value is read, because its end tag uses the number of values so far as
    // the column index.
    if (row_values_.size() >= data_->field_count()) {
      return Fail("row " + Num(uint64_t{rows_} + 1) + " has more than " +
                  Num(data_->field_count()) + " values");
    }
    const char* null = Attr(attrs, "null");
    const char* hex = Attr(attrs, "hex");
    // Just null="1" makes a null; null="0" leaves an ordinary value.
    value_null_ = null != nullptr && std::strcmp(null, "1") == 0;
    // The attribute's presence decides, even with an empty text. The value then comes from the
    // attribute, and the element itself may hold nothing but white space.
    value_hex_ = hex != nullptr;
    text_.clear();
    if (value_hex_ && !xml::DecodeHex(hex, &text_)) {
      return Fail("row " + Num(uint64_t{rows_} + 1) + " has a value that is not hexadecimal");
    }
    where_ = Where::kValue;
  }

  // An insert names a record, a delete an image and a modify both; the side not named stays
  // kNoRow. The log follows the rows, so rows_ and live_ are final when the ranges are checked.
  void StartChange(const std::string& name, const char** attrs) {
    if (name != "change") return Unexpected(name);
    const char* kind = Attr(attrs, "kind");
    const std::string k = kind ? kind : "";
    LogEntry e{0, format::kNoRow, format::kNoRow};
    e.kind = k == "insert"   ? format::kLogInsert
             : k == "modify" ? format::kLogModify
             : k == "delete" ? format::kLogDelete
                             : 0;
    if (e.kind == 0) return Fail("change kind '" + k + "' is unknown");
    int64_t row;
    if (e.kind != format::kLogDelete) {
      // Any row may be a record here. With no rows the upper bound is -1 and every number is
      // refused.
      if (!NumberAttr(attrs, "record", 0, int64_t{rows_} - 1, &row)) return;
      e.record = static_cast<uint32_t>(row);
    }
    if (e.kind != format::kLogInsert) {
      // Images lie behind the live rows: with 5 live of 8 rows, 5 to 7 are accepted.
      if (!NumberAttr(attrs, "image", live_, int64_t{rows_} - 1, &row)) return;
      e.image = static_cast<uint32_t>(row);
    }
    log_.push_back(e);
    ++depth_in_leaf_;
  }

  bool ConvertValue(const Column& column, OwnedValue* v) {
    if (value_null_) {
      v->kind = CDS_VK_NULL;
      return true;
    }
    if (xml::ValueFromText(column, text_, value_hex_, v, &error_)) return true;
    // The value is not in row_values_ yet, so its size plus one is this field's number. error_
    // brings its own separator, as in "row 3 field 2 'x' is not a number".
    Fail("row " + Num(uint64_t{rows_} + 1) + " field " + Num(row_values_.size() + 1) + error_);
    return false;
  }

  void AppendRow() {
    if (row_values_.size() != data_->field_count()) {
      return Fail("row " + Num(uint64_t{rows_} + 1) + " has " + Num(row_values_.size()) +
                  " values for " + Num(data_->field_count()) + " fields");
    }
    // Keeps each row number below kNoRow, which stands for no row in the log. It must come before
    // MakeRoomForRow, which relies on there being room under that limit.
    if (rows_ == format::kNoRow - 1) return Fail("too many rows");
    MakeRoomForRow();
    // Every column gets one value, so all columns stay equally long, and the row is counted once
    // they have it.
    for (size_t f = 0; f < row_values_.size(); ++f) data_->column(f).Append(row_values_[f].View());
    ++rows_;
  }

  void EndElement() {
    // The end of a prop, param or change; the enclosing element stays open.
    if (depth_in_leaf_ > 0) {
      --depth_in_leaf_;
      return;
    }
    switch (where_) {
      case Where::kPacket:
        // section_ reaches 3 at </rows>, so a lower value means that a required section is
        // missing.
        if (section_ < 3)
          return Fail(section_ == 0 ? "the packet has no fields" : "the packet has no rows");
        where_ = Where::kDone;
        if (!status_.ok()) return;
        // Comes last because the row counts and the log are complete only now.
        data_->FinishLoad(rows_, live_, std::move(log_));
        return;
      case Where::kFields:
        where_ = Where::kPacket;
        section_ = 1;
        MakeDataset();
        return;
      case Where::kField:
        where_ = Where::kFields;
        return;
      case Where::kParams:
        where_ = Where::kPacket;
        section_ = 2;
        return;
      case Where::kRows:
        // Fewer live rows than rows is fine, as the rest are images; more would promise records
        // that do not exist.
        if (live_ > rows_)
          return Fail("records=\"" + Num(live_) + "\" but there are " + Num(rows_) + " rows");
        where_ = Where::kPacket;
        section_ = 3;
        return;
      case Where::kRow:
        where_ = Where::kRows;
        AppendRow();
        return;
      case Where::kValue: {
        where_ = Where::kRow;
        OwnedValue v;
        // The number of values so far is the index of the column this one belongs to.
        if (ConvertValue(data_->column(row_values_.size()), &v))
          row_values_.push_back(std::move(v));
        return;
      }
      case Where::kLog:
        where_ = Where::kPacket;
        section_ = 4;
        return;
      // Expat reports an end only for an element it has started, so kTop and kDone do not get
      // here.
      default:
        return;
    }
  }

  void Text(const char* s, int len) {
    if (where_ == Where::kValue && !value_hex_ && !value_null_) {
      // Expat may split one text over several calls, for instance at a line break or an entity, so
      // the pieces are joined and converted at the end tag.
      text_.append(s, static_cast<size_t>(len));
      return;
    }
    // Elsewhere, and in null or hexadecimal values, white space is tolerated as indentation and
    // other text is refused.
    for (int i = 0; i < len; ++i) {
      if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n')
        return Fail("unexpected text");
    }
  }

  static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attrs) {
    auto* r = static_cast<XmlReader*>(self);
    // Callbacks that arrive after a failure are dropped, since the state may be half changed.
    if (r->status_.ok()) r->StartElement(name, attrs);
  }
  static void XMLCALL OnEnd(void* self, const XML_Char*) {
    auto* r = static_cast<XmlReader*>(self);
    if (r->status_.ok()) r->EndElement();
  }
  static void XMLCALL OnText(void* self, const XML_Char* s, int len) {
    auto* r = static_cast<XmlReader*>(self);
    if (r->status_.ok()) r->Text(s, len);
  }
  static void XMLCALL OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                int) {
    // No status test is needed here, because Fail keeps an earlier failure.
    static_cast<XmlReader*>(self)->Fail("document type declarations are not allowed");
  }
  static void XMLCALL OnEntity(void* self, const XML_Char*, int, const XML_Char*, int,
                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<XmlReader*>(self)->Fail("entity declarations are not allowed");
  }

  XML_Parser parser_ = nullptr;
  Status status_;
  // The last reason given by an xml:: helper; meaningful only right after one returned false.
  std::string error_;
  Where where_ = Where::kTop;
  int section_ = 0;  // the next section expected: fields, params, rows, log
  int depth_in_leaf_ = 0;
  std::vector<FieldDef> defs_;
  std::vector<PropertyList> field_props_;
  // Null until </fields>.
  std::unique_ptr<Dataset> data_;
  std::vector<OwnedValue> row_values_;
  std::string text_;
  bool value_null_ = false;
  bool value_hex_ = false;
  // Rows appended so far, which is also the zero-based index of the row being read.
  uint32_t rows_ = 0;
  uint32_t live_ = 0;
  std::vector<LogEntry> log_;
  // The whole packet's size in bytes, from which the remaining text is worked out.
  size_t size_;
  uint32_t reserved_rows_ = 0;  // the rows the columns have room for
};

}  // namespace

// *out is assigned only on success.
Status LoadXml(const uint8_t* packet, size_t size, std::unique_ptr<Dataset>* out) {
  return XmlReader(size).Read(packet, size, out);
}

}  // namespace engine
