#include "crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace engine {
namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;  // reflected Castagnoli

struct ByteTable {
  std::array<uint32_t, 256> entry{};
  constexpr ByteTable() {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t c = b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
      entry[b] = c;
    }
  }
};
constexpr ByteTable kByteTable;

// The raw update (no inversion before or after), one byte at a time.
uint32_t RawPortable(uint32_t state, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) state = kByteTable.entry[(state ^ p[i]) & 0xFF] ^ (state >> 8);
  return state;
}

#if defined(__x86_64__)
// Three streams of kStripe bytes run side by side, since one crc32
// instruction chain is bound by the instruction's latency; the streams are
// then joined by shifting the earlier ones over the later bytes.
constexpr size_t kStripe = 4096;

__attribute__((target("sse4.2"))) uint32_t RawHardwareSerial(uint32_t state, const uint8_t* p,
                                                             size_t n) {
  uint64_t s = state;
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    s = _mm_crc32_u64(s, word);
    p += 8;
    n -= 8;
  }
  uint32_t s32 = static_cast<uint32_t>(s);
  while (n > 0) {
    s32 = _mm_crc32_u8(s32, *p++);
    --n;
  }
  return s32;
}

// The linear map "append kStripe zero bytes", as four byte tables.
struct ShiftTable {
  uint32_t t[4][256];
};

__attribute__((target("sse4.2"))) ShiftTable MakeShiftTable() {
  static const uint8_t zeros[kStripe] = {};
  uint32_t bit_image[32];
  for (int i = 0; i < 32; ++i) bit_image[i] = RawHardwareSerial(1u << i, zeros, kStripe);
  ShiftTable table{};
  for (int k = 0; k < 4; ++k) {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t image = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (b & (1u << bit)) image ^= bit_image[8 * k + bit];
      }
      table.t[k][b] = image;
    }
  }
  return table;
}

uint32_t Shift(const ShiftTable& table, uint32_t x) {
  return table.t[0][x & 0xFF] ^ table.t[1][(x >> 8) & 0xFF] ^ table.t[2][(x >> 16) & 0xFF] ^
         table.t[3][x >> 24];
}

__attribute__((target("sse4.2"))) uint32_t RawHardware(uint32_t state, const uint8_t* p, size_t n) {
  static const ShiftTable table = MakeShiftTable();
  while (n >= 3 * kStripe) {
    uint64_t a = state, b = 0, c = 0;
    const uint8_t* pa = p;
    const uint8_t* pb = p + kStripe;
    const uint8_t* pc = p + 2 * kStripe;
    for (size_t i = 0; i < kStripe; i += 8) {
      uint64_t wa, wb, wc;
      std::memcpy(&wa, pa + i, 8);
      std::memcpy(&wb, pb + i, 8);
      std::memcpy(&wc, pc + i, 8);
      a = _mm_crc32_u64(a, wa);
      b = _mm_crc32_u64(b, wb);
      c = _mm_crc32_u64(c, wc);
    }
    state = Shift(table, Shift(table, static_cast<uint32_t>(a)) ^ static_cast<uint32_t>(b)) ^
            static_cast<uint32_t>(c);
    p += 3 * kStripe;
    n -= 3 * kStripe;
  }
  return RawHardwareSerial(state, p, n);
}

bool HasHardware() {
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}
#endif

}  // namespace

uint32_t Crc32c(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t state = ~crc;
#if defined(__x86_64__)
  if (HasHardware()) return ~RawHardware(state, p, size);
#endif
  return ~RawPortable(state, p, size);
}

}  // namespace engine
