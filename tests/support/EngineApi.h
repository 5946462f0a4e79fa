#pragma once
// The engine's C interface as the tests, the hostile-input suite and the
// fuzz targets use it: the function table, value builders, and create,
// save and load with their failures reported, never thrown or asserted, so
// that each user decides what a failure means (a test's expectation, a
// fuzzer's abort). FixChecksum rewrites a binary packet's checksum with a
// CRC-32C written here from the format's description, not the engine's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cdsengine.h"

namespace testsupport {

// The table for the header's interface version; aborts the run when the
// engine does not offer it.
const cds_api& Api();
// last_error(), as a string.
std::string LastError();

struct DataDeleter {
  void operator()(cds_data* d) const { Api().release_data(d); }
};
using DataPtr = std::unique_ptr<cds_data, DataDeleter>;

cds_value Null();
cds_value Int(int64_t i);
cds_value Double(double d);
// The bytes must outlive the value.
cds_value Bytes(const std::string& bytes);

struct FieldDesc {
  std::string name;
  cds_field_type type;
  uint32_t size = 0;
  uint32_t flags = 0;
};

// The new dataset, or null with the engine's status in *status.
DataPtr CreateData(const std::vector<FieldDesc>& fields, cds_status* status);
// The packet in `form`, or false with the engine's status in *status.
bool SavePacket(cds_data* data, cds_packet_form form, std::vector<uint8_t>* packet,
                cds_status* status);
// The loaded dataset, or null with the engine's status in *status.
DataPtr LoadPacket(const uint8_t* packet, size_t size, cds_status* status);

// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78).
uint32_t Crc32c(const uint8_t* data, size_t size);
// The 8-byte trailer of a binary packet: CRC-32C over every byte before it,
// then 4 reserved bytes; the 112-byte header comes before everything.
inline constexpr size_t kTrailerSize = 8;
inline constexpr size_t kHeaderSize = 112;
// Rewrites the trailer's checksum over every byte before it, so damage gets
// past the checksum to the structural checks. Leaves a packet shorter than
// a header and a trailer alone.
void FixChecksum(std::vector<uint8_t>& packet);

}  // namespace testsupport
