/*
 * Turns raw bytes into CSV records with a cursor, pos_, over a window that is either the whole
 * input or the current chunk. Next takes the values one by one: it picks quoted or unquoted
 * reading by the first byte, and EndOfValue then tells whether another value follows. Every step
 * that needs a byte asks Fill first, since a chunk may end anywhere, even between a CR and its LF.
 * NextBlock moves the same cursor over whole records without splitting them into values, and
 * PieceReader and RestReader build readers that parse those bytes with the same settings. Settings
 * must be in place before such a reader is made, as they are copied once.
 */
#include "csv/CsvReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ToolError.h"
#include "core/FileIo.h"

namespace cdstool {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::string_view input, char delimiter)
    : window_(input), delimiter_(delimiter) {
  // The tables are indexed by unsigned char because a plain char may be negative for bytes above
  // 127.
  for (const char c : {delimiter, '\r', '\n', '"'}) stops_[static_cast<unsigned char>(c)] = true;
  for (const char c : {'\r', '\n', '"'}) blockStops_[static_cast<unsigned char>(c)] = true;
}

CsvReader::CsvReader(int fd, char delimiter, std::size_t chunkSize)
    : CsvReader(
          [fd](char* buffer, std::size_t size) {
            ssize_t got;
            // A read interrupted by a signal before it got anything is tried again; it is neither
            // an error nor the end.
            do {
              got = core::CurrentFileIo().Read(fd, buffer, size);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
              throw ToolError(std::string("cannot read the input: ") + std::strerror(errno));
            }
            return static_cast<std::size_t>(got);
          },
          delimiter, chunkSize) {}

CsvReader::CsvReader(ReadFunction read, char delimiter, std::size_t chunkSize)
    : CsvReader(std::string_view(), delimiter) {
  read_ = std::move(read);
  // At least three bytes, so that ReadStart can gather a whole byte order mark even with a tiny
  // chunk size.
  buffer_.resize(std::max<std::size_t>(chunkSize, kUtf8Bom.size()));
}

// Overwrites buffer_, so views into the old window are void afterwards and bytes still wanted must
// be copied first. At the end of input it may be called again, and the read function must then go
// on returning 0.
bool CsvReader::Refill() {
  if (!read_) return false;
  consumed_ += window_.size();
  pos_ = 0;
  const std::size_t got = read_(buffer_.data(), buffer_.size());
  window_ = std::string_view(buffer_.data(), got);
  return got > 0;
}

void CsvReader::ReadStart() {
  // The first chunk holds at least the mark's three bytes when the input
  // has them, however short the reads.
  std::size_t have = 0;
  while (have < kUtf8Bom.size()) {
    const std::size_t got = read_(buffer_.data() + have, buffer_.size() - have);
    if (got == 0) break;
    have += got;
  }
  window_ = std::string_view(buffer_.data(), have);
}

bool CsvReader::SkipLine() {
  while (true) {
    if (!Fill()) return false;
    const std::size_t end = window_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
      pos_ = window_.size();
      continue;
    }
    pos_ = end + 1;
    // The byte at `end` is tested before Fill, which may replace the window; the LF is then looked
    // for at the new pos_.
    if (window_[end] == '\r' && Fill() && window_[pos_] == '\n') ++pos_;
    ++line_;
    return true;
  }
}

bool CsvReader::SkipComments() {
  while (Fill() && window_[pos_] == comment_) {
    if (!SkipLine()) return false;
  }
  return Fill();
}

bool CsvReader::Begin() {
  if (bomChecked_) return true;
  // Set before the work, so the mark and the skipped lines are dealt with once, whichever of Next
  // and NextBlock comes first.
  bomChecked_ = true;
  if (read_) ReadStart();
  if (window_.starts_with(kUtf8Bom)) pos_ = kUtf8Bom.size();
  for (std::size_t i = 0; i < skipLines_; ++i) {
    if (!SkipLine()) return false;
  }
  return true;
}

