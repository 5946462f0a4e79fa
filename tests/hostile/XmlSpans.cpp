/*
 * Finds places in XML text by scanning bytes for angle brackets, quotes and digits, without a
 * parser, so badly nested input still gives a result. The spans are offsets and lengths into the
 * caller's vector and go stale when it changes. Markup that never closes is taken to run to the
 * end of the text, so the loops step past it and stop.
 */
#include "XmlSpans.h"

#include <algorithm>
#include <cstring>

namespace hostile {
namespace {

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The end (one past ">") of the markup that starts at `at`, quotes honoured.
size_t MarkupEnd(const std::vector<uint8_t>& t, size_t at) {
  // Holds the quote that opened a value, or 0 outside one, so a > or the other kind of quote
  // inside the value does not end the tag.
  uint8_t quote = 0;
  for (size_t i = at + 1; i < t.size(); ++i) {
    if (quote != 0) {
      if (t[i] == quote) quote = 0;
    } else if (t[i] == '"' || t[i] == '\'') {
      quote = t[i];
    } else if (t[i] == '>') {
      return i + 1;
    }
  }
  return t.size();
}

bool StartsWith(const std::vector<uint8_t>& t, size_t at, const char* s) {
  const size_t n = std::strlen(s);
  return at + n <= t.size() && std::memcmp(t.data() + at, s, n) == 0;
}

// Comments and processing instructions end at their own marks, not by MarkupEnd, since a lone
// apostrophe in a comment would open a quote there.
size_t SkipSpecial(const std::vector<uint8_t>& t, size_t at) {
  const char* end = StartsWith(t, at, "<!--") ? "-->" : StartsWith(t, at, "<?") ? "?>" : nullptr;
  if (end == nullptr) return MarkupEnd(t, at);
  const size_t n = std::strlen(end);
  for (size_t i = at + 2; i + n <= t.size(); ++i)
    if (std::memcmp(t.data() + i, end, n) == 0) return i + n;
  return t.size();
}

}  // namespace

std::vector<TextSpan> DigitRuns(const std::vector<uint8_t>& t, size_t limit) {
  std::vector<TextSpan> runs;
  for (size_t i = 0; i < t.size() && runs.size() < limit; ++i) {
    if (!IsDigit(t[i])) continue;
    size_t j = i;
    while (j < t.size() && IsDigit(t[j])) ++j;
    runs.push_back({i, j - i});
    i = j;
  }
  return runs;
}

std::vector<TextSpan> AttributeValues(const std::vector<uint8_t>& t) {
  std::vector<TextSpan> values;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '<' || StartsWith(t, i, "<!--")) continue;
    const size_t end = MarkupEnd(t, i);
    for (size_t k = i; k + 1 < end; ++k) {
      if (t[k] != '=' || (t[k + 1] != '"' && t[k + 1] != '\'')) continue;
      const uint8_t quote = t[k + 1];
      size_t close = k + 2;
      while (close < end && t[close] != quote) ++close;
      if (close >= end) break;
      values.push_back({k + 2, close - (k + 2)});
      // Resume at the closing quote, so an = inside the value is not read as another attribute.
      k = close;
    }
    i = end - 1;
  }
  return values;
}

// A stack pairs each closing tag with the latest open one, without comparing names; an unclosed
// element is left out. Depth counts from 0, so a max_depth of 1 yields outermost elements only.
std::vector<ElementSpan> Elements(const std::vector<uint8_t>& t, size_t max_depth) {
  std::vector<ElementSpan> found;
  std::vector<size_t> open;  // start offsets of the open elements
  for (size_t i = 0; i < t.size() && found.size() < 400; ++i) {
    if (t[i] != '<') continue;
    if (StartsWith(t, i, "<!") || StartsWith(t, i, "<?")) {
      i = SkipSpecial(t, i) - 1;
      continue;
    }
    const size_t end = MarkupEnd(t, i);
    if (StartsWith(t, i, "</")) {
      if (!open.empty()) {
        const size_t start = open.back();
        open.pop_back();
        if (open.size() < max_depth) found.push_back({start, end - start, i, open.size()});
      }
    } else if (end >= 2 && t[end - 2] == '/') {
      if (open.size() < max_depth) found.push_back({i, end - i, end, open.size()});
    } else {
      open.push_back(i);
    }
    i = end - 1;
  }
  // Inner elements close first and are pushed first, so the list needs sorting by start offset.
  std::sort(found.begin(), found.end(),
            [](const ElementSpan& a, const ElementSpan& b) { return a.offset < b.offset; });
  return found;
}

size_t RootStart(const std::vector<uint8_t>& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '<') continue;
    if (StartsWith(t, i, "<!") || StartsWith(t, i, "<?")) {
      i = SkipSpecial(t, i) - 1;
      continue;
    }
    return i;
  }
  return t.size();
}

}  // namespace hostile
