// The header, fields and properties of a binary packet read from a stream;
// the checks and their texts are the whole-packet reader's, in the order the
// bytes come.
#include "packet_probe.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "binary_read_util.h"
#include "packet_format.h"
#include "packet_io.h"

namespace engine {
namespace {

using binary_read::AllZero;
using binary_read::Load;
using binary_read::Num;
using format::AlignUp;

// Bytes that do not start the binary form: the first ones tell the XML
// form (Unsupported: the caller loads it whole) from neither.
Status ReadOtherForm(PacketStream& in, const uint8_t* first, size_t got) {
  // The stream cannot go back, so the bytes ReadHeader already took are copied in front and only
  // the rest of the prefix is read behind them.
  std::vector<uint8_t> prefix(first, first + got);
  prefix.resize(static_cast<size_t>(std::min<uint64_t>(in.size(), CDS_SIZE_CHECK_PREFIX)));
  CDS_RETURN_IF_ERROR(in.Read(prefix.data() + got, prefix.size() - got));
  cds_packet_form form = CDS_FORM_BINARY;
  // Only the status matters here: bytes that start neither form leave with DetectForm's
  // Corruption, and the Unsupported below is reached when they do start a known one.
  CDS_RETURN_IF_ERROR(DetectForm(prefix.data(), prefix.size(), &form));
  return Status::Unsupported("not the binary form");
}

// Reads the header in two steps, the magic first, so that a packet of another form is told apart
// before its bytes are taken for counts and offsets.
Status ReadHeader(PacketStream& in, PacketOutline* o) {
  const uint64_t n = in.size();
  uint8_t h[format::kHeaderSize];
  if (n == 0) return Status::Unsupported("not the binary form");
  // A packet shorter than the magic is read only as far as it goes; it then fails the test below
  // by its length, whatever its bytes are.
  const size_t magic = static_cast<size_t>(std::min<uint64_t>(n, sizeof format::kMagic));
  CDS_RETURN_IF_ERROR(in.Read(h, magic));
  if (magic < sizeof format::kMagic || std::memcmp(h, format::kMagic, magic) != 0)
    return ReadOtherForm(in, h, magic);
  // A packet of 60 bytes gives a head of 60 and leaves the tail of `h` unset. CheckPacketLength
  // therefore has to come before CheckCounts and CheckDirectory, which are not told how much of
  // `h` was filled.
  const size_t head = static_cast<size_t>(std::min<uint64_t>(n, sizeof h));
  CDS_RETURN_IF_ERROR(in.Read(h + magic, head - magic));
  CDS_RETURN_IF_ERROR(CheckPacketLength(h, head, n));
  CDS_RETURN_IF_ERROR(binary_read::CheckCounts(h, n, o));
  return binary_read::CheckDirectory(h, n, o, nullptr);
}

// Reads section `s` whole, then its padding.
Status ReadSection(PacketStream& in, const PacketOutline& o, size_t s, std::vector<uint8_t>* out) {
  // The section's offset is not used: the stream must already stand at its first byte, so sections
  // are read in packet order. The resize also drops what an earlier section left, so the parsers
  // can take the vector's size as the section's.
  out->resize(o.sections[s].size);
  CDS_RETURN_IF_ERROR(in.Read(out->data(), out->size()));
  bool zero = true;
  // A section that ends at byte 149 has 3 bytes of padding, up to 152; one that ends on a boundary
  // has none.
  CDS_RETURN_IF_ERROR(in.ReadPadding(AlignUp(in.pos()) - in.pos(), &zero));
  if (!zero)
    return Status::Corruption(std::string(binary_read::kSectionNames[s]) +
                              " section padding is damaged");
  return Status::OK();
}

// The section is a table of fixed entries followed by the names, packed without separators in
// field order. With 3 fields the names start at byte 48, and `names` moves past each one as its
// entry is read.
Status ParseFields(const std::vector<uint8_t>& s, uint32_t count, std::unique_ptr<Dataset>* out) {
  const uint64_t table = uint64_t{format::kFieldEntrySize} * count;
  if (s.size() < table) {
    return Status::Corruption("fields section of " + Num(s.size()) + " bytes is too small for " +
                              Num(count) + " fields");
  }
  // Allocated only after the table is known to fit, so a false count cannot ask for more entries
  // than the section has bytes for.
  std::vector<FieldDef> defs(count);
  uint64_t names = table;
  for (uint32_t f = 0; f < count; ++f) {
    const uint8_t* e = s.data() + f * format::kFieldEntrySize;
    const uint32_t name_size = Load<uint32_t>(e + 12);
    const std::string where = "field " + Num(f + 1);
    if (e[1] != 0) return Status::Corruption(where + " has reserved bits set");
    if (name_size == 0 || name_size > format::kMaxNameSize) {
      return Status::Corruption(where + " has a name of " + Num(name_size) + " bytes (1 to " +
                                Num(format::kMaxNameSize) + " allowed)");
    }
    // Compared by subtraction, which cannot wrap: `names` starts within the section and moves only
    // by sizes that passed this test.
    if (name_size > s.size() - names) {
      return Status::Corruption(where + " has a name of " + Num(name_size) + " bytes, but only " +
                                Num(s.size() - names) + " remain in the fields section");
    }
    // Type, flags, size and precision are passed on as read; this loop judges only the layout.
    defs[f].raw_type = e[0];
    defs[f].flags = Load<uint16_t>(e + 2);
    defs[f].size = Load<uint32_t>(e + 4);
    defs[f].precision = Load<uint32_t>(e + 8);
    defs[f].name.assign(reinterpret_cast<const char*>(s.data() + names), name_size);
    names += name_size;
  }
  if (names != s.size()) {
    return Status::Corruption("fields section has " + Num(s.size() - names) +
                              " bytes left over after the names");
  }
  return Dataset::Create(std::move(defs), true, out);
}

// One property item at `pos` of the section; `*item` gets its padded size.
Status ParseProperty(const std::vector<uint8_t>& s, uint64_t pos, uint32_t i, Dataset& data,
                     uint64_t* item) {
  // The caller has made sure that the 16 bytes of the head are there; nothing beyond them may be
  // read until the item's size is checked below.
  const std::string where = "property " + Num(i + 1);
  const uint8_t* h = s.data() + pos;
  const uint32_t owner = Load<uint32_t>(h);
  const uint8_t kind = h[4];
  const uint32_t name_size = Load<uint32_t>(h + 8);
  const uint32_t value_size = Load<uint32_t>(h + 12);
  // An owner is a field index from 0, or the one value that means the dataset. The message counts
  // from 1: owner 7 among 5 fields is reported as field 8 of 5.
  if (owner != format::kDatasetOwner && owner >= data.field_count()) {
    return Status::Corruption(where + " belongs to field " + Num(uint64_t{owner} + 1) + " of " +
                              Num(data.field_count()));
  }
  if (kind < format::kPropInt || kind > format::kPropBytes)
    return Status::Corruption(where + " has unknown kind " + Num(kind));
  if (h[5] != 0 || h[6] != 0 || h[7] != 0)
    return Status::Corruption(where + " has reserved bits set");
  if (name_size == 0 || name_size > format::kMaxNameSize) {
    return Status::Corruption(where + " has a name of " + Num(name_size) + " bytes (1 to " +
                              Num(format::kMaxNameSize) + " allowed)");
  }
  // The 8-byte loads further down rely on this.
  if (kind != format::kPropBytes && value_size != 8) {
    return Status::Corruption(where + " has a numeric value of " + Num(value_size) +
                              " bytes (expected 8)");
  }
  // A name of 5 bytes and a value of 8 use 29 bytes, padded to 32. The sum is made in 64 bits, so
  // a value size near the 32-bit limit cannot wrap and pass the next test.
  const uint64_t used = uint64_t{format::kPropHeadSize} + name_size + value_size;
  *item = AlignUp(used);
  if (*item > s.size() - pos)
    return Status::Corruption(where + " of " + Num(*item) +
                              " bytes runs past the end of its section");
  if (!AllZero(h + used, *item - used)) return Status::Corruption(where + " padding is damaged");
  const uint8_t* value = h + format::kPropHeadSize + name_size;
  OwnedValue v;
  v.kind = kind == format::kPropInt      ? CDS_VK_INT
           : kind == format::kPropDouble ? CDS_VK_DOUBLE
                                         : CDS_VK_BYTES;
  if (kind == format::kPropInt) v.i = Load<int64_t>(value);
  if (kind == format::kPropDouble) v.d = Load<double>(value);
  if (kind == format::kPropBytes) v.bytes.assign(reinterpret_cast<const char*>(value), value_size);
  const std::string_view key(reinterpret_cast<const char*>(h + format::kPropHeadSize), name_size);
  PropertyList& list = owner == format::kDatasetOwner ? data.params() : data.field_props(owner);
  // Names need to be unique only within one owner's list, so two fields may each have a property
  // of the same name.
  if (!list.AddNew(key, v))
    return Status::Corruption(where + " repeats the name '" + std::string(key) + "'");
  return Status::OK();
}

// `pos` never passes the section's end, since ParseProperty refuses an item larger than what
// remains; the subtractions here rely on that. With a count of 0 the section must be empty.
Status ParseProperties(const std::vector<uint8_t>& s, uint32_t count, Dataset& data) {
  uint64_t pos = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (s.size() - pos < format::kPropHeadSize) {
      return Status::Corruption("property " + Num(i + 1) + " of " + Num(count) +
                                " starts past the end of its section");
    }
    uint64_t item = 0;
    CDS_RETURN_IF_ERROR(ParseProperty(s, pos, i, data, &item));
    pos += item;
  }
  if (pos != s.size()) {
    return Status::Corruption("properties section has " + Num(s.size() - pos) +
                              " bytes left over after " + Num(count) + " properties");
  }
  return Status::OK();
}

// The counts against the sizes of the sections that hold them, as far as
// the whole read would come to them first: the first column's null bitmap,
// which it checks before any record byte, and the log, whose size depends
// on nothing else. Each text is the whole read's.
Status CheckCountsFitSections(const PacketOutline& o, const Dataset& data) {
  const auto& records = o.sections[format::kRecords];
  const uint64_t bitmap = Column::BitmapBytes(o.rows);
  if (bitmap > records.size) {
    return Status::Corruption(binary_read::FieldWhere(data.column(0).def(), 0) +
                              " null bitmap of " + Num(bitmap) + " bytes at offset " +
                              Num(records.offset) + " runs past the end of the records section");
  }
  // The log's size does not depend on the records: a count it cannot hold
  // is refused here whatever they hold.
  const uint64_t log = o.sections[format::kLog].size;
  // The size must match exactly: 3 entries take 36 bytes, and no entries an empty section.
  if (log != uint64_t{o.log_count} * format::kLogEntrySize) {
    return Status::Corruption("log section of " + Num(log) + " bytes does not hold " +
                              Num(o.log_count) + " entries of " + Num(format::kLogEntrySize) +
                              " bytes");
  }
  return Status::OK();
}

}  // namespace

// The fields come first because each property is checked against the field count and stored in the
// dataset they create. One buffer serves both sections, as ParseFields copies the names out before
// it is refilled. `*description` is set only on success, while `*outline` may be partly filled
// after a failure.
Status ProbePacket(PacketStream& in, PacketOutline* outline,
                   std::unique_ptr<Dataset>* description) {
  CDS_RETURN_IF_ERROR(ReadHeader(in, outline));
  std::vector<uint8_t> section;
  CDS_RETURN_IF_ERROR(ReadSection(in, *outline, format::kFields, &section));
  std::unique_ptr<Dataset> data;
  CDS_RETURN_IF_ERROR(ParseFields(section, outline->field_count, &data));
  CDS_RETURN_IF_ERROR(ReadSection(in, *outline, format::kProps, &section));
  CDS_RETURN_IF_ERROR(ParseProperties(section, outline->prop_count, *data));
  CDS_RETURN_IF_ERROR(CheckCountsFitSections(*outline, *data));
  data->FinishLoad(0, 0, {});
  *description = std::move(data);
  return Status::OK();
}

}  // namespace engine
