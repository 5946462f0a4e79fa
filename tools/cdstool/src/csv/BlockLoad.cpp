/*
 * Parses CSV blocks on worker threads, while the calling thread alone cuts the input and calls the
 * sink. Run puts each block in pieces_, which keeps file order, and in waiting_, from which a
 * worker takes it. It then waits for the front piece, hands on its rows and recycles its buffers.
 * mutex_ guards waiting_, stopping_ and the pieces' done flags; pieces_ and spare_ are used by the
 * calling thread alone.
 */
#include "csv/BlockLoad.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "csv/RecordChecks.h"

namespace cdstool {

namespace {

// A block, and the rows read from it (up to its fault, if it has one).
struct Piece {
  CsvReader::Block block;
  // May be longer than count when the piece is reused: only the first count entries of rows and
  // lines belong to the current block.
  std::vector<std::vector<CellValue>> rows;
  std::vector<int> lines;
  std::size_t count = 0;
  BlockLoadCounts counts;
  std::exception_ptr failure;
  // Set under the mutex as the worker's last act on the piece. Until then the other members belong
  // to the worker, afterwards to the calling thread.
  bool done = false;
};

// Holds references to the reader, columns, sink and options, so all of them must outlive it. The
// destructor joins the workers, also when Run throws.
class Loader {
 public:
  Loader(CsvReader& reader, const std::vector<CsvColumn>& columns, RowSink& sink,
         const BlockLoadOptions& options)
      : reader_(reader), columns_(columns), sink_(sink), options_(options) {
    for (std::size_t i = 0; i < options.threads; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~Loader() { Stop(); }
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  std::unique_ptr<CsvReader> Run(BlockLoadCounts& counts) {
    std::unique_ptr<CsvReader> rest;
    bool ended = false;
    // A failure to read the input further comes after the rows read before
    // it, and after their own refusals.
    std::exception_ptr unread;
    while (true) {
      // Two blocks a worker in flight: the reading thread hands rows on
      // while the workers read the next.
      while (!ended && pieces_.size() < 2 * threads_.size()) {
        std::unique_ptr<Piece> piece = TakeSpare();
        bool more = false;
        try {
          more = reader_.NextBlock(piece->block, options_.blockBytes, 16 * options_.blockBytes);
        } catch (...) {
          // Kept rather than thrown, so that the pieces already in flight are finished and handed
          // on first.
          unread = std::current_exception();
        }
        if (!more) {
          ended = true;
          break;
        }
        if (!piece->block.whole) {
          // The unfinished block's bytes move into the new reader. It is returned only after the
          // earlier pieces have reached the sink.
          rest = reader_.RestReader(std::move(piece->block.bytes), piece->block.line);
          ended = true;
          break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_.push_back(std::move(piece));
        waiting_.push_back(pieces_.back().get());
        work_.notify_one();
      }
      if (pieces_.empty()) break;
      Piece& piece = *pieces_.front();
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits for the front piece only. A later piece that is done sooner stays in pieces_ until
        // its turn, which keeps the rows in file order.
        done_.wait(lock, [&piece] { return piece.done; });
      }
      // No lock is needed: the worker let go of the piece when it set done, and the sink is never
      // called from a worker.
      for (std::size_t i = 0; i < piece.count; ++i) sink_.Row(piece.rows[i], piece.lines[i]);
      counts.rows += piece.count;
      counts.filledRows += piece.counts.filledRows;
      counts.lossyValues += piece.counts.lossyValues;
      counts.blankLines += piece.counts.blankLines;
      if (options_.progress) options_.progress(counts.rows);
      // Comes after the rows and counts, so the rows before the fault are already with the sink
      // when the refusal is thrown.
      if (piece.failure) std::rethrow_exception(piece.failure);
      spare_.push_back(std::move(pieces_.front()));
      pieces_.pop_front();
    }
    if (unread) std::rethrow_exception(unread);
    return rest;
  }

 private:
  std::unique_ptr<Piece> TakeSpare() {
    if (spare_.empty()) return std::make_unique<Piece>();
    std::unique_ptr<Piece> piece = std::move(spare_.back());
    spare_.pop_back();
    // Only the count is reset, not rows and lines, so their memory serves the next block.
    piece->count = 0;
    piece->counts = {};
    piece->failure = nullptr;
    piece->done = false;
    return piece;
  }

  void Loop() {
    std::vector<CsvCell> cells;
    while (true) {
      Piece* piece = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty()) return;
        piece = waiting_.front();
        waiting_.pop_front();
      }
      try {
        Read(*piece, cells);
      } catch (...) {
        // An exception leaving a thread's function would end the process, so it is stored and Run
        // rethrows it in file order.
        piece->failure = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex_);
      piece->done = true;
      done_.notify_all();
    }
  }

  void Read(Piece& piece, std::vector<CsvCell>& cells) const {
    const std::size_t width = columns_.size();
    std::unique_ptr<CsvReader> reader = reader_.PieceReader(piece.block.bytes, piece.block.line);
    while (NextRecord(*reader, cells, width, piece.counts.blankLines)) {
      if (options_.nullMarkers) MarkNulls(cells, *options_.nullMarkers);
      const int line = reader->RecordLine();
      if (CheckColumnCount(cells, width, line, options_.fillMissing, options_.fields))
        ++piece.counts.filledRows;
      // Grows only past the rows kept from earlier blocks: after a block of 500 rows, one of 300
      // adds none.
      if (piece.rows.size() == piece.count) {
        piece.rows.emplace_back(width);
        piece.lines.emplace_back();
      }
      std::vector<CellValue>& values = piece.rows[piece.count];
      values.resize(width);
      piece.counts.lossyValues += ParseRow(columns_, cells, options_.lossy, values);
      // The count rises last, so a row that throws is left out: a fault in the fourth row leaves
      // count at 3.
      piece.lines[piece.count++] = line;
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      // Without this the workers would first read all queued blocks, as Loop returns only once the
      // queue is empty. A block already being read is still finished before the join.
      waiting_.clear();  // after a failure nothing more is read
    }
    work_.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  CsvReader& reader_;
  const std::vector<CsvColumn>& columns_;
  RowSink& sink_;
  const BlockLoadOptions& options_;
  std::deque<std::unique_ptr<Piece>> pieces_;  // in file order, handed out
  std::vector<std::unique_ptr<Piece>> spare_;  // their buffers kept for reuse
  std::deque<Piece*> waiting_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  bool stopping_ = false;
  // Declared last, so the mutex, the conditions and the queue exist before the constructor starts
  // a thread that uses them.
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<CsvReader> LoadInBlocks(CsvReader& reader, const std::vector<CsvColumn>& columns,
                                        RowSink& sink, const BlockLoadOptions& options,
                                        BlockLoadCounts& counts) {
  Loader loader(reader, columns, sink, options);
  return loader.Run(counts);
}

}  // namespace cdstool
