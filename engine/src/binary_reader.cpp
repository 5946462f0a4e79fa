// Reads the binary form; docs/packet-format.md gives the layout. Every
// count, length and offset is checked against the bytes present before it
// is used, and nothing is allocated before the sizes that justify it are.
#include <cstdio>
#include <string>

#include "binary_header.h"
#include "binary_read_util.h"
#include "crc32c.h"
#include "field_types.h"
#include "packet_format.h"
#include "packet_io.h"
#include "records_reader.h"

namespace engine {
namespace {

using binary_read::AllZero;
using binary_read::Load;
using binary_read::Num;

using format::AlignUp;

// Turns a whole packet in memory into a Dataset in one forward pass: header, fields, properties,
// records, log, trailer. Each step leans on what earlier ones stored: the directory gives the
// section bounds, the field table creates the dataset that properties and records go into, and the
// row counts bound the log's entries. A running checksum moves forward with the sections and is
// compared last, so damage that a structural check notices is reported before a mismatch is. The
// caller's pointer is set only once every step has succeeded.
class BinaryReader {
 public:
  BinaryReader(const uint8_t* p, size_t n, unsigned threads) : p_(p), n_(n), threads_(threads) {}

  Status Read(std::unique_ptr<Dataset>* out) {
    CDS_RETURN_IF_ERROR(ReadHeader());
    CDS_RETURN_IF_ERROR(ReadFields());
    CDS_RETURN_IF_ERROR(ReadProps());
    const SectionRef records = sections_[format::kRecords];
    CDS_RETURN_IF_ERROR(ReadRecordsSection(p_, records.offset, records.size, rows_, version_,
                                           data_.get(), &crc_, threads_));
    // The records step was handed crc_ and brings it forward itself, so only the position moves
    // here; ChecksumUpTo would fold the same bytes in twice.
    crc_pos_ = records.offset + records.size;
    std::vector<LogEntry> log;
    CDS_RETURN_IF_ERROR(ReadLog(&log));
    CDS_RETURN_IF_ERROR(CheckChecksum());
    data_->FinishLoad(rows_, live_, std::move(log));
    *out = std::move(data_);
    return Status::OK();
  }

 private:
  struct SectionRef {
    uint64_t offset;
    uint64_t size;
  };

  // Folds the packet's bytes up to `pos` into the running checksum.
  void ChecksumUpTo(uint64_t pos) {
    // `pos` must not lie before crc_pos_: the difference is unsigned and would wrap to a huge
    // length.
    crc_ = Crc32c(crc_, p_ + crc_pos_, pos - crc_pos_);
    crc_pos_ = pos;
  }

  Status ReadHeader() {
    // The two checks below take a header of kHeaderSize bytes for granted, so the signature and
    // the length have to be settled first.
    CDS_RETURN_IF_ERROR(CheckSignatureAndLength());
    PacketOutline o;
    CDS_RETURN_IF_ERROR(binary_read::CheckCounts(p_, n_, &o));
    CDS_RETURN_IF_ERROR(binary_read::CheckDirectory(p_, n_, &o, p_));
    version_ = o.version;
    field_count_ = o.field_count;
    prop_count_ = o.prop_count;
    rows_ = o.rows;
    live_ = o.live;
    log_count_ = o.log_count;
    for (size_t s = 0; s < format::kSectionCount; ++s) {
      sections_[s] = {o.sections[s].offset, o.sections[s].size};
    }
    return Status::OK();
  }

  Status CheckSignatureAndLength() const {
    // The size is tested before the bytes, so memcmp never reads past a packet shorter than the
    // signature; an empty packet ends here too.
    if (n_ < sizeof format::kMagic || std::memcmp(p_, format::kMagic, sizeof format::kMagic) != 0) {
      return Status::Corruption("the data does not start with the packet signature");
    }
    return CheckPacketLength(p_, n_, n_);
  }

