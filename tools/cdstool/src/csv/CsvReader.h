#pragma once
// CsvReader: the records of a CSV text as RFC 4180 writes them. Values are
// separated by a delimiter (a comma unless told otherwise) and records by
// CRLF, LF or a lone CR; a value in double quotes may hold delimiters, line
// breaks and doubled quotes. A UTF-8 byte order mark at the start is
// skipped. The reader checks the quoting and the sizes only; what the bytes
// mean is the caller's business.
//
// It reads either a text held in memory or a file descriptor in chunks, so a
// file of any size is read in memory bounded by the chunk and the largest
// value it is allowed to hold.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cdstool {

struct CsvCell {
  std::string text;     // without the quotes, doubled quotes made single
  bool quoted = false;  // written in quotes: "" is the empty text, not a null
  int line = 0;         // 1-based line where the value starts
};

// The most bytes a value may have, with the text for a refusal.
struct CsvSizeLimit {
  std::size_t bytes = std::numeric_limits<std::size_t>::max();
  std::string reason;  // "longer than string(10) can hold"
};

class CsvReader {
 public:
  // Reads `input`, which must outlive the reader.
  explicit CsvReader(std::string_view input, char delimiter = ',');
  // Reads the open descriptor `fd` (not closed by the reader) from where it
  // stands, `chunkSize` bytes at a time. Throws ToolError when a read fails.
  CsvReader(int fd, char delimiter, std::size_t chunkSize = 1 << 20);
  // Reads what `read` gives: up to `size` bytes into `buffer`, 0 at the end
  // (it throws on a failure), as a descriptor is read.
  using ReadFunction = std::function<std::size_t(char* buffer, std::size_t size)>;
  CsvReader(ReadFunction read, char delimiter, std::size_t chunkSize = 1 << 20);

  // Reads the next record into `cells` (resized to its value count).
  // Returns false at the end of the input. A line break at the very end
  // ends the last record and starts none. Throws InputError (line and
  // value column) on a quoted value that is not closed, a quote inside an
  // unquoted value, anything but a delimiter or a line break after a
  // closing quote, a record of more values than MaxValues, or a value of
  // more bytes than its column's limit (checked as the bytes arrive).
  bool Next(std::vector<CsvCell>& cells);

  // Lines that start with this byte are skipped where a record could start
  // (0: none), as comments.
  void SetComment(char comment) { comment_ = comment; }
  // The first `lines` lines (after a byte order mark) are skipped whatever
  // they hold, as a title block or a counts line; the line numbers still
  // count them.
  void SetSkipLines(std::size_t lines) { skipLines_ = lines; }
  // Reads what other programs write with stray quotes instead of refusing
  // it: a quote inside an unquoted value is a character, spaces before an
  // opening quote and after a closing one are dropped, and text after a
  // closing quote belongs to the value. Each value so read is counted.
  void SetLenientQuotes(bool lenient) { lenient_ = lenient; }
  // Values read leniently so far, and where the first starts (line, column).
  std::size_t LenientValues() const { return lenientValues_; }
  int FirstLenientLine() const { return firstLenientLine_; }
  int FirstLenientColumn() const { return firstLenientColumn_; }
  // At most this many values a record (the rest is refused at once).
  void SetMaxValues(std::size_t maxValues) { maxValues_ = maxValues; }
  // The most bytes a value of each column may have (index 0 is column 1),
  // with the text for the refusal; columns past the list take `others`.
  using SizeLimit = CsvSizeLimit;
  void SetSizeLimits(std::vector<SizeLimit> limits, SizeLimit others = {}) {
    limits_ = std::move(limits);
    others_ = std::move(others);
  }

