#include "core/String.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace core {
namespace {

constexpr const char* kCp950 = "CP950";
constexpr const char* kUtf8 = "UTF-8";

// How many input bytes make up the character that failed to convert, so the
// conversion can replace exactly that character with "?" and go on.
using CharLength = std::size_t (*)(const unsigned char* p, std::size_t left);

std::size_t Cp950CharLength(const unsigned char* p, std::size_t left) {
  if (!IsLeadByte(p[0]) || left < 2) return 1;
  return IsTrailByte(p[1]) ? 2 : 1;
}

std::size_t Utf8CharLength(const unsigned char* p, std::size_t left) {
  std::size_t want = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
  std::size_t n = 1;
  while (n < want && n < left && (p[n] & 0xC0) == 0x80) ++n;
  return n;
}

// For an encoding we know nothing about: one byte at a time.
std::size_t ByteCharLength(const unsigned char*, std::size_t) { return 1; }

CharLength CharLengthOf(const std::string& encoding) {
  if (encoding == kCp950) return Cp950CharLength;
  if (encoding == kUtf8) return Utf8CharLength;
  return ByteCharLength;
}

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(std::string from, std::string to)
      : from_(std::move(from)), to_(std::move(to)), cd_(iconv_open(to_.c_str(), from_.c_str())) {}
  ~Converter() {
    if (Usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Matches(const std::string& from, const std::string& to) const {
    return from == from_ && to == to_;
  }
  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; each character that cannot be converted becomes
  // "?". Returns false when any did.
  bool Run(std::string_view in, std::string& out) {
    out.clear();
    if (!Usable()) {
      out.assign(in.size(), '?');
      return in.empty();
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    CharLength charLength = CharLengthOf(from_);
    bool exact = true;
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = buffer.data();
      std::size_t dstLeft = buffer.size();
      std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      int error = errno;
      out.append(buffer.data(), dst);
      if (rc != static_cast<std::size_t>(-1)) break;
      if (error == E2BIG) continue;
      // EILSEQ (no such character) or EINVAL (cut short at the end).
      exact = false;
      out += '?';
      std::size_t skip = charLength(reinterpret_cast<const unsigned char*>(src), srcLeft);
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state the target encoding keeps.
    char* dst = buffer.data();
    std::size_t dstLeft = buffer.size();
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer.data(), dst);
    return exact;
  }

 private:
  std::string from_;
  std::string to_;
  iconv_t cd_;
};

Converter& ConverterFor(const std::string& from, const std::string& to) {
  thread_local std::vector<std::unique_ptr<Converter>> converters;
  for (auto& converter : converters) {
    if (converter->Matches(from, to)) return *converter;
  }
  converters.push_back(std::make_unique<Converter>(from, to));
  return *converters.back();
}

const char* FirstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

// The character encoding of the user's locale. The plain C locale reports
// ASCII, yet the file names on such a system are UTF-8 in practice, so ASCII
// is read as UTF-8.
std::string SystemEncoding() {
  const char* name = FirstSetVariable({"LC_ALL", "LC_CTYPE", "LANG"});
  std::string encoding = kUtf8;
  if (!name) return encoding;
  locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (!locale) return encoding;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  if (codeset && *codeset && std::strcmp(codeset, "ANSI_X3.4-1968") != 0) encoding = codeset;
  freelocale(locale);
  if (encoding == "BIG5" || encoding == "BIG5-HKSCS") encoding = kCp950;
  return encoding;
}

std::string Convert(const std::string& from, const std::string& to, std::string_view in,
                    bool* exact = nullptr) {
  std::string out;
  bool ok = ConverterFor(from, to).Run(in, out);
  if (exact) *exact = ok;
  return out;
}

}  // namespace

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
}

std::string ToUtf8(const String& cp950) { return Convert(kCp950, kUtf8, cp950.view()); }

String FromUtf8(std::string_view utf8) { return Convert(kUtf8, kCp950, utf8); }

bool TryFromUtf8(std::string_view utf8, String& out) {
  bool exact = false;
  out = Convert(kUtf8, kCp950, utf8, &exact);
  return exact;
}

bool SystemUsesCp950() { return SystemEncoding() == kCp950; }

String PathForMessage(const String& path) {
  std::string encoding = SystemEncoding();
  if (encoding == kCp950) return path;
  return Convert(encoding, kCp950, path.view());
}

String Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (length > 0) {
    out.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  return String(std::move(out));
}

}  // namespace core
