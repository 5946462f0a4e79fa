/*
 * Converts a file to UTF-8 piece by piece while keeping track of the line for error messages. Read
 * hands out decoded_ and calls Decode when it is used up; Decode tops up raw_ through ReadRaw and
 * runs iconv over it. Bytes iconv leaves unconverted, such as the first half of a character, stay
 * in raw_ from rawStart_ on and are tried again with the bytes that follow.
 */
#include "csv/DecodedInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "ToolError.h"
#include "core/FileIo.h"
#include "csv/EncodingGuess.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

constexpr std::size_t kRawChunk = 1 << 18;

std::string Upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

}  // namespace

std::string InputEncoding(const std::string& name) {
  const std::string upper = Upper(name);
  if (upper == "UTF-8" || upper == "UTF8") return {};
  // Files said to be Big5 are code page 950 in practice (its euro sign and
  // extra characters included), the text form the dataset holds.
  const std::string encoding =
      upper == "BIG5" || upper == "BIG-5" || upper == "CP950" || upper == "950" ? "CP950" : name;
  // Opened only to learn whether iconv knows the name, then closed again; DecodedInput opens its
  // own.
  const iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw UsageError("--encoding: \"" + name +
                     "\" is not an encoding this system converts (iconv -l lists them)");
  }
  iconv_close(cd);
  return encoding;
}

DecodedInput::DecodedInput(int fd, const std::string& encoding, bool lossy)
    : fd_(fd),
      encoding_(encoding),
      lossy_(lossy),
      cp950_(encoding == "CP950"),
      cd_(iconv_open("UTF-8", encoding.c_str())) {
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {
    throw ToolError("cannot convert from " + encoding + ": " + std::strerror(errno));
  }
}

DecodedInput::~DecodedInput() { iconv_close(cd_); }

// lastWasCr_ lasts between calls, so a CR LF split over two pieces still counts once. For example
// "a\r\nb\rc\n" adds three lines.
void DecodedInput::CountLines(const char* begin, const char* end) {
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\r' || (*p == '\n' && !lastWasCr_)) ++line_;
    lastWasCr_ = *p == '\r';
  }
}

// Drops the converted bytes, then appends up to 262144 new ones behind the rest. A read of zero
// bytes marks the end; an interrupted read is repeated.
void DecodedInput::ReadRaw() {
  raw_.erase(0, rawStart_);
  rawStart_ = 0;
  const std::size_t had = raw_.size();
  raw_.resize(had + kRawChunk);
  ssize_t got;
  do {
    got = core::CurrentFileIo().Read(fd_, raw_.data() + had, kRawChunk);
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw ToolError(std::string("cannot read the input: ") + std::strerror(errno));
  raw_.resize(had + static_cast<std::size_t>(got));
  ended_ = got == 0;
}

void DecodedInput::CheckCp950(std::string_view consumed) {
  const std::optional<Cp950Loss> loss = FirstCp950Loss(consumed);
  if (!loss) return;
  if (!lossy_) {
    const char* at = consumed.data() + loss->offset;
    // line_ still stands at the start of this piece, so the raw bytes before the code are counted
    // to reach its line. This works on unconverted text because CR and LF are never the second
    // byte of a code page 950 character.
    CountLines(consumed.data(), at);
    throw InputError(line_, 0,
                     "the code " + HexBytes(loss->bytes) +
                         " is a second code of its character and would be stored as " +
                         HexBytes(loss->back) + " (--lossy stores it so)");
  }
  std::size_t at = 0;
  while (const std::optional<Cp950Loss> next = FirstCp950Loss(consumed.substr(at))) {
    ++changed_;
    // Goes on behind the code just counted: one of two bytes at offset 10 resumes the search at
    // 12.
    at += next->offset + next->bytes.size();
  }
}

bool DecodedInput::Decode() {
  decoded_.clear();
  decodedStart_ = 0;
  while (decoded_.empty()) {
    // Tops up below 131072 bytes, so a character cut at the end of the last read gets its
    // remaining bytes before the next conversion.
    if (!ended_ && raw_.size() - rawStart_ < kRawChunk / 2) ReadRaw();
    if (rawStart_ == raw_.size()) return false;
    char* src = raw_.data() + rawStart_;
    std::size_t srcLeft = raw_.size() - rawStart_;
    decoded_.resize(srcLeft * 4 + 16);
    char* dst = decoded_.data();
    std::size_t dstLeft = decoded_.size();
    const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    const std::string_view consumed(raw_.data() + rawStart_, src - (raw_.data() + rawStart_));
    decoded_.resize(dst - decoded_.data());
    // Must come before the CountLines calls below, which move line_ past this piece.
    if (cp950_) CheckCp950(consumed);
    rawStart_ = src - raw_.data();
    if (rc == static_cast<std::size_t>(-1) && error == EILSEQ) {
      CountLines(decoded_.data(), decoded_.data() + decoded_.size());
      const std::string bytes = raw_.substr(rawStart_, std::min<std::size_t>(srcLeft, 2));
      throw InputError(line_, 0,
                       "the bytes " + HexBytes(bytes) + " are not " + encoding_ + " text" +
                           EncodingHint(GuessEncoding(EncodingSample(fd_), encoding_)));
    }
    // Text before a cut last character is handed out first. The next Decode then converts nothing
    // from the leftover bytes, and this refusal follows.
    if (rc == static_cast<std::size_t>(-1) && error == EINVAL && ended_ && decoded_.empty()) {
      CountLines(decoded_.data(), decoded_.data() + decoded_.size());
      throw InputError(line_, 0, "the file ends inside a character of " + encoding_);
    }
    CountLines(decoded_.data(), decoded_.data() + decoded_.size());
  }
  return true;
}

// May return fewer bytes than asked for while more follow, since one call does not reach past the
// current decoded piece.
std::size_t DecodedInput::Read(char* out, std::size_t size) {
  if (decodedStart_ == decoded_.size() && !Decode()) return 0;
  const std::size_t n = std::min(size, decoded_.size() - decodedStart_);
  std::memcpy(out, decoded_.data() + decodedStart_, n);
  decodedStart_ += n;
  return n;
}

}  // namespace cdstool
