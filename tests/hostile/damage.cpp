/*
 * Turns one seed packet into a numbered series of damaged copies and hands each to a judge
 * callback. ForEachCase builds a Generator for one seed and one damage class, and Run picks the
 * method for that class, with separate versions where binary packets and XML text need different
 * handling. Most methods copy the seed, change one thing and call Emit, which renews a binary
 * packet's checksum unless told not to, so that a stale checksum does not mask the damage. The
 * random stream depends on the seed index and the class alone, so a run with the same judge
 * answers yields the same cases again.
 */
#include "damage.h"

#include <algorithm>
#include <random>
#include <string>

#include "packet_layout.h"
#include "xml_spans.h"

namespace hostile {
namespace {

using Bytes = std::vector<uint8_t>;

// Numbers a count, length or offset is set to, for a slot holding `n` in a
// packet of `size` bytes, cut to the slot's width.
std::vector<uint64_t> EdgeValues(uint64_t n, uint64_t size, int width) {
  // With n at 0, n - 1 wraps to all ones, which is a wanted extreme and becomes 0xFFFF in a 2-byte
  // slot.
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
  // Shifting a 64-bit value by 64 is undefined, so an 8-byte slot takes the all-ones mask
  // directly. For width 2 the mask is 0xFFFF: (1 << 31) - 1 becomes 0xFFFF and 1 << 31 becomes 0.
  // Such repeats stay in the list.
  const uint64_t mask = width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
  for (uint64_t& v : values) v &= mask;
  return values;
}

// Keeps references to the seed and the judge, so both must outlive it. An instance is meant for
// one Run call, since the case number and the random state carry on from wherever the last method
// left them.
class Generator {
 public:
  // Members initialise in declaration order, so seed_ has to stay declared ahead of binary_, which
  // reads it. Multiplying seed_index + 1 by a large odd constant before adding the class keeps
  // neighbouring seeds on different streams; a plain sum would give seed 0 with class 1 the same
  // stream as seed 1 with class 0.
  Generator(size_t seed_index, DamageClass cls, const CaseJudge& judge)
      : seed_index_(seed_index),
        seed_(Seeds()[seed_index]),
        binary_(seed_.form == CDS_FORM_BINARY),
        rng_(0x9E3779B97F4A7C15ull * (seed_index + 1) + static_cast<uint64_t>(cls)),
        judge_(judge) {}

  // A class that has no meaning for the seed's form makes no cases: kChecksum on XML and
  // kXmlMarkup on a binary packet return without calling the judge.
  void Run(DamageClass cls) {
    switch (cls) {
      case DamageClass::kTruncate: Truncate(); break;
      case DamageClass::kExtend: Extend(); break;
      case DamageClass::kBitFlip: BitFlip(); break;
      case DamageClass::kRandomFlip: RandomFlip(); break;
      case DamageClass::kHeaderByte: HeaderByte(); break;
      case DamageClass::kNumber: binary_ ? Numbers() : XmlNumbers(); break;
      case DamageClass::kTypeTag: binary_ ? TypeTags() : XmlTypeTags(); break;
      case DamageClass::kStructure: binary_ ? Structure() : XmlStructure(); break;
      case DamageClass::kChecksum: if (binary_) Checksum(); break;
      case DamageClass::kStringPastEnd: binary_ ? StringsPastEnd() : XmlStringsPastEnd(); break;
      case DamageClass::kXmlMarkup: if (!binary_) XmlMarkup(); break;
      case DamageClass::kAccumulate: Accumulate(); break;
    }
  }

 private:
  const Bytes& seed() const { return seed_.bytes; }

  // Hands one case to the judge; binary packets get their checksum fixed
  // first unless told otherwise.
  bool Emit(Bytes bytes, bool fix_checksum = true) {
    // The packet was taken by value, so the new checksum goes into this copy and not into the
    // caller's bytes.
    if (binary_ && fix_checksum) FixChecksum(bytes);
    // Cases are numbered in the order they are made, so adding or moving one inside a method
    // renumbers those after it. The judge's answer is passed back, but only Accumulate acts on it.
    return judge_(next_index_++, bytes);
  }

