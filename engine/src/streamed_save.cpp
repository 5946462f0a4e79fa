#include "streamed_save.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "packet_io.h"
#include "packet_writer.h"
#include "piece_pipe.h"

namespace engine {
namespace {

// The writer's pieces: about a MiB, as the file's write-back goes.
constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kWindowBytes = kPieceBytes + PacketWriter::kRoom;
// Enough for the maker to run ahead of a write that stalls for a moment.
constexpr size_t kPipeWindows = 4;

Status WriteFailed() { return Status::Unsupported("The packet could not be written"); }

// Runs a step, turning what it throws into a status, as the C table does:
// a step on a thread of its own has nobody else to catch it.
template <typename Step>
Status Caught(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return Status::NoMemory();
  } catch (const std::length_error&) {
    return Status::NoMemory();
  }
}

// Hands each full window to the writer on the thread that fills it.
class WritingSink final : public PacketSink {
 public:
  WritingSink(cds_write_fn write, void* context) : write_(write), context_(context) {}
  uint8_t* Take(const uint8_t* bytes, size_t size) override {
    if (!failed_ && write_(context_, bytes, size) != 0) failed_ = true;
    return const_cast<uint8_t*>(bytes);
  }
  bool failed() const { return failed_; }

 private:
  cds_write_fn write_;
  void* context_;
  bool failed_ = false;
};

// The binary file's packet, made and written on the calling thread.
Status MakeAndWrite(const Dataset& data, cds_write_fn write, void* context) {
  WritingSink sink(write, context);
  Buffer window;
  window.ResizeExact(kWindowBytes);
  CDS_RETURN_IF_ERROR(SaveBinaryStreamed(data, window.data(), window.size(), &sink));
  return sink.failed() ? WriteFailed() : Status::OK();
}

// The file's packet made whole, written and let go; then the kept packet,
// which takes its memory.
Status OneAfterTheOther(const Dataset& data, cds_packet_form form, cds_write_fn write,
                        void* context, Buffer* kept) {
  {
    Buffer file;
    CDS_RETURN_IF_ERROR(form == CDS_FORM_BINARY ? SaveBinary(data, &file) : SaveXml(data, &file));
    WritingSink sink(write, context);
    for (size_t at = 0; at < file.size(); at += kPieceBytes) {
      sink.Take(file.data() + at, std::min(kPieceBytes, file.size() - at));
    }
    if (sink.failed()) return WriteFailed();
  }
  return SaveBinary(data, kept);
}

// The binary file's packet made on a thread of its own, the calling thread
// writing each window as it comes.
Status MakeBesideAndWrite(const Dataset& data, cds_write_fn write, void* context) {
  PiecePipe pipe(kPipeWindows, kWindowBytes);
  Status made;
  std::thread maker;
  try {
    maker = std::thread([&] {
      made = Caught([&] { return SaveBinaryStreamed(data, pipe.First(), kWindowBytes, &pipe); });
      pipe.Close();
    });
  } catch (const std::system_error&) {
    return MakeAndWrite(data, write, context);
  }
  bool failed = false;
  PiecePipe::Piece piece;
  while (pipe.Next(&piece)) {
    if (!failed && write(context, piece.bytes, piece.size) != 0) failed = true;
    pipe.GiveBack(piece.bytes);
  }
  maker.join();
  CDS_RETURN_IF_ERROR(made);
  return failed ? WriteFailed() : Status::OK();
}

// `main` on the calling thread and `side` beside it on a new one; when no
// thread can be started, `side` after `main`. The first failure wins.
template <typename Main, typename Side>
Status Beside(Main main, Side side) {
  Status side_status;
  std::thread thread;
  try {
    thread = std::thread([&] { side_status = Caught(side); });
  } catch (const std::system_error&) {
    Status status = main();
    return status.ok() ? side() : status;
  }
  Status status = Caught(main);
  thread.join();
  return status.ok() ? side_status : status;
}

}  // namespace

Status SaveStreamed(const Dataset& data, cds_packet_form form, cds_write_fn write, void* context,
                    Buffer* kept, unsigned threads) {
  // One core has nothing to overlap. The text form is made whole (its writer
  // is not streamed), and made beside the kept packet it would need memory
  // for both at once.
  if (threads <= 1 || form == CDS_FORM_XML) {
    return OneAfterTheOther(data, form, write, context, kept);
  }
  const auto keep = [&] { return SaveBinary(data, kept); };
  if (threads == 2) return Beside([&] { return MakeAndWrite(data, write, context); }, keep);
  return Beside([&] { return MakeBesideAndWrite(data, write, context); }, keep);
}

}  // namespace engine