  // The section is a table of fixed-size entries followed by the names back to back, so a name's
  // start is the sum of the lengths before it. Names of 2 and 4 bytes start 0 and 2 bytes after
  // the table, and the section must end 6 bytes after it.
  Status ReadFields() {
    const SectionRef s = sections_[format::kFields];
    const uint64_t table = uint64_t{format::kFieldEntrySize} * field_count_;
    if (s.size < table) {
      return Status::Corruption("fields section of " + Num(s.size) + " bytes is too small for " +
                                Num(field_count_) + " fields");
    }
    // Allocated only now that the table is known to fit, so a damaged count cannot ask for more
    // entries than the section has bytes for.
    std::vector<FieldDef> defs(field_count_);
    uint64_t names = s.offset + table;
    const uint64_t end = s.offset + s.size;
    for (uint32_t f = 0; f < field_count_; ++f) {
      const uint8_t* e = p_ + s.offset + f * format::kFieldEntrySize;
      const uint8_t type = e[0];
      const uint32_t name_size = Load<uint32_t>(e + 12);
      const std::string where = "field " + Num(f + 1);
      if (e[1] != 0) return Status::Corruption(where + " has reserved bits set");
      if (name_size == 0 || name_size > format::kMaxNameSize) {
        return Status::Corruption(where + " has a name of " + Num(name_size) + " bytes (1 to " +
                                  Num(format::kMaxNameSize) + " allowed)");
      }
      // Compared with what remains instead of adding first: `names` never passes `end`, so the
      // subtraction cannot wrap.
      if (name_size > end - names) {
        return Status::Corruption(where + " has a name of " + Num(name_size) + " bytes, but only " +
                                  Num(end - names) + " remain in the fields section");
      }
      // Type, flags, size and precision are copied unjudged; a refusal of them can only come from
      // Dataset::Create, whose status is returned below.
      defs[f].raw_type = type;
      defs[f].flags = Load<uint16_t>(e + 2);
      defs[f].size = Load<uint32_t>(e + 4);
      defs[f].precision = Load<uint32_t>(e + 8);
      defs[f].name.assign(reinterpret_cast<const char*>(p_ + names), name_size);
      names += name_size;
    }
    if (names != end) {
      return Status::Corruption("fields section has " + Num(end - names) +
                                " bytes left over after the names");
    }
    return Dataset::Create(std::move(defs), true, &data_);
  }

  // Items vary in size, so each start follows from the padded size of the item before. Runs after
  // ReadFields, because the properties are added to the dataset created there.
  Status ReadProps() {
    const SectionRef s = sections_[format::kProps];
    uint64_t pos = s.offset;
    const uint64_t end = s.offset + s.size;
    for (uint32_t i = 0; i < prop_count_; ++i) {
      uint64_t item = 0;
      CDS_RETURN_IF_ERROR(ReadProp(i, pos, end, &item));
      pos += item;
    }
    // With no properties `pos` is still the start, so the section must then be empty.
    if (pos != end) {
      return Status::Corruption("properties section has " + Num(end - pos) +
                                " bytes left over after " + Num(prop_count_) + " properties");
    }
    // Takes in the header, fields, properties and the padding between them, so that the records
    // step can carry on from exactly its first byte.
    ChecksumUpTo(sections_[format::kRecords].offset);
    return Status::OK();
  }

  // Property `i`, whose item starts at `pos` in a section ending at `end`:
  // checked and added to its owner's list. `*item` is its size with padding.
  Status ReadProp(uint32_t i, uint64_t pos, uint64_t end, uint64_t* item) {
    const std::string where = "property " + Num(i + 1);
    // Earlier items were held to the space left, so `pos` is at most `end` and the difference
    // cannot wrap.
    if (end - pos < format::kPropHeadSize) {
      return Status::Corruption(where + " of " + Num(prop_count_) +
                                " starts past the end of its section");
    }
    const uint8_t* h = p_ + pos;
    const PropHead head = LoadPropHead(h);
    CDS_RETURN_IF_ERROR(CheckPropHead(where, h, head));
    const uint32_t name_size = head.name_size, value_size = head.value_size;
    *item = AlignUp(uint64_t{format::kPropHeadSize} + name_size + value_size);
    // The sum is made in 64 bits, so two large lengths cannot wrap to a small item. A 5-byte name
    // with an 8-byte number takes 16 + 5 + 8 = 29 bytes, padded to 32.
    if (*item > end - pos) {
      return Status::Corruption(where + " of " + Num(*item) +
                                " bytes runs past the end of its section");
    }
    const uint8_t* name = h + format::kPropHeadSize;
    const uint8_t* value = name + name_size;
    const uint64_t used = uint64_t{format::kPropHeadSize} + name_size + value_size;
    // In that example bytes 29 to 31 of the item must be zero.
    if (!AllZero(h + used, *item - used)) return Status::Corruption(where + " padding is damaged");
    std::string_view key(reinterpret_cast<const char*>(name), name_size);
    // kDatasetOwner is not a field index, so it is singled out first; CheckPropHead has bounded
    // any other owner by field_count_.
    PropertyList& list =
        head.owner == format::kDatasetOwner ? data_->params() : data_->field_props(head.owner);
    // A name has to be new only within its own list; two fields may each have a property of the
    // same name.
    if (!list.AddNew(key, PropValue(head.kind, value, value_size))) {
      return Status::Corruption(where + " repeats the name '" + std::string(key) + "'");
    }
    return Status::OK();
  }

