// Reads the binary form; docs/packet-format.md gives the layout. Every
// count, length and offset is checked against the bytes present before it
// is used, and nothing is allocated before the sizes that justify it are.
#include <cstdio>
#include <string>

#include "crc32c.h"
#include "field_types.h"
#include "packet_format.h"
#include "packet_io.h"

namespace engine {
namespace {

using format::AlignUp;

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string Num(uint64_t n) { return std::to_string(n); }

std::string FieldWhere(const FieldDef& def, size_t f) {
  return "field " + Num(f + 1) + " ('" + def.name + "')";
}

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

class BinaryReader {
 public:
  BinaryReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

  Status Read(std::unique_ptr<Dataset>* out) {
    CDS_RETURN_IF_ERROR(ReadHeader());
    CDS_RETURN_IF_ERROR(ReadFields());
    CDS_RETURN_IF_ERROR(ReadProps());
    CDS_RETURN_IF_ERROR(ReadRecords());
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
    crc_ = Crc32c(crc_, p_ + crc_pos_, pos - crc_pos_);
    crc_pos_ = pos;
  }

  Status ReadHeader() {
    constexpr size_t kMinimum = format::kHeaderSize + format::kTrailerSize;
    if (n_ < sizeof format::kMagic || std::memcmp(p_, format::kMagic, sizeof format::kMagic) != 0) {
      return Status::Corruption("the data does not start with the packet signature");
    }
    if (n_ < kMinimum) {
      return Status::Corruption("the packet has " + Num(n_) + " bytes, fewer than its header and trailer (" +
                                Num(kMinimum) + ")");
    }
    const uint16_t version = Load<uint16_t>(p_ + format::kOffVersion);
    if (version != format::kVersion) {
      return Status::Corruption("version " + Num(version) + " is not supported (this engine reads version " +
                                Num(format::kVersion) + ")");
    }
    const uint16_t header_size = Load<uint16_t>(p_ + format::kOffHeaderSize);
    if (header_size != format::kHeaderSize) {
      return Status::Corruption("header size " + Num(header_size) + " (expected " + Num(format::kHeaderSize) + ")");
    }
    if (Load<uint32_t>(p_ + format::kOffFlags) != 0 || Load<uint32_t>(p_ + format::kOffReserved) != 0) {
      return Status::Corruption("reserved header bits are set");
    }
    const uint64_t total = Load<uint64_t>(p_ + format::kOffTotalSize);
    if (total != n_) {
      return Status::Corruption("the header gives a size of " + Num(total) + " bytes but the packet has " + Num(n_));
    }
    field_count_ = Load<uint32_t>(p_ + format::kOffFieldCount);
    prop_count_ = Load<uint32_t>(p_ + format::kOffPropCount);
    rows_ = Load<uint32_t>(p_ + format::kOffRowCount);
    live_ = Load<uint32_t>(p_ + format::kOffLiveCount);
    log_count_ = Load<uint32_t>(p_ + format::kOffLogCount);
    if (field_count_ == 0 || field_count_ > format::kMaxFields) {
      return Status::Corruption("field count " + Num(field_count_) + " (1 to " + Num(format::kMaxFields) + " allowed)");
    }
    if (rows_ == format::kNoRow) return Status::Corruption("row count " + Num(rows_) + " is too large");
    if (live_ > rows_) {
      return Status::Corruption("record count " + Num(live_) + " exceeds the row count " + Num(rows_));
    }
    static const char* const kNames[] = {"fields", "properties", "records", "log"};
    uint64_t expected = format::kHeaderSize;
    const uint64_t body_end = n_ - format::kTrailerSize;
    for (size_t s = 0; s < format::kSectionCount; ++s) {
      const uint8_t* entry = p_ + format::kOffDirectory + s * format::kSectionEntrySize;
      sections_[s] = {Load<uint64_t>(entry), Load<uint64_t>(entry + 8)};
      if (sections_[s].offset != expected) {
        return Status::Corruption(std::string(kNames[s]) + " section at offset " + Num(sections_[s].offset) +
                                  " (expected " + Num(expected) + ")");
      }
      if (sections_[s].size > body_end - expected) {
        return Status::Corruption(std::string(kNames[s]) + " section of " + Num(sections_[s].size) +
                                  " bytes at offset " + Num(expected) + " runs past the end of the packet");
      }
      const uint64_t end = expected + sections_[s].size;
      const uint64_t padded = AlignUp(end);
      if (padded > body_end || !AllZero(p_ + end, padded - end)) {
        return Status::Corruption(std::string(kNames[s]) + " section padding is damaged");
      }
      expected = padded;
    }
    if (expected != body_end) {
      return Status::Corruption("the sections end at offset " + Num(expected) + " but the trailer starts at " +
                                Num(body_end));
    }
    return Status::OK();
  }

