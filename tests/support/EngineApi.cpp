/*
 * Wraps the engine's function table for tests: Api() fetches it once, and the wrappers for create,
 * save, load and the last error call through it. What the engine allocates changes hands here:
 * datasets go into a DataPtr, which releases them through the same table, and packet bytes are
 * copied out and given back. Crc32c and FixChecksum stand apart and call no engine function.
 */
#include "EngineApi.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

const cds_api& Api() {
  // The lambda runs on the first call only; concurrent first callers wait for it to finish.
  static const cds_api* api = [] {
    const cds_api* table = cds_get_api(CDS_API_VERSION);
    if (table == nullptr || table->version != CDS_API_VERSION) {
      std::fprintf(stderr, "the engine does not offer interface version %u\n", CDS_API_VERSION);
      std::abort();
    }
    return table;
  }();
  return *api;
}

std::string LastError() {
  const char* text = Api().last_error();
  return text == nullptr ? std::string() : std::string(text);
}

cds_value Null() { return cds_value{}; }

cds_value Int(int64_t i) {
  cds_value v{};
  v.kind = CDS_VK_INT;
  v.u.i = i;
  return v;
}

cds_value Double(double d) {
  cds_value v{};
  v.kind = CDS_VK_DOUBLE;
  v.u.d = d;
  return v;
}

cds_value Bytes(const std::string& bytes) {
  cds_value v{};
  v.kind = CDS_VK_BYTES;
  v.u.bytes.data = bytes.data();
  v.u.bytes.size = bytes.size();
  return v;
}

DataPtr CreateData(const std::vector<FieldDesc>& fields, cds_status* status) {
  std::vector<cds_field_info> infos;
  for (const FieldDesc& f : fields) {
    // Holds pointers into the strings of `fields`, not copies, so those must stay unchanged until
    // create_data returns.
    infos.push_back(cds_field_info{f.name.data(), f.name.size(), f.type, f.size, 0, f.flags});
  }
  cds_data* data = nullptr;
  *status = CDS_OK;
  if (Api().create_data(infos.data(), infos.size(), &data, status) != CDS_CREATE_OK) {
    *status = CDS_NO_MEMORY;
  }
  return DataPtr(data);
}

bool SavePacket(cds_data* data, cds_packet_form form, std::vector<uint8_t>* packet,
                cds_status* status) {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  *status = Api().save(data, form, &bytes, &size);
  if (*status != CDS_OK) return false;
  // Copied before the engine takes its buffer back. A failed save returns earlier and leaves
  // *packet as it was.
  packet->assign(bytes, bytes + size);
  Api().release_packet(bytes);
  return true;
}

DataPtr LoadPacket(const uint8_t* packet, size_t size, cds_status* status) {
  cds_data* data = nullptr;
  *status = CDS_OK;
  if (Api().load(packet, size, &data, status) != CDS_CREATE_OK) *status = CDS_NO_MEMORY;
  return DataPtr(*status == CDS_OK ? data : nullptr);
}

namespace {

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Divides by the polynomial, lowest bit first. Entry 128 shifts down to 1 in seven steps, and
    // the eighth leaves 0x82F63B78.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

uint32_t Crc32c(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = MakeTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  // For empty input the two inversions cancel and the result is 0.
  return crc ^ 0xFFFFFFFFu;
}

void FixChecksum(std::vector<uint8_t>& packet) {
  if (packet.size() < kHeaderSize + kTrailerSize) return;
  const size_t at = packet.size() - kTrailerSize;
  const uint32_t crc = Crc32c(packet.data(), at);
  // Low byte first: 0x11223344 is stored as 44 33 22 11. The trailer's last four bytes stay as
  // they are.
  for (int i = 0; i < 4; ++i) packet[at + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace testsupport
