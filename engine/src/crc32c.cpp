#include "crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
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

// Folding with carry-less multiplies, 256 bytes a step in four 512-bit
// lanes, three to six times the rate of the crc32 streams above. The CRC is
// linear: a 16-byte chunk followed by D bits has the CRC that the chunk
// multiplied by x^D mod P has, so each lane's chunks are carried forward
// over the next 256 bytes and XORed into them. The 256 bytes left at the
// end have the whole stretch's CRC (from state 0) and go through the crc32
// instruction, with the tail.

// x^n mod P in the polynomial's plain (not reflected) bit order.
constexpr uint32_t XPowerMod(uint32_t n) {
  constexpr uint32_t kPlain = 0x1EDC6F41u;
  uint32_t r = 1;
  for (uint32_t i = 0; i < n; ++i) r = (r << 1) ^ ((r >> 31) != 0 ? kPlain : 0);
  return r;
}
constexpr uint64_t Reflect32(uint32_t v) {
  uint64_t r = 0;
  for (int i = 0; i < 32; ++i) r |= uint64_t{(v >> i) & 1} << (31 - i);
  return r;
}
// The multiplier of a chunk's low (earlier) and high quadword when carried
// forward by `bits`, in the reflected order the packet's bytes have; the
// extra shift makes up for the product's reflected alignment.
constexpr uint64_t FoldConstant(uint32_t bits) { return Reflect32(XPowerMod(bits)) << 1; }

constexpr size_t kFoldStep = 256;
constexpr uint64_t kFoldLow = FoldConstant(kFoldStep * 8 + 32);
constexpr uint64_t kFoldHigh = FoldConstant(kFoldStep * 8 - 32);

#define CDS_FOLD_TARGET __attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.2")))

CDS_FOLD_TARGET __m512i FoldLane(__m512i lane, __m512i k, const uint8_t* next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lane, k, 0x00),
                                   _mm512_clmulepi64_epi128(lane, k, 0x11),
                                   _mm512_loadu_si512(next), 0x96);
}

// REQUIRES: n >= 2 * kFoldStep.
CDS_FOLD_TARGET uint32_t RawFolding(uint32_t state, const uint8_t* p, size_t n) {
  const __m512i k = _mm512_set_epi64(kFoldHigh, kFoldLow, kFoldHigh, kFoldLow, kFoldHigh, kFoldLow,
                                     kFoldHigh, kFoldLow);
  // The state joins the first four bytes, as the crc32 instruction takes it.
  __m512i a0 = _mm512_xor_si512(_mm512_loadu_si512(p),
                                _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(state))));
  __m512i a1 = _mm512_loadu_si512(p + 64);
  __m512i a2 = _mm512_loadu_si512(p + 128);
  __m512i a3 = _mm512_loadu_si512(p + 192);
  p += kFoldStep;
  n -= kFoldStep;
  while (n >= kFoldStep) {
    a0 = FoldLane(a0, k, p);
    a1 = FoldLane(a1, k, p + 64);
    a2 = FoldLane(a2, k, p + 128);
    a3 = FoldLane(a3, k, p + 192);
    p += kFoldStep;
    n -= kFoldStep;
  }
  alignas(64) uint8_t rest[kFoldStep];
  _mm512_store_si512(rest, a0);
  _mm512_store_si512(rest + 64, a1);
  _mm512_store_si512(rest + 128, a2);
  _mm512_store_si512(rest + 192, a3);
  return RawHardware(RawHardwareSerial(0, rest, kFoldStep), p, n);
}

bool HasFolding() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("vpclmulqdq") &&
                          __builtin_cpu_supports("pclmul") && HasHardware();
  return has;
}
#endif

}  // namespace

uint32_t Crc32c(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t state = ~crc;
#if defined(__x86_64__)
  if (size >= 2 * kFoldStep && HasFolding()) return ~RawFolding(state, p, size);
  if (HasHardware()) return ~RawHardware(state, p, size);
#endif
  return ~RawPortable(state, p, size);
}

uint32_t Crc32cPortable(uint32_t crc, const void* data, size_t size) {
  return ~RawPortable(~crc, static_cast<const uint8_t*>(data), size);
}

namespace {

// Polynomials mod P in the reflected order: bit 31 is x^0.
constexpr uint32_t kReflectedPoly = 0x82F63B78u;

uint32_t MultiplyMod(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
    if ((a & m) != 0) product ^= b;
    b = (b & 1) != 0 ? (b >> 1) ^ kReflectedPoly : b >> 1;
  }
  return product;
}

// x^(8 * bytes) mod P, by squaring: appending `bytes` zero bytes to A
// multiplies its (unconditioned) CRC by it.
uint32_t ZeroBytesOperator(uint64_t bytes) {
  uint32_t power = 1u << 23;   // x^8
  uint32_t result = 1u << 31;  // x^0
  for (; bytes != 0; bytes >>= 1) {
    if ((bytes & 1) != 0) result = MultiplyMod(result, power);
    power = MultiplyMod(power, power);
  }
  return result;
}

}  // namespace

uint32_t Crc32cJoin(uint32_t crc_a, uint32_t crc_b, uint64_t size_b) {
  // The conditioning of B's start and end cancels against A's end: what is
  // left is A's CRC carried over B's length.
  return MultiplyMod(ZeroBytesOperator(size_b), crc_a) ^ crc_b;
}

}  // namespace engine