  Status ReadFields() {
    const SectionRef s = sections_[format::kFields];
    const uint64_t table = uint64_t{format::kFieldEntrySize} * field_count_;
    if (s.size < table) {
      return Status::Corruption("fields section of " + Num(s.size) + " bytes is too small for " +
                                Num(field_count_) + " fields");
    }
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
      if (name_size > end - names) {
        return Status::Corruption(where + " has a name of " + Num(name_size) + " bytes, but only " +
                                  Num(end - names) + " remain in the fields section");
      }
      defs[f].raw_type = type;
      defs[f].flags = Load<uint16_t>(e + 2);
      defs[f].size = Load<uint32_t>(e + 4);
      defs[f].precision = Load<uint32_t>(e + 8);
      defs[f].name.assign(reinterpret_cast<const char*>(p_ + names), name_size);
      names += name_size;
    }
    if (names != end) {
      return Status::Corruption("fields section has " + Num(end - names) + " bytes left over after the names");
    }
    return Dataset::Create(std::move(defs), true, &data_);
  }

  Status ReadProps() {
    const SectionRef s = sections_[format::kProps];
    uint64_t pos = s.offset;
    const uint64_t end = s.offset + s.size;
    for (uint32_t i = 0; i < prop_count_; ++i) {
      const std::string where = "property " + Num(i + 1);
      if (end - pos < format::kPropHeadSize) {
        return Status::Corruption(where + " of " + Num(prop_count_) + " starts past the end of its section");
      }
      const uint8_t* h = p_ + pos;
      const uint32_t owner = Load<uint32_t>(h);
      const uint8_t kind = h[4];
      const uint32_t name_size = Load<uint32_t>(h + 8);
      const uint32_t value_size = Load<uint32_t>(h + 12);
      if (owner != format::kDatasetOwner && owner >= field_count_) {
        return Status::Corruption(where + " belongs to field " + Num(uint64_t{owner} + 1) + " of " + Num(field_count_));
      }
      if (kind < format::kPropInt || kind > format::kPropBytes) {
        return Status::Corruption(where + " has unknown kind " + Num(kind));
      }
      if (h[5] != 0 || h[6] != 0 || h[7] != 0) return Status::Corruption(where + " has reserved bits set");
      if (name_size == 0 || name_size > format::kMaxNameSize) {
        return Status::Corruption(where + " has a name of " + Num(name_size) + " bytes (1 to " +
                                  Num(format::kMaxNameSize) + " allowed)");
      }
      if (kind != format::kPropBytes && value_size != 8) {
        return Status::Corruption(where + " has a numeric value of " + Num(value_size) + " bytes (expected 8)");
      }
      const uint64_t item = AlignUp(uint64_t{format::kPropHeadSize} + name_size + value_size);
      if (item > end - pos) {
        return Status::Corruption(where + " of " + Num(item) + " bytes runs past the end of its section");
      }
      const uint8_t* name = h + format::kPropHeadSize;
      const uint8_t* value = name + name_size;
      const uint64_t used = uint64_t{format::kPropHeadSize} + name_size + value_size;
      if (!AllZero(h + used, item - used)) return Status::Corruption(where + " padding is damaged");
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
      std::string_view key(reinterpret_cast<const char*>(name), name_size);
      PropertyList& list = owner == format::kDatasetOwner ? data_->params() : data_->field_props(owner);
      for (size_t k = 0; k < list.size(); ++k) {
        if (list.at(k).name == key) return Status::Corruption(where + " repeats the name '" + std::string(key) + "'");
      }
      list.Set(key, v);
      pos += item;
    }
    if (pos != end) {
      return Status::Corruption("properties section has " + Num(end - pos) + " bytes left over after " +
                                Num(prop_count_) + " properties");
    }
    ChecksumUpTo(sections_[format::kRecords].offset);
    return Status::OK();
  }

  // Copies `bytes` from the packet at `pos` to `dst` a piece at a time,
  // checksumming and checking each piece while it is in cache. `check` gets
  // the piece's first row and row count; pieces hold whole slots.
  template <typename Check>
  Status CopyChecked(uint64_t pos, uint8_t* dst, uint64_t rows, uint32_t width, Check check) {
    const uint64_t step = width == 0 ? rows : std::max<uint64_t>(1, (64 * 1024) / width);
    for (uint64_t first = 0; first < rows; first += step) {
      const uint64_t count = std::min(step, rows - first);
      const uint64_t bytes = count * width;
      std::memcpy(dst + first * width, p_ + pos + first * width, bytes);
      crc_ = Crc32c(crc_, dst + first * width, bytes);
      CDS_RETURN_IF_ERROR(check(dst + first * width, first, count));
    }
    crc_pos_ = pos + rows * width;
    return Status::OK();
  }

