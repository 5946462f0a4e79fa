// The damage classes that apply to both forms, and the generator's frame.
#include <algorithm>
#include <string>

#include "DamageGenerator.h"
#include "EngineApi.h"
#include "PacketLayout.h"

namespace hostile {

using testsupport::FixChecksum;

// Each value is cut to the slot's width: in a 2-byte slot, n = 0 turns n - 1 into 0xFFFF, and 1 <<
// 31 becomes 0. Duplicates stay, so the list has the same length and order for every width.
std::vector<uint64_t> EdgeValues(uint64_t n, uint64_t size, int width) {
  std::vector<uint64_t> values = {0,
                                  1,
                                  n - 1,
                                  n + 1,
                                  size - 1,
                                  size + 1,
                                  uint64_t{1} << 15,
                                  (uint64_t{1} << 31) - 1,
                                  uint64_t{1} << 31,
                                  (uint64_t{1} << 32) - 1,
                                  (uint64_t{1} << 63) - 1,
                                  ~uint64_t{0}};
  // Shifting a 64-bit value by 64 is undefined, hence the separate case for 8 bytes.
  const uint64_t mask = width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
  for (uint64_t& v : values) v &= mask;
  return values;
}

// The random stream is seeded from the seed's index and the class alone, so a rerun draws the same
// numbers and a case can be found again by its index. Adding 1 keeps index 0 from cancelling the
// multiplier.
Generator::Generator(size_t seed_index, DamageClass cls, const CaseJudge& judge)
    : seed_index_(seed_index),
      seed_(Seeds()[seed_index]),
      binary_(seed_.form == CDS_FORM_BINARY),
      rng_(0x9E3779B97F4A7C15ull * (seed_index + 1) + static_cast<uint64_t>(cls)),
      judge_(judge) {}

// cls must be the class given to the constructor, which chose the random stream. Checksum damage
// yields no case for an XML seed, nor markup damage for a binary one.
void Generator::Run(DamageClass cls) {
  switch (cls) {
    case DamageClass::kTruncate:
      Truncate();
      break;
    case DamageClass::kExtend:
      Extend();
      break;
    case DamageClass::kBitFlip:
      BitFlip();
      break;
    case DamageClass::kRandomFlip:
      RandomFlip();
      break;
    case DamageClass::kHeaderByte:
      HeaderByte();
      break;
    case DamageClass::kNumber:
      binary_ ? Numbers() : XmlNumbers();
      break;
    case DamageClass::kTypeTag:
      binary_ ? TypeTags() : XmlTypeTags();
      break;
    case DamageClass::kStructure:
      binary_ ? Structure() : XmlStructure();
      break;
    case DamageClass::kChecksum:
      if (binary_) Checksum();
      break;
    case DamageClass::kStringPastEnd:
      binary_ ? StringsPastEnd() : XmlStringsPastEnd();
      break;
    case DamageClass::kXmlMarkup:
      if (!binary_) XmlMarkup();
      break;
    case DamageClass::kAccumulate:
      Accumulate();
      break;
  }
}

// Hands one case to the judge; binary packets get their checksum fixed
// first unless told otherwise.
bool Generator::Emit(Bytes bytes, bool fix_checksum) {
  // bytes is a copy, so the new checksum does not reach the caller's packet.
  if (binary_ && fix_checksum) FixChecksum(bytes);
  return judge_(next_index_++, bytes);
}

void Generator::Truncate() {
  const size_t size = seed().size();
  std::vector<size_t> lengths;
  if (size <= 4096) {
    for (size_t n = 0; n < size; ++n) lengths.push_back(n);
  } else {
    for (size_t n = 0; n < 1024; ++n) lengths.push_back(n);
    // Dividing by 513 keeps the samples short of the full size: for 6154 bytes they run from 1034
    // to 6144 in steps of 10. The last 64 lengths, 6090 to 6153, follow, and a few of them are
    // repeats.
    for (size_t k = 1; k <= 512; ++k) lengths.push_back(1024 + (size - 1024) * k / 513);
    for (size_t n = size - 64; n < size; ++n) lengths.push_back(n);
  }
  for (size_t n : lengths) Emit(Bytes(seed().begin(), seed().begin() + n), false);
}

void Generator::Extend() {
  for (size_t extra : {1, 7, 8, 9, 64, 4096}) {
    Bytes zeros = seed();
    zeros.resize(seed().size() + extra, 0);
    Emit(zeros, false);
    Bytes noise = seed();
    for (size_t i = 0; i < extra; ++i) noise.push_back(static_cast<uint8_t>(rng_()));
    Emit(noise, false);
  }
  Bytes twice = seed();
  twice.insert(twice.end(), seed().begin(), seed().end());
  Emit(twice, false);
  // Another packet of the same form after this one.
  const std::vector<Seed>& all = Seeds();
  // Starting at k = 1 passes over this seed itself; with no other seed of its form, no pair is
  // made.
  for (size_t k = 1; k < all.size(); ++k) {
    const Seed& other = all[(seed_index_ + k) % all.size()];
    if (other.form != seed_.form) continue;
    Bytes pair = seed();
    pair.insert(pair.end(), other.bytes.begin(), other.bytes.end());
    Emit(pair, false);
    break;
  }
  Bytes half = seed();
  half.insert(half.end(), seed().begin(), seed().begin() + seed().size() / 2);
  Emit(half, false);
  Bytes prefixed = seed();
  prefixed.insert(prefixed.begin(), 0);
  Emit(prefixed, false);
}

void Generator::BitFlip() {
  const size_t end = std::min<size_t>(512, seed().size());
  for (size_t i = 0; i < end; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes b = seed();
      b[i] ^= static_cast<uint8_t>(1u << bit);
      Emit(b);
    }
  }
}