  // Seeds up to 4096 bytes are cut at every length. Longer ones are cut at each length below 1024,
  // at 512 evenly spread lengths and at the last 64. For 10000 bytes the spread runs from 1041 to
  // 9982; dividing by 513 rather than 512 keeps it below the full size. The spread can meet the
  // last 64, so a length may come twice.
  void Truncate() {
    const size_t size = seed().size();
    std::vector<size_t> lengths;
    if (size <= 4096) {
      for (size_t n = 0; n < size; ++n) lengths.push_back(n);
    } else {
      for (size_t n = 0; n < 1024; ++n) lengths.push_back(n);
      for (size_t k = 1; k <= 512; ++k) lengths.push_back(1024 + (size - 1024) * k / 513);
      for (size_t n = size - 64; n < size; ++n) lengths.push_back(n);
    }
    for (size_t n : lengths) Emit(Bytes(seed().begin(), seed().begin() + n), false);
  }

  void Extend() {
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
    // Walks the seeds as a ring from the next one and stops at the first of the same form. With 5
    // seeds and seed_index_ 3 the order is 4, 0, 1, 2. A seed that is alone in its form gets no
    // such case.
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
    // One byte in front moves the magic and everything that is found by offset.
    prefixed.insert(prefixed.begin(), 0);
    Emit(prefixed, false);
  }

  void BitFlip() {
    const size_t end = std::min<size_t>(512, seed().size());
    for (size_t i = 0; i < end; ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        Bytes b = seed();
        b[i] ^= static_cast<uint8_t>(1u << bit);
        Emit(b);
      }
    }
  }

  void RandomFlip() {
    const size_t size = seed().size();
    // Seeds over 1024 bytes skip their first 512 here, because BitFlip already goes through those
    // bit by bit. Two flips can meet on the same bit and cancel out, so a case may equal the seed.
    const size_t from = size > 1024 ? 512 : 0;
    for (int n = 0; n < 512; ++n) {
      Bytes b = seed();
      const int flips = 1 + static_cast<int>(rng_() % 4);
      for (int k = 0; k < flips; ++k) b[from + rng_() % (size - from)] ^= static_cast<uint8_t>(1u << (rng_() % 8));
      Emit(b);
    }
  }

  void HeaderByte() {
    const size_t end = std::min<size_t>(binary_ ? kHeaderSize : 64, seed().size());
    for (size_t i = 0; i < end; ++i) {
      for (uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        // Writing the value already there would only give back the seed.
        if (seed()[i] == v) continue;
        Bytes b = seed();
        b[i] = v;
        Emit(b);
      }
    }
  }

