#include "csv/EncodingGuess.h"

#include <iconv.h>
#include <unicode/ucsdet.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "ToolError.h"
#include "csv/DecodedInput.h"

namespace cdstool {

namespace {

// The detector's evidence grows with the non-ASCII text it sees; this much
// decides the encodings we meet, and keeps the refusal quick.
constexpr std::size_t kSampleBytes = 1 << 16;
// How far into a file the sample's lines are looked for.
constexpr off_t kScanBytes = off_t{64} << 20;
constexpr std::size_t kReadChunk = 1 << 20;
// Below this the detector's first choice is a shrug, not a guess.
constexpr int32_t kConfidenceFloor = 10;
// A file read in the encoding it was said to be in is questioned only when
// the detector is this sure of another.
constexpr int32_t kDoubtConfidence = 50;

std::string Lower(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// The --encoding value for a name the detector gives: the short names the
// help lists where there is one, else the name iconv knows it by.
std::string OptionFor(const std::string& name, std::string_view sample) {
  const std::string lower = Lower(name);
  if (lower == "iso-8859-1") return "latin1";
  // With a byte order mark the plain name reads the mark and the order.
  if (lower == "utf-16le" || lower == "utf-16be") {
    const bool marked = sample.size() >= 2 &&
                        (sample.substr(0, 2) == "\xFF\xFE" || sample.substr(0, 2) == "\xFE\xFF");
    return marked ? "utf-16" : lower;
  }
  if (lower == "utf-32le" || lower == "utf-32be") {
    const bool marked =
        sample.size() >= 4 && (sample.substr(0, 4) == std::string("\xFF\xFE\0\0", 4) ||
                               sample.substr(0, 4) == std::string("\0\0\xFE\xFF", 4));
    return marked ? "utf-32" : lower;
  }
  return lower;
}

// The sample as UTF-8 read from `option`, or nothing when iconv cannot
// read it all (a character cut at the sample's end counts as read).
std::optional<std::string> Converted(const std::string& option, std::string_view sample) {
  std::string encoding;
  try {
    encoding = InputEncoding(option);
  } catch (const UsageError&) {
    return std::nullopt;  // a name the detector knows and this system does not
  }
  if (encoding.empty()) return std::nullopt;  // UTF-8, which the text is not
  const iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(sample);
  char* src = in.data();
  std::size_t srcLeft = in.size();
  std::string out(in.size() * 4 + 16, '\0');
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  const int error = errno;
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) && error != EINVAL) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

struct DetectorCloser {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

}  // namespace

EncodingGuess GuessEncoding(std::string_view sample, const std::string& refused) {
  EncodingGuess guess;
  if (sample.empty()) return guess;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return guess;
  ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status)) return guess;
  const std::string refusedEncoding = Lower(refused);
  // Best first: the first that this system reads and that reads the sample.
  for (int32_t i = 0; i < count; ++i) {
    status = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[i], &status);
    const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || name == nullptr) continue;
    if (confidence < kConfidenceFloor) break;
    const std::string option = OptionFor(name, sample);
    if (option == "utf-8" || option == refusedEncoding) continue;
    if (!refusedEncoding.empty()) {
      try {
        if (InputEncoding(option) == InputEncoding(refused)) continue;
      } catch (const UsageError&) {
      }
    }
    if (!Converted(option, sample)) continue;
    guess.option = option;
    guess.name = name;
    guess.confidence = confidence;
    return guess;
  }
  return guess;
}

std::string EncodingSample(int fd) {
  std::string sample;
  std::string chunk(kReadChunk, '\0');
  std::string line;  // a line that runs on past the chunk read
  bool lineHigh = false;
  for (off_t at = 0; at < kScanBytes && sample.size() < kSampleBytes;) {
    ssize_t got;
    do {
      got = ::pread(fd, chunk.data(), chunk.size(), at);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) break;
    const std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
    // Text in UTF-16 or UTF-32 has zero bytes in every line, and its line
    // breaks are more than one byte: the start of the file is its sample.
    if (at == 0 && bytes.find('\0') != std::string_view::npos) {
      return std::string(bytes.substr(0, std::min(bytes.size(), kSampleBytes) & ~std::size_t{3}));
    }
    for (std::size_t start = 0; start < bytes.size() && sample.size() < kSampleBytes;) {
      std::size_t end = bytes.find('\n', start);
      end = end == std::string_view::npos ? bytes.size() : end + 1;
      const std::string_view piece = bytes.substr(start, end - start);
      line += piece;
      lineHigh = lineHigh || std::any_of(piece.begin(), piece.end(), [](char c) {
                   return static_cast<unsigned char>(c) >= 0x80;
                 });
      if (line.back() == '\n' || line.size() >= kSampleBytes) {
        if (lineHigh) sample += line;
        line.clear();
        lineHigh = false;
      }
      start = end;
    }
    at += got;
  }
  if (lineHigh && sample.size() < kSampleBytes) sample += line;
  return sample.substr(0, std::min(sample.size(), kSampleBytes));
}

std::string EncodingDoubt(std::string_view sample, const std::string& given) {
  const EncodingGuess guess = GuessEncoding(sample);
  if (guess.option.empty() || guess.confidence < kDoubtConfidence) return {};
  // Encodings that read these bytes alike (Latin-1 and Windows-1252 without
  // 80 to 9F) leave nothing to doubt.
  if (Converted(guess.option, sample) == Converted(given, sample)) return {};
  return "the text reads otherwise than --encoding " + given + " takes it: it looks like " +
         guess.name + ", " + std::to_string(guess.confidence) + "% confidence (--encoding " +
         guess.option + " reads it so)";
}

std::string EncodingHint(const EncodingGuess& guess) {
  if (guess.option.empty()) {
    return " (its encoding is not one the detector recognises: --encoding names it)";
  }
  return " (it looks like " + guess.name + ", " + std::to_string(guess.confidence) +
         "% confidence: try --encoding " + guess.option + ")";
}

}  // namespace cdstool