  Status CopyBytes(uint64_t pos, uint8_t* dst, uint64_t bytes) {
    return CopyChecked(pos, dst, bytes, 1, [](const uint8_t*, uint64_t, uint64_t) { return Status::OK(); });
  }

  Status CheckSlots(const Column& column, size_t f, const uint8_t* slots, uint64_t first, uint64_t count) {
    const FieldDef& def = column.def();
    const uint32_t width = column.width();
    auto bad = [&](uint64_t i, const std::string& what) {
      return Status::Corruption(FieldWhere(def, f) + " row " + Num(first + i + 1) + ": " + what);
    };
    switch (def.type) {
      case CDS_FT_BOOLEAN:
        for (uint64_t i = 0; i < count; ++i) {
          if (slots[i] > 1) return bad(i, "boolean byte " + Num(slots[i]) + " (must be 0 or 1)");
        }
        break;
      case CDS_FT_STRING:
      case CDS_FT_WIDESTRING:
        for (uint64_t i = 0; i < count; ++i) {
          const uint16_t length = Load<uint16_t>(slots + i * width);
          if (length > def.size) return bad(i, "string length " + Num(length) + " exceeds the size " + Num(def.size));
        }
        break;
      case CDS_FT_DATE:
      case CDS_FT_TIME: {
        const int32_t lo = def.type == CDS_FT_DATE ? 1 : 0;
        const int32_t hi = def.type == CDS_FT_DATE ? 3652059 : 86399999;
        for (uint64_t i = 0; i < count; ++i) {
          const int32_t v = Load<int32_t>(slots + i * 4);
          if ((v < lo || v > hi) && !column.IsNull(static_cast<uint32_t>(first + i))) {
            return bad(i, "value " + std::to_string(v) + " is out of range");
          }
        }
        break;
      }
      default: break;
    }
    return Status::OK();
  }

  Status ReadRecords() {
    const SectionRef s = sections_[format::kRecords];
    uint64_t pos = s.offset;
    const uint64_t end = s.offset + s.size;
    const uint64_t bitmap = Column::BitmapBytes(rows_);
    for (size_t f = 0; f < field_count_; ++f) {
      Column& column = data_->column(f);
      const FieldDef& def = column.def();
      const uint64_t block_start = pos;
      auto runs_past = [&](const std::string& what, uint64_t need) {
        return Status::Corruption(FieldWhere(def, f) + " " + what + " of " + Num(need) + " bytes at offset " +
                                  Num(pos) + " runs past the end of the records section");
      };
      if (bitmap > end - pos) return runs_past("null bitmap", bitmap);
      column.nulls().ResizeExact(bitmap);
      CDS_RETURN_IF_ERROR(CopyBytes(pos, column.nulls().data(), bitmap));
      if (rows_ % 64 != 0 && (column.nulls().as<uint64_t>()[rows_ / 64] >> (rows_ % 64)) != 0) {
        return Status::Corruption(FieldWhere(def, f) + " null bitmap has bits set past the last row");
      }
      pos += bitmap;
      column.SetSlotCountRaw(rows_);
      if (IsVariable(def.type)) {
        CDS_RETURN_IF_ERROR(ReadHeap(column, f, &pos, end));
      } else {
        const uint64_t bytes = uint64_t{rows_} * column.width();
        if (bytes > end - pos) return runs_past("values", bytes);
        column.values().ResizeExact(bytes);
        CDS_RETURN_IF_ERROR(CopyChecked(pos, column.values().data(), rows_, column.width(),
                                        [&](const uint8_t* slots, uint64_t first, uint64_t count) {
                                          return CheckSlots(column, f, slots, first, count);
                                        }));
        pos += bytes;
      }
      const uint64_t padded = AlignUp(pos);
      if (padded > end || !AllZero(p_ + pos, padded - pos)) {
        return Status::Corruption(FieldWhere(def, f) + " block at offset " + Num(block_start) + " has damaged padding");
      }
      ChecksumUpTo(padded);
      pos = padded;
    }
    if (pos != end) {
      return Status::Corruption("records section has " + Num(end - pos) + " bytes left over after " +
                                Num(field_count_) + " columns");
    }
    return Status::OK();
  }