  void Numbers() {
    // Mapped once from the intact seed. The offsets hold for each copy because WriteLe overwrites
    // in place and no byte moves.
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

  void TypeTags() {
    const PacketLayout layout = MapPacket(seed());
    for (const TypeTag& tag : layout.tags) {
      // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
      // end.
      for (int v = 0; v < 256; ++v) {
        if (seed()[tag.offset] == v) continue;
        Bytes b = seed();
        b[tag.offset] = static_cast<uint8_t>(v);
        Emit(b);
      }
    }
  }

  void Structure() {
    const Bytes& s = seed();
    for (size_t i = 0; i < sizeof kMagic; ++i) {
      // XOR with 0xFF changes every bit of the byte, while XOR with 0x20 flips the case of an
      // ASCII letter, a near miss that a comparison ignoring case would let through.
      for (uint8_t v : {uint8_t(s[i] ^ 0xFF), uint8_t(s[i] ^ 0x20), uint8_t(0)}) {
        Bytes b = s;
        b[i] = v;
        Emit(b);
      }
    }
    for (uint64_t version : {0, 2, 3, 0x100, 0xFFFF}) {
      Bytes b = s;
      WriteLe(b, 8, 2, version);
      Emit(b);
    }
    const PacketLayout layout = MapPacket(s);
    const size_t count = layout.sections.size();
    // Gives where directory entry k begins. An entry opens with an 8-byte offset followed by an
    // 8-byte size, hence the + 8 below. If the directory began at 32 with 24-byte entries,
    // entry(2) would be 80 and its size field would be at 88.
    auto entry = [&](size_t k) { return layout.directory_offset + k * layout.directory_entry_size; };
    for (size_t k = 0; k < count; ++k) {
      const Section sec = layout.sections[k];
      // Missing: the directory says nothing is there...
      Bytes empty = s;
      WriteLe(empty, entry(k) + 8, 8, 0);
      Emit(empty);
      // ...or the bytes are cut out and every later offset moved up.
      if (sec.offset + sec.size <= s.size()) {
        Bytes cut = s;
        cut.erase(cut.begin() + static_cast<long>(sec.offset),
                  cut.begin() + static_cast<long>(sec.offset + sec.size));
        // entry() works from the seed's layout, so writing through it after the cut relies on the
        // directory lying ahead of the removed section.
        WriteLe(cut, entry(k) + 8, 8, 0);
        // Sections behind the cut move up by its size: with one at 100 of size 40 and the next at
        // 140, cutting the first puts the second at 100.
        for (size_t j = 0; j < count; ++j)
          if (layout.sections[j].offset > sec.offset)
            WriteLe(cut, entry(j), 8, layout.sections[j].offset - sec.size);
        // The 8 bytes at offset 16 hold the total length. They must follow the new size, or the
        // case would be about a wrong length instead of a missing section.
        WriteLe(cut, 16, 8, cut.size());
        Emit(cut);
      }
      // Repeated: a second directory entry names the same bytes, or a copy.
      for (size_t j = 0; j < count; ++j) {
        if (j == k) continue;
        Bytes twice = s;
        // Only offset and size are overwritten, so entry j keeps the rest of its fields while
        // pointing at section k's bytes.
        WriteLe(twice, entry(j), 8, sec.offset);
        WriteLe(twice, entry(j) + 8, 8, sec.size);
        Emit(twice);
      }
      if (sec.offset + sec.size <= s.size() && s.size() >= kTrailerSize) {
        Bytes copy = s;
        // The copy goes in right before the trailer, so the trailer stays last, where the checksum
        // is expected. Bytes ahead of that point do not move, so offsets to them still hold; entry
        // k alone is turned to the copy and the original stays behind unused by it.
        const size_t at = copy.size() - kTrailerSize;
        Bytes section(s.begin() + static_cast<long>(sec.offset),
                      s.begin() + static_cast<long>(sec.offset + sec.size));
        copy.insert(copy.begin() + static_cast<long>(at), section.begin(), section.end());
        WriteLe(copy, entry(k), 8, at);
        WriteLe(copy, 16, 8, copy.size());
        Emit(copy);
      }
      // Swapped: two entries trade places.
      for (size_t j = k + 1; j < count; ++j) {
        Bytes swapped = s;
        // These 16 bytes are the offset and the size; whatever follows them stays, so each entry
        // ends up describing the other's section. Starting j at k + 1 makes each pair once, 3
        // swaps for 3 sections.
        for (size_t w = 0; w < 16; ++w) std::swap(swapped[entry(k) + w], swapped[entry(j) + w]);
        Emit(swapped);
      }
    }
  }

  void Checksum() {
    const Bytes& s = seed();
    if (s.size() < kTrailerSize) return;
    const size_t at = s.size() - kTrailerSize;
    for (int bit = 0; bit < 32; ++bit) {
      Bytes b = s;
      // The checksum is the first 4 bytes of the trailer. Bit 10, for example, is bit 2 of its
      // second byte. Emit is told not to fix anything in this method, since that would undo the
      // damage.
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
      // 1 + rng_() % 255 lies between 1 and 255, so the XOR is sure to change the byte, and taking
      // the position modulo `at` keeps the change ahead of the trailer.
      b[rng_() % at] ^= static_cast<uint8_t>(1 + rng_() % 255);
      Emit(b, false);
    }
  }

  void StringsPastEnd() {
    const PacketLayout layout = MapPacket(seed());
    for (const LengthSlot& slot : layout.lengths) {
      // Bytes from the start of the string's data to the end of the packet; the min keeps this at
      // 0 instead of wrapping when data_start lies beyond the end. With 500 bytes and data_start
      // 480 it is 20, and the lengths tried are 19, 20, 21, 28 and 4116. The first two stay inside
      // the packet but can swallow what follows the string.
      const uint64_t remaining = seed().size() - std::min(seed().size(), slot.data_start);
      for (uint64_t v : {remaining - 1, remaining, remaining + 1, remaining + 8, remaining + 4096}) {
        Bytes b = seed();
        WriteLe(b, slot.offset, slot.width, v);
        Emit(b);
      }
    }
  }

  // -- The XML form: the same ideas on text --

  static void Replace(Bytes& b, size_t at, size_t length, const std::string& with) {
    // The new text may be longer, shorter or empty, so all that follows `at` can shift. Spans
    // taken from the seed then no longer fit `b`, which is why callers start each case from a new
    // copy.
    b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
    b.insert(b.begin() + static_cast<long>(at), with.begin(), with.end());
  }

  void XmlNumbers() {
    // On the wide seed the first runs (the field descriptions, the first
    // rows) stand for the rest.
    const std::vector<TextSpan> numbers = DigitRuns(seed(), seed().size() > 16384 ? 64 : 200);
    // Mostly integer limits, several paired with the value one above: 18446744073709551615 is the
    // largest 64-bit number and the next entry is one too many. The rest are signs, exponents,
    // hex, nothing at all and a leading space, which readers of plain digits treat differently.
    const std::vector<std::string> values = {
        "0", "1", "-1", "32768", "2147483647", "2147483648", "4294967295", "4294967296",
        "9223372036854775807", "18446744073709551615", "18446744073709551616",
        "99999999999999999999999999", "1e999", "0x10", "", " 1"};
    for (const TextSpan& span : numbers) {
      const std::string old(seed().begin() + static_cast<long>(span.offset),
                            seed().begin() + static_cast<long>(span.offset + span.size));
      // Eighteen digits always fit in 64 bits, so stoull cannot throw out_of_range on a long run;
      // for such a run n is just its first 18 digits. When n is 0, n - 1 below wraps to
      // 18446744073709551615.
      const uint64_t n = std::stoull(old.substr(0, 18));
      for (const std::string& v : values) {
        Bytes b = seed();
        Replace(b, span.offset, span.size, v);
        Emit(b);
      }
      for (const std::string& v : {std::to_string(n + 1), std::to_string(n - 1),
                                   std::to_string(seed().size() + 1)}) {
        Bytes b = seed();
        Replace(b, span.offset, span.size, v);
        Emit(b);
      }
    }
  }

  void XmlTypeTags() {
    // Every type and kind attribute set to every other name the form knows
    // (a field typed anew over values of the old type), to near misses, and
    // to the numbers of the binary tags.
    static const char* const kNames[] = {
        "string", "widestring", "int16", "int32", "int64", "uint16", "autoinc", "bool",
        "float", "currency", "date", "time", "datetime", "memo", "blob", "int", "double",
        "bytes", "insert", "modify", "delete", "", "unknown", "INT32", "string ", "\xff"};
    const std::vector<TextSpan> values = AttributeValues(seed());
    for (const TextSpan& span : values) {
      if (!AttributeNamed(span, "type") && !AttributeNamed(span, "kind")) continue;
      for (const char* name : kNames) {
        Bytes b = seed();
        Replace(b, span.offset, span.size, name);
        Emit(b);
      }
      for (int v = 0; v < 16; ++v) {
        Bytes b = seed();
        Replace(b, span.offset, span.size, std::to_string(v));
        Emit(b);
      }
    }
  }

  // Whether the attribute value at `span` belongs to an attribute `name`.
  bool AttributeNamed(const TextSpan& span, const std::string& name) const {
    // For "type" n is 6, and the 7 bytes before the value must be a space, the name, the equals
    // sign and the quote. The space keeps "type" from matching the tail of a longer name such as
    // "subtype". Attributes set off by a tab or line break, or quoted with apostrophes, do not
    // match.
    const size_t n = name.size() + 2;  // name="
    if (span.offset < n + 1) return false;
    const std::string before(seed().begin() + static_cast<long>(span.offset - n - 1),
                             seed().begin() + static_cast<long>(span.offset));
    return before == " " + name + "=\"";
  }

  void XmlStructure() {
    const std::vector<ElementSpan> elements = Elements(seed(), 3);
    for (size_t k = 0; k < elements.size(); ++k) {
      const ElementSpan& e = elements[k];
      if (e.depth == 0) continue;
      Bytes missing = seed();
      missing.erase(missing.begin() + static_cast<long>(e.offset),
                    missing.begin() + static_cast<long>(e.offset + e.size));
      Emit(missing);
      Bytes repeated = seed();
      repeated.insert(repeated.begin() + static_cast<long>(e.offset + e.size),
                      seed().begin() + static_cast<long>(e.offset),
                      seed().begin() + static_cast<long>(e.offset + e.size));
      Emit(repeated);
      // Swapped with its next sibling.
      for (size_t j = k + 1; j < elements.size(); ++j) {
        // Elements come in document order, so a shallower one means that the parent of `e` has
        // ended and no sibling is left. Deeper ones are descendants of `e` and are passed over.
        if (elements[j].depth < e.depth) break;
        if (elements[j].depth != e.depth) continue;
        const ElementSpan& f = elements[j];
        // The result is put together from five pieces of the seed: the text before `e`, then `f`,
        // the text between them, `e`, and the text after `f`. Siblings do not overlap, so the
        // total length stays the same.
        Bytes swapped(seed().begin(), seed().begin() + static_cast<long>(e.offset));
        swapped.insert(swapped.end(), seed().begin() + static_cast<long>(f.offset),
                       seed().begin() + static_cast<long>(f.offset + f.size));
        swapped.insert(swapped.end(), seed().begin() + static_cast<long>(e.offset + e.size),
                       seed().begin() + static_cast<long>(f.offset));
        swapped.insert(swapped.end(), seed().begin() + static_cast<long>(e.offset),
                       seed().begin() + static_cast<long>(e.offset + e.size));
        swapped.insert(swapped.end(), seed().begin() + static_cast<long>(f.offset + f.size),
                       seed().end());
        Emit(swapped);
        break;
      }
    }
  }

  void XmlStringsPastEnd() {
    // A closing quote removed: the attribute value runs to the end.
    const std::vector<TextSpan> values = AttributeValues(seed());
    for (size_t k = 0; k < values.size() && k < 200; ++k) {
      Bytes b = seed();
      // The byte right after the value is its closing quote, and erasing at a single iterator
      // removes just that byte.
      b.erase(b.begin() + static_cast<long>(values[k].offset + values[k].size));
      Emit(b);
    }
    // A closing tag removed: the element's text runs to the end.
    for (const ElementSpan& e : Elements(seed(), 3)) {
      const size_t close = e.close_offset;
      if (close == e.offset + e.size) continue;  // empty-element tag
      Bytes b = seed();
      b.erase(b.begin() + static_cast<long>(close), b.begin() + static_cast<long>(e.offset + e.size));
      Emit(b);
    }
  }

  void XmlMarkup() {
    const std::string text(seed().begin(), seed().end());
    const size_t root = RootStart(seed());
    // Inserting at the root's start tag leaves an XML declaration at the very beginning, where XML
    // requires it, and puts a DOCTYPE ahead of the root, the only place it may stand. Without a
    // root the text goes at the end.
    auto before_root = [&](const std::string& insert) {
      std::string t = text;
      t.insert(root, insert);
      Emit(Bytes(t.begin(), t.end()));
    };
    before_root("<!DOCTYPE x [<!ENTITY a \"aaaa\">]>");
    before_root("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>");
    // The URLs name the loopback address, so an engine that did fetch them would not leave the
    // machine.
    before_root("<!DOCTYPE x [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x\"> %p;]>");
    std::string laughs = "<!DOCTYPE x [<!ENTITY l0 \"ha\">";
    // Each entity refers twice to the one before it, so the expansion doubles at each step: l1 is
    // "haha", and l11 would be 2048 copies of "ha", or 4096 characters.
    for (int i = 1; i < 12; ++i)
      laughs += "<!ENTITY l" + std::to_string(i) + " \"" +
                std::string("&l") + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";\">";
    laughs += "]>";
    before_root(laughs);
    before_root("<!DOCTYPE x SYSTEM \"http://127.0.0.1:1/x.dtd\">");
    before_root("<?other instruction?>");
    before_root("<!-- a comment -->");
    before_root("<extra/>");
    // After the root's start tag: deep nesting, CDATA, entity references.
    const size_t inside = text.find('>', root);
    if (inside == std::string::npos) return;
    auto inside_root = [&](const std::string& insert) {
      std::string t = text;
      t.insert(inside + 1, insert);
      Emit(Bytes(t.begin(), t.end()));
    };
    // Each depth is tried with all tags closed and with none closed. A parser that recurses once
    // per element can run out of stack at the larger depths, while 100 levels is a modest
    // document.
    for (size_t depth : {100, 10000, 100000}) {
      std::string deep;
      for (size_t i = 0; i < depth; ++i) deep += "<n>";
      for (size_t i = 0; i < depth; ++i) deep += "</n>";
      inside_root(deep);
      std::string open;
      for (size_t i = 0; i < depth; ++i) open += "<n>";
      inside_root(open);
    }
    inside_root("<![CDATA[<x/>]]>");
    inside_root("&undefined;");
    // XML 1.0 does not allow character 0 or a lone surrogate, even when written as a character
    // reference.
    inside_root("&#0;");
    inside_root("&#xD800;");
    // The explicit length matters: from the literal alone the string would end at the NUL, be
    // empty and insert nothing.
    inside_root(std::string("\0", 1));
    inside_root("<unknown a=\"1\"/>");
    inside_root(std::string(100000, 'x'));
    // A second root; a byte-order mark; a foreign encoding.
    const std::string two_roots = text + text;
    Emit(Bytes(two_roots.begin(), two_roots.end()));
    const std::string bom = "\xEF\xBB\xBF" + text;
    Emit(Bytes(bom.begin(), bom.end()));
    std::string bogus = text;
    const size_t enc = bogus.find("encoding=\"");
    if (enc != std::string::npos) {
      const size_t end = bogus.find('"', enc + 10);
      bogus.replace(enc + 10, end - enc - 10, "x-bogus");
      Emit(Bytes(bogus.begin(), bogus.end()));
      std::string utf16 = text;
      // Only the label changes. The bytes stay in their old encoding, so the declaration and the
      // content disagree.
      utf16.replace(enc + 10, end - enc - 10, "UTF-16");
      Emit(Bytes(utf16.begin(), utf16.end()));
    }
  }

  // -- Damage piled up: each trial mutates and re-checks until refused --

  void Mutate(Bytes& b) {
    // Deletions can empty the packet, and the cases below take positions modulo its size, which is
    // undefined for 0.
    if (b.empty()) {
      b.push_back(static_cast<uint8_t>(rng_()));
      return;
    }
    switch (rng_() % 6) {
      case 0: b[rng_() % b.size()] ^= static_cast<uint8_t>(1u << (rng_() % 8)); break;
      case 1: b[rng_() % b.size()] = static_cast<uint8_t>(rng_()); break;
      case 2: {
        // Mapped again from the current bytes, because earlier insertions and deletions may have
        // moved the slots. XML, and a packet in which no number is found, get a random byte
        // instead.
        const PacketLayout layout = binary_ ? MapPacket(b) : PacketLayout{};
        if (!layout.numbers.empty()) {
          const NumberSlot& slot = layout.numbers[rng_() % layout.numbers.size()];
          const std::vector<uint64_t> edges = EdgeValues(ReadLe(b, slot.offset, slot.width), b.size(), slot.width);
          WriteLe(b, slot.offset, slot.width, edges[rng_() % edges.size()]);
        } else {
          b[rng_() % b.size()] = static_cast<uint8_t>(rng_());
        }
        break;
      }
      case 3: {
        const size_t at = rng_() % b.size();
        const size_t n = 1 + rng_() % 16;
        for (size_t i = 0; i < n; ++i) b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng_()));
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
        // The smallest of the three keeps both the source and the target range inside the packet.
        const size_t n = std::min<size_t>({1 + rng_() % 32, b.size() - from, b.size() - to});
        // Reads from a temporary copy that lives until the end of the statement. The two ranges
        // may overlap, and copying within `b` could then read bytes it had already overwritten.
        std::copy_n(Bytes(b).begin() + static_cast<long>(from), n, b.begin() + static_cast<long>(to));
        break;
      }
    }
  }