  // Moves the bytes of the next whole records, `target` bytes or a little
  // more, into `block` (comment lines among them), so that other readers
  // (PieceReader) can read them on other threads; the reader goes on after
  // them. Records are told apart by their quotes alone: a text that strict
  // reading refuses is split where its quotes say, and its first refusal
  // lies inside the block that holds it, read from a true record start.
  // False at the end of input. A block grows past `cap` only inside a
  // value that long: it is then handed out unfinished (`whole` false), and
  // RestReader reads on from it.
  struct Block {
    std::string bytes;
    int line = 0;  // where it starts
    bool whole = true;
  };
  bool NextBlock(Block& block, std::size_t target, std::size_t cap);
  // A reader of a block, with this reader's delimiter, comment byte,
  // quoting and limits, its lines counted from the block's.
  std::unique_ptr<CsvReader> PieceReader(std::string_view bytes, int line) const;
  // A reader of an unfinished block and the rest of this reader's input
  // (this reader is not to be read after it).
  std::unique_ptr<CsvReader> RestReader(std::string bytes, int line);
  bool LenientQuotes() const { return lenient_; }

  // Line on which the record last read starts.
  int RecordLine() const { return recordLine_; }
  // Line the reader has reached (the next record's, after Next).
  int Line() const { return line_; }
  // Bytes consumed so far, for progress reports.
  std::size_t Position() const { return consumed_ + pos_; }

 private:
  // Gives `reader`, which reads on from a place past the start at `line`,
  // this reader's settings.
  void GoOnIn(CsvReader& reader, int line) const;
  void ReadQuoted(CsvCell& cell, int column);
  void ReadUnquoted(CsvCell& cell, int column);
  // A lenient read's fix to what strict reading refuses: after a closing
  // quote, and at a quote inside an unquoted value.
  void AfterClosingQuote(CsvCell& cell, int column);
  // True when the quote opened a quoted value, read whole.
  bool StrayQuote(CsvCell& cell, int column, std::size_t quote);
  void NoteLenient(const CsvCell& cell, int column);
  // Skips one line whatever it holds; false at the end of input.
  bool SkipLine();
  // Skips a byte order mark and the lines to skip at the start, once;
  // false when the input ends among them.
  bool Begin();
  // Copies up to `size` unread bytes; 0 at the end of input.
  std::size_t ReadRaw(char* buffer, std::size_t size);
  // After a value: consumes a delimiter (true: another value follows) or a
  // line break / the end (false: the record ends).
  bool EndOfValue(int column);
  // Appends window_[pos_, end) to the cell, checking its column's limit.
  void Take(CsvCell& cell, int column, std::size_t end);
  // Reads the first chunk of a descriptor.
  void ReadStart();
  // Skips the comment lines at the reader's place; false at the end of
  // input.
  bool SkipComments();
  // Makes at least one unread byte available; false at the end of input.
  // The common case, a byte at hand, is inline: it is asked for every value.
  bool Fill() { return pos_ < window_.size() || Refill(); }
  // Reads the next chunk when the window is used up.
  bool Refill();
  // Counts the line breaks of a piece of a quoted value; a CRLF split
  // between two pieces counts once.
  void CountBreaks(std::string_view piece);

  std::string_view window_;   // the bytes at hand: the input, or buffer_
  std::size_t pos_ = 0;       // next unread byte of window_
  std::size_t consumed_ = 0;  // bytes before window_
  ReadFunction read_;         // empty: window_ is the whole input
  std::string buffer_;
  char delimiter_;
  char comment_ = 0;
  std::size_t skipLines_ = 0;
  bool lenient_ = false;
  std::size_t lenientValues_ = 0;
  int firstLenientLine_ = 0;
  int firstLenientColumn_ = 0;
  int lenientLine_ = 0;  // the value last counted, counted once
  int lenientColumn_ = 0;
  bool lastWasCr_ = false;
  int line_ = 1;
  int recordLine_ = 0;
  std::size_t maxValues_ = std::numeric_limits<std::size_t>::max();
  std::vector<SizeLimit> limits_;
  SizeLimit others_;
  bool bomChecked_ = false;
  bool stops_[256] = {};       // the bytes that end an unquoted value
  bool blockStops_[256] = {};  // the bytes NextBlock looks at
};

}  // namespace cdstool
