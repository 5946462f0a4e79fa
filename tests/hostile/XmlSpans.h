#pragma once
// A rough scanner over a packet's XML text, good enough to find where to
// damage it: digit runs, attribute values and elements. It parses nothing
// for the engine; it only points at bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostile {

struct TextSpan {
  size_t offset;
  size_t size;
};

struct ElementSpan {
  size_t offset;        // of the "<" of its start tag
  size_t size;          // through the ">" of its end tag (or of "/>")
  size_t close_offset;  // of its end tag's "<"; offset + size for "<x/>"
  size_t depth;         // 0 for the root
};

// The first `limit` runs of decimal digits.
std::vector<TextSpan> DigitRuns(const std::vector<uint8_t>& text, size_t limit = 200);
// The values of attributes, between their quotes.
std::vector<TextSpan> AttributeValues(const std::vector<uint8_t>& text);
// Elements down to `max_depth` (exclusive), in document order; at most 400.
std::vector<ElementSpan> Elements(const std::vector<uint8_t>& text, size_t max_depth);
// Where the root element's start tag begins (the size when there is none).
size_t RootStart(const std::vector<uint8_t>& text);

}  // namespace hostile