  Status ReadHeap(Column& column, size_t f, uint64_t* pos, uint64_t end) {
    const FieldDef& def = column.def();
    const uint64_t table = (uint64_t{rows_} + 1) * 8;
    if (table > end - *pos) {
      return Status::Corruption(FieldWhere(def, f) + " offsets of " + Num(table) + " bytes run past the end of the records section");
    }
    const uint8_t* offsets = p_ + *pos;
    if (Load<uint64_t>(offsets) != 0) return Status::Corruption(FieldWhere(def, f) + " first offset is not 0");
    const uint64_t heap = Load<uint64_t>(offsets + uint64_t{rows_} * 8);
    if (heap > end - *pos - table) {
      return Status::Corruption(FieldWhere(def, f) + " values of " + Num(heap) + " bytes run past the end of the records section");
    }
    column.spans().ResizeExact(uint64_t{rows_} * sizeof(Span));
    Span* spans = column.spans().as<Span>();
    uint64_t previous = 0;
    for (uint32_t r = 0; r < rows_; ++r) {
      const uint64_t next = Load<uint64_t>(offsets + (uint64_t{r} + 1) * 8);
      if (next < previous || next > heap) {
        return Status::Corruption(FieldWhere(def, f) + " row " + Num(uint64_t{r} + 1) + ": offset " + Num(next) +
                                  " is out of order or past the values (" + Num(heap) + " bytes)");
      }
      spans[r] = Span{previous, next - previous};
      previous = next;
    }
    ChecksumUpTo(*pos + table);
    *pos += table;
    column.heap().ResizeExact(heap);
    CDS_RETURN_IF_ERROR(CopyBytes(*pos, column.heap().data(), heap));
    *pos += heap;
    return Status::OK();
  }

  Status ReadLog(std::vector<LogEntry>* log) {
    const SectionRef s = sections_[format::kLog];
    if (s.size != uint64_t{log_count_} * format::kLogEntrySize) {
      return Status::Corruption("log section of " + Num(s.size) + " bytes does not hold " + Num(log_count_) +
                                " entries of " + Num(format::kLogEntrySize) + " bytes");
    }
    log->reserve(log_count_);
    for (uint32_t i = 0; i < log_count_; ++i) {
      const uint8_t* e = p_ + s.offset + uint64_t{i} * format::kLogEntrySize;
      const std::string where = "log entry " + Num(i + 1);
      const uint8_t kind = e[0];
      const uint32_t record = Load<uint32_t>(e + 4);
      const uint32_t image = Load<uint32_t>(e + 8);
      if (e[1] != 0 || e[2] != 0 || e[3] != 0) return Status::Corruption(where + " has reserved bits set");
      if (kind < format::kLogInsert || kind > format::kLogDelete) {
        return Status::Corruption(where + " has unknown kind " + Num(kind));
      }
      const bool wants_record = kind != format::kLogDelete;
      const bool wants_image = kind != format::kLogInsert;
      if (wants_record ? record >= rows_ : record != format::kNoRow) {
        return Status::Corruption(where + " names record row " + Num(record) + " of " + Num(rows_));
      }
      if (wants_image ? (image >= rows_ || image < live_) : image != format::kNoRow) {
        return Status::Corruption(where + " names image row " + Num(image) + " (images are rows " + Num(live_) +
                                  " to " + Num(rows_) + ")");
      }
      log->push_back(LogEntry{kind, record, image});
    }
    return Status::OK();
  }

  Status CheckChecksum() {
    const uint64_t trailer = n_ - format::kTrailerSize;
    ChecksumUpTo(trailer);
    const uint32_t stored = Load<uint32_t>(p_ + trailer);
    if (Load<uint32_t>(p_ + trailer + 4) != 0) return Status::Corruption("reserved trailer bits are set");
#ifndef CDS_FUZZING
    if (stored != crc_) {
      char text[96];
      std::snprintf(text, sizeof text, "checksum mismatch (stored %08x, computed %08x)", stored, crc_);
      return Status::Corruption(text);
    }
#else
    (void)stored;
#endif
    return Status::OK();
  }

  const uint8_t* p_;
  size_t n_;
  uint32_t field_count_ = 0, prop_count_ = 0, rows_ = 0, live_ = 0, log_count_ = 0;
  SectionRef sections_[format::kSectionCount] = {};
  std::unique_ptr<Dataset> data_;
  uint64_t crc_pos_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace

Status LoadBinary(const uint8_t* packet, size_t size, std::unique_ptr<Dataset>* out) {
  return BinaryReader(packet, size).Read(out);
}

}  // namespace engine
