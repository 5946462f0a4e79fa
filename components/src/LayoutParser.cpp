/*
 * Turns layout text into a tree of stored objects by recursive descent, in one forward pass. The
 * parsing functions share one cursor and one line counter, and nested objects and collections are
 * handled by recursion. The first mismatch throws, so a caller gets a whole tree or none. Class
 * and property names are taken as written; whether they exist is settled later by the reader.
 */
#include "LayoutParser.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "components/LayoutErrors.h"

namespace components {
namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Holds only a view of the text, which must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  StoredObject ParseDocument() {
    SkipBlanks();
    StoredObject root = ParseObject();
    SkipBlanks();
    if (pos_ != text_.size()) Fail("end of layout");
    return root;
  }

 private:
  [[noreturn]] void Fail(const char* expected) const {
    throw EParserError(core::Format(messages::kSyntaxError, line_, expected));
  }

  // The one place where lines are counted. That is enough because no token may contain a line
  // break; ParseText refuses one inside quotes.
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  // Only looks: the caller moves past the word itself. The match is case-sensitive and must end at
  // a word boundary, so "endless" is not taken for "end".
  bool AtKeyword(std::string_view word) {
    SkipBlanks();
    if (text_.substr(pos_, word.size()) != word) return false;
    std::size_t end = pos_ + word.size();
    return end == text_.size() || !IsIdentChar(text_[end]);
  }

  void Expect(char c, const char* what) {
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != c) Fail(what);
    ++pos_;
  }

  core::String Identifier(const char* what) {
    SkipBlanks();
    if (pos_ >= text_.size() || !IsIdentStart(text_[pos_])) Fail(what);
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
    return core::String(text_.substr(start, pos_ - start));
  }

  // object Name: ClassName <properties> <objects> end
  StoredObject ParseObject() {
    if (!AtKeyword("object")) Fail("'object'");
    StoredObject object;
    object.line = line_;
    pos_ += 6;
    object.name = Identifier("object name");
    Expect(':', "':'");
    object.className = Identifier("class name");
    // Properties must all come before the nested objects; one that follows a child fails with
    // "'end'" expected. At the end of the text ParseProperty throws, which ends the loop.
    while (!AtKeyword("end") && !AtKeyword("object")) {
      object.properties.push_back(ParseProperty());
    }
    while (AtKeyword("object")) object.children.push_back(ParseObject());
    if (!AtKeyword("end")) Fail("'end'");
    pos_ += 3;
    return object;
  }

  StoredProperty ParseProperty() {
    StoredProperty property;
    // This is the line of the name itself because both callers have just run AtKeyword, which
    // skipped the blanks before it.
    property.line = line_;
    std::string path = Identifier("property name").bytes();
    // A dotted path stays one name, such as "Font.Size". No blank is accepted before the dot,
    // since only Identifier skips blanks.
    while (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      path += '.';
      path += Identifier("property name").bytes();
    }
    property.name = core::String(std::move(path));
    Expect('=', "'='");
    property.value = ParseValue();
    return property;
  }

  PropertyValue ParseValue() {
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("value");
    char c = text_[pos_];
    if (c == '\'') return PropertyValue::Text(ParseText());
    if (c == '-' || IsDigit(c)) return PropertyValue::Integer(ParseInteger());
    if (c == '[') return PropertyValue::Set(ParseSet());
    if (c == '<') return PropertyValue::Collection(ParseCollection());
    core::String name = Identifier("value");
    // Tested in any case before the general identifier, so neither word can reach a property as an
    // identifier.
    if (core::SameName(name.view(), "True")) return PropertyValue::Boolean(true);
    if (core::SameName(name.view(), "False")) return PropertyValue::Boolean(false);
    return PropertyValue::Identifier(std::move(name));
  }

  // 'text' with '' standing for one quote; UTF-8 in the layout, code page
  // 950 in the program.
  core::String ParseText() {
    std::string utf8;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("closing quote");
      char c = text_[pos_++];
      if (c == '\'') {
        // A quote followed by another is text, a single one closes: '' gives an empty string and
        // '''' gives one quote.
        if (pos_ < text_.size() && text_[pos_] == '\'') {
          utf8 += '\'';
          ++pos_;
          continue;
        }
        break;
      }
      utf8 += c;
    }
    core::String text;
    // Converted only once complete, since the loop gathers single bytes and a UTF-8 character may
    // span several.
    if (!core::TryFromUtf8(utf8, text)) {
      throw EParserError(core::Format(messages::kTextOutsideCodePage, line_));
    }
    return text;
  }

  std::int64_t ParseInteger() {
    std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size() || !IsDigit(text_[pos_])) Fail("digit");
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    std::string digits(text_.substr(start, pos_ - start));
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this number's. 9223372036854775808, one above the 64-bit maximum, is
    // refused here.
    errno = 0;
    long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE) throw EParserError(core::Format(messages::kNumberOutOfRange, line_));
    return value;
  }

  std::vector<core::String> ParseSet() {
    std::vector<core::String> members;
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return members;
    }
    // A comma must be followed by another member, so "[a,]" fails while "[]" is an empty set.
    for (;;) {
      members.push_back(Identifier("set member"));
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      Expect(']', "']'");
      return members;
    }
  }

  // < item <properties> end ... >
  std::vector<CollectionItem> ParseCollection() {
    std::vector<CollectionItem> items;
    ++pos_;
    for (;;) {
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == '>') {
        ++pos_;
        return items;
      }
      // Also reached at the end of the text, so an unclosed collection throws instead of looping.
      if (!AtKeyword("item")) Fail("'item' or '>'");
      pos_ += 4;
      CollectionItem item;
      while (!AtKeyword("end")) item.properties.push_back(ParseProperty());
      pos_ += 3;
      items.push_back(std::move(item));
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

StoredObject ParseLayout(std::string_view text) { return Parser(text).ParseDocument(); }

}  // namespace components
