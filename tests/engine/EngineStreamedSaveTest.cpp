// The close's streamed save: whatever the number of threads, the bytes
// handed to the writer are those save gives in the file's form, the kept
// packet is save's binary packet, the writer gets them in pieces, and a
// writer that fails stops the writing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "packet_io.h"
#include "streamed_save.h"

namespace enginetest {
namespace {

// Several MiB, so that the file's packet takes many windows (more than the
// pipe between threads holds): every type of column, nulls, and texts of
// many lengths.
std::vector<uint8_t> LargePacket() {
  DataPtr d = Create({{"id", CDS_FT_INT32},
                      {"name", CDS_FT_STRING, 40},
                      {"wide", CDS_FT_WIDESTRING, 60},
                      {"memo", CDS_FT_MEMO},
                      {"f", CDS_FT_FLOAT},
                      {"flag", CDS_FT_BOOLEAN}});
  // Each value below is a prefix of this text. The longest asked for is 199 bytes, so 200 letters
  // are enough for every row.
  std::string text(200, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  for (int i = 0; i < 30000; ++i) {
    // Runs through every length from 0 to 40, the column's full size: row 1 gets 7 bytes, row 6
    // gets 42 % 41 = 1. Empty names therefore occur beside the null ones.
    const size_t n = static_cast<size_t>(i * 7 % 41);
    const std::string name = text.substr(0, n);
    // Two bytes make one UTF-16 unit, so row 60 fills the column with 120 bytes, or 60 units. Both
    // bytes of a unit are lower-case letters, which keeps it clear of the surrogates that an
    // insert refuses.
    const std::string wide = text.substr(0, 2 * static_cast<size_t>(i % 61));
    const std::string memo = text.substr(0, static_cast<size_t>(i * 13 % 200));
    Append(d.get(), {Int(i), i % 11 == 0 ? Null() : Bytes(name), Bytes(wide),
                     i % 5 == 0 ? Null() : Bytes(memo), Double(i * 0.5), Int(i & 1)});
  }
  return Save(d.get(), CDS_FORM_BINARY);
}

// The tests that choose a thread count need the engine's own Dataset, since save_streamed in the C
// table takes no such argument.
std::unique_ptr<engine::Dataset> LoadDataset(const std::vector<uint8_t>& packet) {
  std::unique_ptr<engine::Dataset> dataset;
  EXPECT_TRUE(engine::LoadBinary(packet.data(), packet.size(), &dataset).ok());
  return dataset;
}

// Rows written out of place and before-images: the save gathers by slot.
void Change(engine::Dataset& data) {
  const std::string longer(37, 'q');
  // Slots 3, 104, 205 and so on up to 29899. The 37-byte name still fits its column of 40, and the
  // nulls replace values that were present.
  for (uint64_t slot = 3; slot < 30000; slot += 101) {
    const cds_value row[] = {Int(-1), Bytes(longer), Null(), Bytes(longer), Null(), Int(1)};
    ASSERT_TRUE(data.Modify(slot, row, 6).ok());
  }
  // Slots 10, 987 and so on up to 29320. The first slot that both loops would reach is 39090, past
  // the last row, so no removal meets a record modified above.
  for (uint64_t slot = 10; slot < 30000; slot += 977) ASSERT_TRUE(data.Remove(slot).ok());
}

// Saves the whole dataset into one buffer, the yardstick for what the streamed save hands over in
// pieces.
std::vector<uint8_t> Reference(const engine::Dataset& data, cds_packet_form form) {
  engine::Buffer out;
  EXPECT_TRUE(
      (form == CDS_FORM_BINARY ? engine::SaveBinary(data, &out) : engine::SaveXml(data, &out))
          .ok());
  return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

// What Write has received so far. The counts start from zero, so each save needs a fresh one.
struct Written {
  std::vector<uint8_t> bytes;
  // Counts every call, the failed one included, and so doubles as the index of the next piece.
  size_t pieces = 0;
  size_t largest = 0;
  size_t fail_at = SIZE_MAX;  // the piece whose write fails
  size_t calls_after_failure = 0;
};

// Returns nonzero to report a failure. It takes no lock, so it relies on being called by one
// thread at a time.
int Write(void* context, const void* bytes, size_t size) {
  auto& to = *static_cast<Written*>(context);
  // Tested before the count moves on. With fail_at 1, the second call finds pieces at 1 and fails
  // without being counted here; a third would find 2 and be counted.
  if (to.pieces > to.fail_at) ++to.calls_after_failure;
  if (to.pieces++ == to.fail_at) return 1;
  to.largest = std::max(to.largest, size);
  const auto* b = static_cast<const uint8_t*>(bytes);
  to.bytes.insert(to.bytes.end(), b, b + size);
  return 0;
}

TEST(EngineStreamedSaveTest, GivesSavesBytesForEveryThreadCountFormAndPlan) {
  const std::vector<uint8_t> packet = LargePacket();
  for (bool changed : {false, true}) {
    // Loaded anew for each round, because Change alters the dataset in place.
    std::unique_ptr<engine::Dataset> data = LoadDataset(packet);
    if (changed) Change(*data);
    // The kept packet is compared with this even when the file is XML, as it is binary in either
    // form.
    const std::vector<uint8_t> binary = Reference(*data, CDS_FORM_BINARY);
    for (cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
      const std::vector<uint8_t> file = Reference(*data, form);
      for (unsigned threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE("changed " + std::to_string(changed) + ", form " + std::to_string(form) +
                     ", threads " + std::to_string(threads));
        Written written;
        engine::Buffer kept;
        ASSERT_TRUE(engine::SaveStreamed(*data, form, Write, &written, &kept, threads).ok());
        EXPECT_TRUE(written.bytes == file);
        EXPECT_TRUE(std::vector<uint8_t>(kept.data(), kept.data() + kept.size()) == binary);
        // A save that handed over everything in one call would give the right bytes and still fail
        // here.
        EXPECT_GT(written.pieces, 4u);
        EXPECT_LE(written.largest, size_t{2} << 20);
      }
    }
  }
}

TEST(EngineStreamedSaveTest, AFailedWriteStopsTheWriting) {
  const std::vector<uint8_t> packet = LargePacket();
  std::unique_ptr<engine::Dataset> data = LoadDataset(packet);
  for (cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
    for (unsigned threads : {1u, 2u, 3u}) {
      SCOPED_TRACE("form " + std::to_string(form) + ", threads " + std::to_string(threads));
      Written written;
      // The first piece is accepted and the second fails, so the failure comes when writing is
      // already under way.
      written.fail_at = 1;
      engine::Buffer kept;
      const engine::Status status =
          engine::SaveStreamed(*data, form, Write, &written, &kept, threads);
      EXPECT_EQ(status.code(), CDS_UNSUPPORTED);
      EXPECT_EQ(written.calls_after_failure, 0u);
    }
  }
}

TEST(EngineStreamedSaveTest, TheCTableKeepsSavesPacketAndRefusesWithoutAWriter) {
  const std::vector<uint8_t> packet = LargePacket();
  DataPtr data = Load(packet);
  Written written;
  uint8_t* kept = nullptr;
  size_t kept_size = 0;
  ASSERT_EQ(Api().save_streamed(data.get(), CDS_FORM_BINARY, Write, &written, &kept, &kept_size),
            CDS_OK)
      << Api().last_error();
  // Nothing changed since the load, so the file and the kept packet must both repeat the loaded
  // bytes exactly.
  EXPECT_TRUE(written.bytes == packet);
  EXPECT_TRUE(std::vector<uint8_t>(kept, kept + kept_size) == packet);
  // The kept packet belongs to the caller, who gives it back through the table once the comparison
  // has copied it.
  Api().release_packet(kept);
  EXPECT_EQ(Api().save_streamed(data.get(), CDS_FORM_BINARY, nullptr, nullptr, &kept, &kept_size),
            CDS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace enginetest