void Generator::RandomFlip() {
  const size_t size = seed().size();
  // In a large packet the first 512 bytes are left to BitFlip, which flips each of their bits in
  // turn.
  const size_t from = size > 1024 ? 512 : 0;
  for (int n = 0; n < 512; ++n) {
    Bytes b = seed();
    const int flips = 1 + static_cast<int>(rng_() % 4);
    for (int k = 0; k < flips; ++k)
      b[from + rng_() % (size - from)] ^= static_cast<uint8_t>(1u << (rng_() % 8));
    Emit(b);
  }
}

void Generator::HeaderByte() {
  const size_t end = std::min<size_t>(binary_ ? kHeaderSize : 64, seed().size());
  for (size_t i = 0; i < end; ++i) {
    for (uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      // Writing the value already there would be no damage, so such a byte yields four cases
      // instead of five.
      if (seed()[i] == v) continue;
      Bytes b = seed();
      b[i] = v;
      Emit(b);
    }
  }
}

void Generator::Mutate(Bytes& b) {
  // Earlier cuts can leave nothing, and the draws below take a remainder by the size.
  if (b.empty()) {
    b.push_back(static_cast<uint8_t>(rng_()));
    return;
  }
  switch (rng_() % 6) {
    case 0:
      b[rng_() % b.size()] ^= static_cast<uint8_t>(1u << (rng_() % 8));
      break;
    case 1:
      b[rng_() % b.size()] = static_cast<uint8_t>(rng_());
      break;
    case 2: {
      // Mapped afresh each time, since earlier edits may have moved the numbers. XML gets an empty
      // layout and so a random byte instead.
      const PacketLayout layout = binary_ ? MapPacket(b) : PacketLayout{};
      if (!layout.numbers.empty()) {
        const NumberSlot& slot = layout.numbers[rng_() % layout.numbers.size()];
        const std::vector<uint64_t> edges =
            EdgeValues(ReadLe(b, slot.offset, slot.width), b.size(), slot.width);
        WriteLe(b, slot.offset, slot.width, edges[rng_() % edges.size()]);
      } else {
        b[rng_() % b.size()] = static_cast<uint8_t>(rng_());
      }
      break;
    }
    case 3: {
      const size_t at = rng_() % b.size();
      const size_t n = 1 + rng_() % 16;
      for (size_t i = 0; i < n; ++i)
        b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng_()));
      break;
    }
    case 4: {
      const size_t at = rng_() % b.size();
      const size_t n = std::min<size_t>(1 + rng_() % 16, b.size() - at);
      b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      break;
    }
    default: {
      const size_t from = rng_() % b.size();
      const size_t to = rng_() % b.size();
      const size_t n = std::min<size_t>({1 + rng_() % 32, b.size() - from, b.size() - to});
      // Copying from a temporary keeps the old bytes when the ranges overlap: abcd with from 0, to
      // 1 and n 3 becomes aabc, where a forward copy in place would give aaaa.
      std::copy_n(Bytes(b).begin() + static_cast<long>(from), n, b.begin() + static_cast<long>(to));
      break;
    }
  }
}

void Generator::Accumulate() {
  const size_t trials = seed().size() > 8192 ? 16 : 40;
  for (size_t trial = 0; trial < trials; ++trial) {
    // Each trial owns a block of indices even if it stops early, so index / kMaxAccumulateSteps is
    // the trial and the remainder is the step.
    next_index_ = trial * kMaxAccumulateSteps;
    Bytes b = seed();
    for (size_t step = 0; step < kMaxAccumulateSteps; ++step) {
      Mutate(b);
      const bool fix = rng_() % 8 != 0;
      Bytes shown = b;
      if (binary_ && fix) FixChecksum(shown);
      // The judged bytes, with any new checksum, are where the next step starts.
      b = shown;
      // The checksum was settled above; letting Emit fix it would undo the one draw in eight that
      // leaves it alone. A true answer ends the trial, and as the random stream runs on, the bytes
      // of later trials depend on earlier answers.
      if (Emit(shown, false)) break;
    }
  }
}

const char* ClassName(DamageClass cls) {
  switch (cls) {
    case DamageClass::kTruncate:
      return "truncate";
    case DamageClass::kExtend:
      return "extend";
    case DamageClass::kBitFlip:
      return "bit_flip";
    case DamageClass::kRandomFlip:
      return "random_flip";
    case DamageClass::kHeaderByte:
      return "header_byte";
    case DamageClass::kNumber:
      return "number";
    case DamageClass::kTypeTag:
      return "type_tag";
    case DamageClass::kStructure:
      return "structure";
    case DamageClass::kChecksum:
      return "checksum";
    case DamageClass::kStringPastEnd:
      return "string_past_end";
    case DamageClass::kXmlMarkup:
      return "xml_markup";
    case DamageClass::kAccumulate:
      return "accumulate";
  }
  return "?";
}

void ForEachCase(size_t seed_index, DamageClass cls, const CaseJudge& judge) {
  // A new generator for each call makes the random draws start over, so one seed and class can be
  // run without the others.
  Generator(seed_index, cls, judge).Run(cls);
}

}  // namespace hostile
