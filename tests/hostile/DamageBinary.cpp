// The binary form's damage: numbers, type tags, sections and the checksum,
// at the places docs/packet-format.md gives.
#include <algorithm>

#include "DamageGenerator.h"
#include "PacketLayout.h"

namespace hostile {

// Damages a valid binary packet at the places MapPacket finds in it. Each case starts from a fresh
// copy of the seed, so damage never carries over from one case to the next. Cases leave through
// Emit, which repairs the checksum so that the damage itself has to be noticed; Checksum alone
// turns that off. The order of the Emit calls sets the case numbers, so adding or moving a case
// changes what a replay triple points at.
void Generator::Numbers() {
  const PacketLayout layout = MapPacket(seed());
  for (const NumberSlot& slot : layout.numbers) {
    const uint64_t n = ReadLe(seed(), slot.offset, slot.width);
    for (uint64_t v : EdgeValues(n, seed().size(), slot.width)) {
      if (v == n) continue;
      Bytes b = seed();
      WriteLe(b, slot.offset, slot.width, v);
      Emit(b);
    }
  }
}

void Generator::TypeTags() {
  const PacketLayout layout = MapPacket(seed());
  for (const TypeTag& tag : layout.tags) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int v = 0; v < 256; ++v) {
      if (seed()[tag.offset] == v) continue;
      Bytes b = seed();
      b[tag.offset] = static_cast<uint8_t>(v);
      Emit(b);
    }
  }
}

void Generator::Structure() {
  const Bytes& s = seed();
  for (size_t i = 0; i < sizeof kMagic; ++i) {
    for (uint8_t v : {uint8_t(s[i] ^ 0xFF), uint8_t(s[i] ^ 0x20), uint8_t(0)}) {
      Bytes b = s;
      b[i] = v;
      Emit(b);
    }
  }
  for (uint64_t version : {0, 2, 3, 0x100, 0xFFFF}) {
    Bytes b = s;
    // 0x100 is stored low byte first as 00 01, which a reader using the wrong byte order would
    // take for 1.
    WriteLe(b, 8, 2, version);
    Emit(b);
  }
  const PacketLayout layout = MapPacket(s);
  const size_t count = layout.sections.size();
  auto entry = [&](size_t k) { return layout.directory_offset + k * layout.directory_entry_size; };
  for (size_t k = 0; k < count; ++k) {
    const Section sec = layout.sections[k];
    // Missing: the directory says nothing is there...
    Bytes empty = s;
    // An entry begins with the section's 8-byte offset, followed by its 8-byte size. Only the size
    // is cleared; the section's bytes stay in the packet.
    WriteLe(empty, entry(k) + 8, 8, 0);
    Emit(empty);
    // ...or the bytes are cut out and every later offset moved up.
    if (sec.offset + sec.size <= s.size()) {
      Bytes cut = s;
      cut.erase(cut.begin() + static_cast<long>(sec.offset),
                cut.begin() + static_cast<long>(sec.offset + sec.size));
      // With sections at 100 (size 40) and 140, cutting the first moves the second's offset to 100
      // and lowers the total size, kept at offset 16, by 40. Entries are patched at their old
      // places, so the directory must lie ahead of the cut.
      WriteLe(cut, entry(k) + 8, 8, 0);
      for (size_t j = 0; j < count; ++j)
        if (layout.sections[j].offset > sec.offset)
          WriteLe(cut, entry(j), 8, layout.sections[j].offset - sec.size);
      WriteLe(cut, 16, 8, cut.size());
      Emit(cut);
    }
    // Repeated: a second directory entry names the same bytes, or a copy.
    for (size_t j = 0; j < count; ++j) {
      if (j == k) continue;
      Bytes twice = s;
      WriteLe(twice, entry(j), 8, sec.offset);
      WriteLe(twice, entry(j) + 8, 8, sec.size);
      Emit(twice);
    }
    if (sec.offset + sec.size <= s.size() && s.size() >= kTrailerSize) {
      Bytes copy = s;
      const size_t at = copy.size() - kTrailerSize;
      Bytes section(s.begin() + static_cast<long>(sec.offset),
                    s.begin() + static_cast<long>(sec.offset + sec.size));
      copy.insert(copy.begin() + static_cast<long>(at), section.begin(), section.end());
      // The copy sits just before the trailer, so no other section moves and only entry k needs a
      // new offset.
      WriteLe(copy, entry(k), 8, at);
      WriteLe(copy, 16, 8, copy.size());
      Emit(copy);
    }
    // Swapped: two entries trade places.
    for (size_t j = k + 1; j < count; ++j) {
      Bytes swapped = s;
      for (size_t w = 0; w < 16; ++w) std::swap(swapped[entry(k) + w], swapped[entry(j) + w]);
      Emit(swapped);
    }
  }
}

void Generator::Checksum() {
  const Bytes& s = seed();
  if (s.size() < kTrailerSize) return;
  const size_t at = s.size() - kTrailerSize;
  for (int bit = 0; bit < 32; ++bit) {
    Bytes b = s;
    b[at + static_cast<size_t>(bit / 8)] ^= static_cast<uint8_t>(1u << (bit % 8));
    Emit(b, false);
  }
  for (uint64_t v : {uint64_t{0}, uint64_t{0xFFFFFFFF}}) {
    Bytes b = s;
    WriteLe(b, at, 4, v);
    Emit(b, false);
  }
  // A changed body byte with the old checksum left in place.
  for (int n = 0; n < 64; ++n) {
    Bytes b = s;
    // The mask is 1 to 255, never 0, so the XOR always changes the byte.
    b[rng_() % at] ^= static_cast<uint8_t>(1 + rng_() % 255);
    Emit(b, false);
  }
}

void Generator::StringsPastEnd() {
  const PacketLayout layout = MapPacket(seed());
  for (const LengthSlot& slot : layout.lengths) {
    const uint64_t remaining = seed().size() - std::min(seed().size(), slot.data_start);
    // In a 1000-byte packet with data starting at 900, remaining is 100 and the lengths are 99,
    // 100, 101, 108 and 4196. The trailer counts as remaining, so even 99 reaches into it.
    for (uint64_t v : {remaining - 1, remaining, remaining + 1, remaining + 8, remaining + 4096}) {
      Bytes b = seed();
      WriteLe(b, slot.offset, slot.width, v);
      Emit(b);
    }
  }
}

}  // namespace hostile