  // A property item's head: owner, kind, three reserved bytes, name length,
  // value length.
  struct PropHead {
    uint32_t owner;
    uint8_t kind;
    uint32_t name_size;
    uint32_t value_size;
  };

  // Bytes 5 to 7 are left out of the struct, which is why CheckPropHead is given the raw head as
  // well.
  static PropHead LoadPropHead(const uint8_t* h) {
    return {Load<uint32_t>(h), h[4], Load<uint32_t>(h + 8), Load<uint32_t>(h + 12)};
  }

  // What the 16 bytes of a property's head must hold on their own.
  Status CheckPropHead(const std::string& where, const uint8_t* h, const PropHead& head) const {
    // With 3 fields the owners 0 to 2 are valid. The text counts from 1, so owner 3 reads as field
    // 4 of 3; widening before the addition keeps it from wrapping.
    if (head.owner != format::kDatasetOwner && head.owner >= field_count_) {
      return Status::Corruption(where + " belongs to field " + Num(uint64_t{head.owner} + 1) +
                                " of " + Num(field_count_));
    }
    // PropValue takes whatever is neither int nor double for bytes, so an unknown kind has to be
    // stopped here.
    if (head.kind < format::kPropInt || head.kind > format::kPropBytes) {
      return Status::Corruption(where + " has unknown kind " + Num(head.kind));
    }
    if (h[5] != 0 || h[6] != 0 || h[7] != 0)
      return Status::Corruption(where + " has reserved bits set");
    if (head.name_size == 0 || head.name_size > format::kMaxNameSize) {
      return Status::Corruption(where + " has a name of " + Num(head.name_size) + " bytes (1 to " +
                                Num(format::kMaxNameSize) + " allowed)");
    }
    // PropValue loads 8 bytes for a number without looking at value_size. A bytes value may have
    // any length, zero included.
    if (head.kind != format::kPropBytes && head.value_size != 8) {
      return Status::Corruption(where + " has a numeric value of " + Num(head.value_size) +
                                " bytes (expected 8)");
    }
    return Status::OK();
  }

  static OwnedValue PropValue(uint8_t kind, const uint8_t* value, uint32_t value_size) {
    OwnedValue v;
    if (kind == format::kPropInt) {
      v.kind = CDS_VK_INT;
      v.i = Load<int64_t>(value);
    } else if (kind == format::kPropDouble) {
      v.kind = CDS_VK_DOUBLE;
      v.d = Load<double>(value);
    } else {
      v.kind = CDS_VK_BYTES;
      v.bytes.assign(reinterpret_cast<const char*>(value), value_size);
    }
    return v;
  }

  Status ReadLog(std::vector<LogEntry>* log) {
    const SectionRef s = sections_[format::kLog];
    // Entries are of fixed size, so the match is exact; it also justifies the reserve below.
    if (s.size != uint64_t{log_count_} * format::kLogEntrySize) {
      return Status::Corruption("log section of " + Num(s.size) + " bytes does not hold " +
                                Num(log_count_) + " entries of " + Num(format::kLogEntrySize) +
                                " bytes");
    }
    log->reserve(log_count_);
    for (uint32_t i = 0; i < log_count_; ++i) {
      const uint8_t* e = p_ + s.offset + uint64_t{i} * format::kLogEntrySize;
      uint8_t kind = 0;
      uint32_t record = 0, image = 0;
      // With 10 rows of which 7 are live, an image must be one of rows 7 to 9, while an insert
      // carries kNoRow in its place.
      CDS_RETURN_IF_ERROR(binary_read::CheckLogEntryWords(e, i, rows_, live_, kind, record, image));
      log->push_back(LogEntry{kind, record, image});
    }
    return Status::OK();
  }

  // Folds in what follows the records: their padding, the log and its padding. The trailer stays
  // out, as it holds the checksum itself.
  Status CheckChecksum() {
    const uint64_t trailer = n_ - format::kTrailerSize;
    ChecksumUpTo(trailer);
    return binary_read::CheckTrailerWords(p_ + trailer, crc_);
  }

  // Borrowed: the packet must stay in place until Read returns.
  const uint8_t* p_;
  size_t n_;
  unsigned threads_;
  uint16_t version_ = 0;
  uint32_t field_count_ = 0, prop_count_ = 0, rows_ = 0, live_ = 0, log_count_ = 0;
  SectionRef sections_[format::kSectionCount] = {};
  // Created by ReadFields and moved out at the end of Read. Neither it nor the checksum state is
  // reset, so a reader serves one Read.
  std::unique_ptr<Dataset> data_;
  uint64_t crc_pos_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace

Status LoadBinary(const uint8_t* packet, size_t size, std::unique_ptr<Dataset>* out,
                  unsigned threads) {
  return BinaryReader(packet, size, threads).Read(out);
}

}  // namespace engine
