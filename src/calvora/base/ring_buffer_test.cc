/*
 * Runs the byte ring through writes and reads at chosen start offsets, with and without a wrap,
 * and checks the record-fit rule of the log sink. The table test puts both offsets at a start
 * point, writes a counted pattern, inspects the two pieces and then reads some or all of it back.
 * The last test belongs here because the log sink's rule rests on the ring's one free byte.
 */
#include "calvora/base/ring_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "calvora/base/log_sink.h"

namespace cvr {
namespace {

struct RingCase {
  const char* what;
  size_t capacity;
  size_t start;        // both offsets start here
  size_t write;        // bytes written
  size_t read;         // bytes read back
  size_t first_piece;  // ReadRange's first segment for `write` bytes
  size_t free_after_write;
};

class RingBufferTable : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingBufferTable, BytesComeOutWholeAndInOrder) {
  const RingCase& c = GetParam();
  std::vector<uint8_t> storage(c.capacity, 0xEE);
  RingBuffer ring(storage.data(), c.capacity);
  ring.ResetTo(c.start);
  EXPECT_EQ(ring.free_space(), c.capacity);

  std::vector<uint8_t> in(c.write);
  // Counts up from 1, so a misplaced or swapped piece shows, and no written byte equals the 0xEE
  // fill.
  std::iota(in.begin(), in.end(), uint8_t(1));
  EXPECT_EQ(ring.Write(in.data(), in.size()), std::min(c.write, c.capacity));
  EXPECT_EQ(ring.free_space(), c.free_after_write);

  RingBuffer::Range range = ring.ReadRange(c.write);
  EXPECT_EQ(range.first_length, c.first_piece);
  EXPECT_EQ(range.first_length + range.second_length, c.write);
  // The second piece matters only when it has bytes; it must then begin at the start of the
  // storage.
  if (range.second_length) {
    EXPECT_EQ(range.second, storage.data());
  }
  // ReadRange does not consume.
  EXPECT_EQ(ring.free_space(), c.free_after_write);

  std::vector<uint8_t> out(c.read, 0);
  EXPECT_EQ(ring.Read(out.data(), c.read), c.read);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
  EXPECT_EQ(ring.read_offset(), (c.start + c.read) % c.capacity);
}

// Starting at 6, ten bytes end exactly at 16, so the write offset becomes 0 with no second piece.
// Starting at 7, nine bytes fit before the end and one goes to the front.
INSTANTIATE_TEST_SUITE_P(
    WrapAndFit, RingBufferTable,
    ::testing::Values(
        RingCase{"no wrap", 16, 0, 10, 10, 10, 6},
        RingCase{"ends exactly at the end", 16, 6, 10, 10, 10, 6},
        RingCase{"wraps by one", 16, 7, 10, 10, 9, 6},
        RingCase{"wraps, half read", 16, 12, 8, 4, 4, 8},
        RingCase{"one byte short of full", 16, 3, 15, 15, 13, 1},
        RingCase{"starts at the last byte", 16, 15, 5, 5, 1, 11}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, and two cases must not turn into
      // the same name.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Free space as the ring sees it after a partial read.
TEST(RingBuffer, FreeSpaceCountsFromWriteToRead) {
  std::vector<uint8_t> storage(16);
  RingBuffer ring(storage.data(), 16);
  uint8_t bytes[12] = {};
  ring.Write(bytes, 12);
  EXPECT_EQ(ring.free_space(), 4u);
  ring.Read(bytes, 5);
  EXPECT_EQ(ring.free_space(), 9u);
  // Starts at 12, so four bytes go to the end and four to the front; the read offset is 5, which
  // leaves 5 - 4 = 1 free.
  ring.Write(bytes, 8);  // wraps
  EXPECT_EQ(ring.write_offset(), 4u);
  EXPECT_EQ(ring.free_space(), 1u);
}

struct FitCase {
  size_t free_space;
  size_t length;
  bool fits;
};

// A record must leave a byte free: a full ring would read as empty.
TEST(FileLogSinkRecordFits, ExactFitWaits) {
  // The expected results put the header at 16 bytes: 16 + 100 = 116 needs at least 117 free.
  const FitCase cases[] = {
      {116, 100, false},  // header + text need exactly the free space
      {117, 100, true},
      {16, 0, false},
      {17, 0, true},
      {10, 100, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileLogSink::RecordFits(c.free_space, c.length), c.fits)
        << "free " << c.free_space << " length " << c.length;
  }
}

}  // namespace
}  // namespace cvr