  void Accumulate() {
    const size_t trials = seed().size() > 8192 ? 16 : 40;
    for (size_t trial = 0; trial < trials; ++trial) {
      // Each trial owns a block of kMaxAccumulateSteps numbers, so one that stops early leaves a
      // gap rather than shifting the numbers of the next.
      next_index_ = trial * kMaxAccumulateSteps;
      Bytes b = seed();
      for (size_t step = 0; step < kMaxAccumulateSteps; ++step) {
        Mutate(b);
        // About one step in eight leaves the checksum as the mutation left it. The number is drawn
        // for XML too, where it has no effect.
        const bool fix = rng_() % 8 != 0;
        Bytes shown = b;
        if (binary_ && fix) FixChecksum(shown);
        // The renewed checksum is carried into the next step, so damage builds on exactly the
        // bytes the judge saw. Emit is therefore told not to fix it again, and a true answer from
        // the judge ends the trial.
        b = shown;
        if (Emit(shown, false)) break;
      }
    }
  }

  size_t seed_index_;
  const Seed& seed_;
  bool binary_;
  std::mt19937_64 rng_;
  const CaseJudge& judge_;
  size_t next_index_ = 0;
};

}  // namespace

const char* ClassName(DamageClass cls) {
  // With no default label, the compiler can warn about a class that has no name here; the "?"
  // below serves values outside the enumeration.
  switch (cls) {
    case DamageClass::kTruncate: return "truncate";
    case DamageClass::kExtend: return "extend";
    case DamageClass::kBitFlip: return "bit_flip";
    case DamageClass::kRandomFlip: return "random_flip";
    case DamageClass::kHeaderByte: return "header_byte";
    case DamageClass::kNumber: return "number";
    case DamageClass::kTypeTag: return "type_tag";
    case DamageClass::kStructure: return "structure";
    case DamageClass::kChecksum: return "checksum";
    case DamageClass::kStringPastEnd: return "string_past_end";
    case DamageClass::kXmlMarkup: return "xml_markup";
    case DamageClass::kAccumulate: return "accumulate";
  }
  return "?";
}

// The seed index is not checked and must be below the number of seeds. All judge calls are made
// before this returns, so passing a temporary callback is fine.
void ForEachCase(size_t seed_index, DamageClass cls, const CaseJudge& judge) {
  Generator(seed_index, cls, judge).Run(cls);
}

}  // namespace hostile