// Needs a target of at least 1, as a record is taken only while the block is smaller than that.
// With a target of 10 and records of 6 bytes, the second starts at size 6 and is taken, and the
// block ends at 12. Comment lines before the first record are dropped; later ones stay in the
// block.
bool CsvReader::NextBlock(Block& block, std::size_t target, std::size_t cap) {
  if (!Begin() || (comment_ != 0 ? !SkipComments() : !Fill())) return false;
  block.bytes.clear();
  block.line = line_;
  block.whole = true;
  // Lines are counted as Next counts them: each CR, and each LF but one
  // right after a CR.
  bool quoted = false;
  bool atStart = true;  // where a record (or a comment line) may start
  bool inComment = false;
  bool lastCr = false;   // inside quotes, the byte before was a CR
  bool afterCr = false;  // a CR ended a line: an LF right after it belongs to it
  std::size_t from = pos_;
  const auto size = [&] { return block.bytes.size() + (pos_ - from); };
  while (true) {
    if (pos_ == window_.size()) {
      // The bytes seen so far are saved before Refill reuses the buffer; `from` then restarts with
      // the new window.
      block.bytes.append(window_.substr(from));
      if (!Refill()) return true;
      from = 0;
    }
    if (afterCr) {
      afterCr = false;
      // Taken before the size check below, so that a CRLF is never divided between two blocks.
      if (window_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    if (atStart) {
      if (size() >= target) break;
      inComment = comment_ != 0 && window_[pos_] == comment_;
      atStart = false;
    }
    // The bytes up to the next quote or line break (a line break only, in
    // a comment) tell nothing.
    const char* const first = window_.data() + pos_;
    const char* const end = window_.data() + window_.size();
    const char* p = first;
    if (inComment) {
      while (p < end && *p != '\r' && *p != '\n') ++p;
    } else {
      while (p < end && !blockStops_[static_cast<unsigned char>(*p)]) ++p;
    }
    pos_ = static_cast<std::size_t>(p - window_.data());
    if (p != first) lastCr = false;
    // Checked before the byte at p is consumed, so an unfinished block ends just ahead of it and
    // the rest stays unread for RestReader.
    if (size() >= cap) {
      block.whole = false;
      break;
    }
    if (p == end) continue;
    const char c = *p;
    ++pos_;
    if (quoted) {
      if (c == '"') {
        // A doubled quote needs no case of its own: the first closes, the second opens again at
        // once, and no line break can come between.
        quoted = false;
      } else if (c == '\r' || !lastCr) {
        ++line_;
      }
      lastCr = c == '\r';
    } else if (c == '"') {
      quoted = true;
      lastCr = false;
    } else {
      ++line_;
      atStart = true;
      afterCr = c == '\r';
    }
  }
  block.bytes.append(window_.substr(from, pos_ - from));
  return true;
}

// The bytes are only viewed, so they must outlive the returned reader.
std::unique_ptr<CsvReader> CsvReader::PieceReader(std::string_view bytes, int line) const {
  auto reader = std::make_unique<CsvReader>(bytes, delimiter_);
  GoOnIn(*reader, line);  // a piece past the start
  return reader;
}

std::size_t CsvReader::ReadRaw(char* buffer, std::size_t size) {
  if (!Fill()) return 0;
  const std::size_t n = std::min(size, window_.size() - pos_);
  std::memcpy(buffer, window_.data() + pos_, n);
  pos_ += n;
  return n;
}

// The new reader first gives out its own copy of the block, then pulls from this reader through
// ReadRaw, so this one must outlive it.
std::unique_ptr<CsvReader> CsvReader::RestReader(std::string bytes, int line) {
  auto reader = std::make_unique<CsvReader>(
      [this, bytes = std::move(bytes), offset = std::size_t{0}](char* buffer,
                                                                std::size_t size) mutable {
        if (offset < bytes.size()) {
          const std::size_t n = std::min(size, bytes.size() - offset);
          std::memcpy(buffer, bytes.data() + offset, n);
          offset += n;
          return n;
        }
        return ReadRaw(buffer, size);
      },
      delimiter_);
  GoOnIn(*reader, line);  // read on from a block
  return reader;
}

// The skipped lines and the lenient counts are not carried over: each new reader counts its own
// lenient values from zero.
void CsvReader::GoOnIn(CsvReader& reader, int line) const {
  reader.comment_ = comment_;
  reader.lenient_ = lenient_;
  reader.maxValues_ = maxValues_;
  reader.limits_ = limits_;
  reader.others_ = others_;
  reader.line_ = line;
  reader.bomChecked_ = true;  // past the start: no mark to find
}

bool CsvReader::Next(std::vector<CsvCell>& cells) {
  if (!Begin()) return false;
  if (comment_ != 0 ? !SkipComments() : !Fill()) return false;
  recordLine_ = line_;
  std::size_t count = 0;
  bool more = true;
  while (more) {
    if (count == maxValues_) {
      throw InputError(line_, static_cast<int>(count + 1),
                       "more than " + std::to_string(maxValues_) + " values in a row");
    }
    // Cells of the previous record are reused, and resize drops the surplus at the end. "a," at
    // the end of input gives two values, the second empty, while an empty line gives one empty
    // unquoted value.
    if (cells.size() <= count) cells.emplace_back();
    CsvCell& cell = cells[count++];
    const int column = static_cast<int>(count);
    cell.text.clear();
    cell.line = line_;
    cell.quoted = Fill() && window_[pos_] == '"';
    if (cell.quoted) {
      ReadQuoted(cell, column);
    } else {
      ReadUnquoted(cell, column);
    }
    more = EndOfValue(column);
  }
  cells.resize(count);
  return true;
}

void CsvReader::Take(CsvCell& cell, int column, std::size_t end) {
  const std::size_t index = static_cast<std::size_t>(column - 1);
  const std::size_t piece = end - pos_;
  const SizeLimit& limit = index < limits_.size() ? limits_[index] : others_;
  // Checked before appending, so a cell never holds more than its limit, even when the value comes
  // in many chunks.
  if (cell.text.size() + piece > limit.bytes) {
    throw InputError(cell.line, column, "the value is " + limit.reason);
  }
  cell.text.append(window_.substr(pos_, piece));
  pos_ = end;
}

void CsvReader::CountBreaks(std::string_view piece) {
  for (const char c : piece) {
    // For CR LF split between pieces, the CR counts and lastWasCr_ keeps the LF from counting
    // again.
    if (c == '\r' || (c == '\n' && !lastWasCr_)) ++line_;
    lastWasCr_ = c == '\r';
  }
}

void CsvReader::ReadQuoted(CsvCell& cell, int column) {
  ++pos_;  // the opening quote
  lastWasCr_ = false;
  while (true) {
    if (!Fill()) throw InputError(cell.line, column, "a quoted value is not closed");
    const std::size_t quote = window_.find('"', pos_);
    const std::size_t end = quote == std::string_view::npos ? window_.size() : quote;
    // Counted before Take, which moves pos_ past the piece.
    CountBreaks(window_.substr(pos_, end - pos_));
    Take(cell, column, end);
    if (quote == std::string_view::npos) continue;
    ++pos_;  // the quote
    if (!Fill()) return;
    if (window_[pos_] != '"') {  // it was the closing one
      if (lenient_) AfterClosingQuote(cell, column);
      return;
    }
    // For "a""b" the text becomes a"b: the second quote is taken as a character, under the same
    // size limit.
    Take(cell, column, pos_ + 1);  // a doubled quote stands for one
    lastWasCr_ = false;
  }
}

void CsvReader::ReadUnquoted(CsvCell& cell, int column) {
  while (Fill()) {
    std::size_t end = pos_;
    while (end < window_.size() && !stops_[static_cast<unsigned char>(window_[end])]) ++end;
    Take(cell, column, end);
    if (end == window_.size()) continue;
    if (window_[end] == '"') {
      if (!lenient_) {
        throw InputError(line_, column, "a quote inside a value that does not start with one");
      }
      if (StrayQuote(cell, column, end)) return;
      continue;
    }
    return;
  }
}

void CsvReader::NoteLenient(const CsvCell& cell, int column) {
  // One value can be noted several times, at a stray quote and again after its closing quote; its
  // starting line and column identify it.
  if (cell.line == lenientLine_ && column == lenientColumn_) return;
  lenientLine_ = cell.line;
  lenientColumn_ = column;
  if (lenientValues_++ == 0) {
    firstLenientLine_ = cell.line;
    firstLenientColumn_ = column;
  }
}

// With lenient quoting, a value written as a space and then "b" becomes a quoted b, while 5"x
// keeps its quote. A cell already marked quoted cannot be opened a second time.
bool CsvReader::StrayQuote(CsvCell& cell, int column, std::size_t quote) {
  NoteLenient(cell, column);
  // Spaces and then a quote: a quoted value written after a delimiter and
  // a space.
  if (cell.text.find_first_not_of(' ') == std::string::npos &&
      window_.substr(pos_, quote - pos_).find_first_not_of(' ') == std::string_view::npos &&
      !cell.quoted) {
    pos_ = quote;
    cell.text.clear();
    cell.quoted = true;
    ReadQuoted(cell, column);
    return true;
  }
  Take(cell, column, quote + 1);  // the quote is a character
  return false;
}

void CsvReader::AfterClosingQuote(CsvCell& cell, int column) {
  // Spaces before the delimiter or the line break are dropped; before other
  // text they belong to the value, as that text does.
  std::string spaces;
  // The delimiter may itself be a tab, which must then end the value and not be dropped.
  while (Fill() && (window_[pos_] == ' ' || window_[pos_] == '\t') && window_[pos_] != delimiter_) {
    spaces += window_[pos_++];
  }
  if (!Fill()) {
    if (!spaces.empty()) NoteLenient(cell, column);
    return;
  }
  const char c = window_[pos_];
  if (c == delimiter_ || c == '\r' || c == '\n') {
    if (!spaces.empty()) NoteLenient(cell, column);
    return;
  }
  NoteLenient(cell, column);
  const std::size_t index = static_cast<std::size_t>(column - 1);
  const SizeLimit& limit = index < limits_.size() ? limits_[index] : others_;
  if (cell.text.size() + spaces.size() > limit.bytes) {
    throw InputError(cell.line, column, "the value is " + limit.reason);
  }
  // "ab" cd gives ab cd: the spaces go back in, and ReadUnquoted adds the rest. The cell stays
  // marked as quoted.
  cell.text += spaces;
  ReadUnquoted(cell, column);
}

bool CsvReader::EndOfValue(int column) {
  if (!Fill()) return false;
  const char c = window_[pos_];
  if (c == delimiter_) {
    ++pos_;
    return true;
  }
  if (c == '\r') {
    ++pos_;
    if (Fill() && window_[pos_] == '\n') ++pos_;
    ++line_;
    return false;
  }
  if (c == '\n') {
    ++pos_;
    ++line_;
    return false;
  }
  // Only strict reading of a quoted value gets here, since an unquoted one stops just at a
  // delimiter, a line break or the end.
  const std::string name = delimiter_ == ',' ? "a comma" : "the delimiter";
  throw InputError(line_, column,
                   "a closing quote must be followed by " + name + " or a line break");
}

}  // namespace cdstool
