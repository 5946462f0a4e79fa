// The XML form's damage: the binary classes' ideas on text, and markup the
// reader must refuse or survive.
#include <string>

#include "DamageGenerator.h"

namespace hostile {

// Damages an XML seed by cutting, replacing and inserting text at byte spans found by scanning
// that seed. The spans hold only for the undamaged seed, since a replacement of another length
// shifts everything behind it; that is why each case edits a fresh copy. Replace erases the old
// text before inserting the new, so the two may differ in length. Finished documents go to Emit in
// a fixed order, and that order gives the cases their numbers.
void Generator::Replace(Bytes& b, size_t at, size_t length, const std::string& with) {
  b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
  b.insert(b.begin() + static_cast<long>(at), with.begin(), with.end());
}

void Generator::XmlNumbers() {
  // On the wide seed the first runs (the field descriptions, the first
  // rows) stand for the rest.
  const std::vector<TextSpan> numbers = DigitRuns(seed(), seed().size() > 16384 ? 64 : 200);
  // Several values sit on or just past the limits of 16-, 32- and 64-bit integers; the rest test
  // the syntax, such as an exponent, a hex prefix, an empty value or a leading space. With the
  // three neighbours below, each digit run makes 19 cases.
  const std::vector<std::string> values = {"0",
                                           "1",
                                           "-1",
                                           "32768",
                                           "2147483647",
                                           "2147483648",
                                           "4294967295",
                                           "4294967296",
                                           "9223372036854775807",
                                           "18446744073709551615",
                                           "18446744073709551616",
                                           "99999999999999999999999999",
                                           "1e999",
                                           "0x10",
                                           "",
                                           " 1"};
  for (const TextSpan& span : numbers) {
    const std::string old(seed().begin() + static_cast<long>(span.offset),
                          seed().begin() + static_cast<long>(span.offset + span.size));
    // Eighteen digits always fit in 64 bits, so stoull cannot throw for overflow. For a longer
    // run, n is therefore its leading digits and not its value.
    const uint64_t n = std::stoull(old.substr(0, 18));
    for (const std::string& v : values) {
      Bytes b = seed();
      Replace(b, span.offset, span.size, v);
      Emit(b);
    }
    // The arithmetic is unsigned: a run of "0" gives "1" and, by wrapping, "18446744073709551615".
    // The last value is one more than the document's own size in bytes.
    for (const std::string& v :
         {std::to_string(n + 1), std::to_string(n - 1), std::to_string(seed().size() + 1)}) {
      Bytes b = seed();
      Replace(b, span.offset, span.size, v);
      Emit(b);
    }
  }
}

void Generator::XmlTypeTags() {
  // Every type and kind attribute set to every other name the form knows
  // (a field typed anew over values of the old type), to near misses, and
  // to the numbers of the binary tags.
  static const char* const kNames[] = {
      "string", "widestring", "int16",    "int32",   "int64",  "uint16",   "autoinc",
      "bool",   "float",      "currency", "date",    "time",   "datetime", "memo",
      "blob",   "int",        "double",   "bytes",   "insert", "modify",   "delete",
      "",       "unknown",    "INT32",    "string ", "\xff"};
  const std::vector<TextSpan> values = AttributeValues(seed());
  for (const TextSpan& span : values) {
    if (!AttributeNamed(span, "type") && !AttributeNamed(span, "kind")) continue;
    // Both attributes get the whole list, so a kind is also given field type names and a type is
    // given change kinds.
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
bool Generator::AttributeNamed(const TextSpan& span, const std::string& name) const {
  const size_t n = name.size() + 2;  // name="
  // The comparison needs the name, the two characters after it and one space before it. Without
  // this check the subtraction below would wrap for a span near the start.
  if (span.offset < n + 1) return false;
  const std::string before(seed().begin() + static_cast<long>(span.offset - n - 1),
                           seed().begin() + static_cast<long>(span.offset));
  // The leading space stops a longer name from matching by its ending: for "type" the seven bytes
  // must be a space and type=", so subtype=" fails. An attribute set off by a tab or line break,
  // or quoted with apostrophes, does not match either.
  return before == " " + name + "=\"";
}

void Generator::XmlStructure() {
  const std::vector<ElementSpan> elements = Elements(seed(), 3);
  for (size_t k = 0; k < elements.size(); ++k) {
    const ElementSpan& e = elements[k];
    // The root is left alone here; XmlMarkup has the case with the root doubled.
    if (e.depth == 0) continue;
    Bytes missing = seed();
    missing.erase(missing.begin() + static_cast<long>(e.offset),
                  missing.begin() + static_cast<long>(e.offset + e.size));
    Emit(missing);
    Bytes repeated = seed();
    // The range is read from the seed and not from repeated, because a vector must not be given a
    // range of itself to insert.
    repeated.insert(repeated.begin() + static_cast<long>(e.offset + e.size),
                    seed().begin() + static_cast<long>(e.offset),
                    seed().begin() + static_cast<long>(e.offset + e.size));
    Emit(repeated);
    // Swapped with its next sibling.
    for (size_t j = k + 1; j < elements.size(); ++j) {
      // For depths 1, 2, 2, 1 the first element pairs with the fourth and the second with the
      // third. The third meets a shallower element first, which means its parent has ended, so it
      // has no swap.
      if (elements[j].depth < e.depth) break;
      if (elements[j].depth != e.depth) continue;
      const ElementSpan& f = elements[j];
      // The document is rebuilt in five pieces: what precedes e, then f, the text between them, e,
      // and the rest. The length stays the same, and f must begin at or after the end of e.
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

void Generator::XmlStringsPastEnd() {
  // A closing quote removed: the attribute value runs to the end.
  const std::vector<TextSpan> values = AttributeValues(seed());
  for (size_t k = 0; k < values.size() && k < 200; ++k) {
    Bytes b = seed();
    // The span excludes the quotes, so its end is the closing quote. With a="1" b="2" the first
    // value now runs on to the quote that should have opened b's.
    b.erase(b.begin() + static_cast<long>(values[k].offset + values[k].size));
    Emit(b);
  }
  // A closing tag removed: the element's text runs to the end.
  for (const ElementSpan& e : Elements(seed(), 3)) {
    // For an empty-element tag the close offset equals the element's end, so there is nothing to
    // remove.
    const size_t close = e.close_offset;
    if (close == e.offset + e.size) continue;  // empty-element tag
    Bytes b = seed();
    b.erase(b.begin() + static_cast<long>(close), b.begin() + static_cast<long>(e.offset + e.size));
    Emit(b);
  }
}

void Generator::XmlMarkup() {
  const std::string text(seed().begin(), seed().end());
  const size_t root = RootStart(seed());
  auto before_root = [&](const std::string& insert) {
    std::string t = text;
    t.insert(root, insert);
    Emit(Bytes(t.begin(), t.end()));
  };
  before_root("<!DOCTYPE x [<!ENTITY a \"aaaa\">]>");
  before_root("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>");
  before_root("<!DOCTYPE x [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x\"> %p;]>");
  // Each entity names the one before it twice, so l11 would expand to 2048 copies of "ha", and
  // every further level would double that.
  std::string laughs = "<!DOCTYPE x [<!ENTITY l0 \"ha\">";
  for (int i = 1; i < 12; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + std::string("&l") + std::to_string(i - 1) +
              ";&l" + std::to_string(i - 1) + ";\">";
  laughs += "]>";
  before_root(laughs);
  before_root("<!DOCTYPE x SYSTEM \"http://127.0.0.1:1/x.dtd\">");
  // XML allows an instruction or a comment before the root, so these two may be accepted; the
  // extra element after them makes a second root.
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
  // Each depth is tried closed and then left open. A reader that recurses once per level would run
  // out of stack at the larger depths.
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
  // XML permits neither character zero nor a lone surrogate, even when written as a reference.
  inside_root("&#0;");
  inside_root("&#xD800;");
  // The explicit length keeps the zero byte; built from the literal alone, the string would be
  // empty.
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
    // The 10 is the length of encoding=" including its quote. A seed that declares no encoding
    // makes neither of these two cases.
    bogus.replace(enc + 10, end - enc - 10, "x-bogus");
    Emit(Bytes(bogus.begin(), bogus.end()));
    std::string utf16 = text;
    // The offsets were found before bogus was changed, so they still fit text. Only the label
    // changes: the bytes are not converted to UTF-16, so the declaration contradicts them.
    utf16.replace(enc + 10, end - enc - 10, "UTF-16");
    Emit(Bytes(utf16.begin(), utf16.end()));
  }
}

}  // namespace hostile
