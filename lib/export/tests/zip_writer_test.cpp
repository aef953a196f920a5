/*
 * Builds small archives in memory and checks their layout, either against a complete expected byte
 * list or by reading little-endian fields at fixed offsets. The arithmetic rests on the ZIP record
 * sizes: 30 bytes for a local header, 46 for a directory record and 22 for the end record, with
 * names and data added where they follow. Compressed entries are checked by inflating them with
 * zlib, so a test does not depend on the exact compressed bytes.
 */
#include "quirelet/export/zip_writer.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace quirelet::export_ {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t read32(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, since as an int a value of 0x80 or more
  // would reach the sign bit. Nothing checks bounds: the caller must have four bytes from `at`.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t read16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

Bytes bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

Bytes inflate_raw(std::span<const std::uint8_t> data, std::size_t size) {
  // The spare byte keeps the output buffer non-empty when `size` is 0, and lets output one byte
  // too long show up in the caller's comparison.
  Bytes out(size + 1);
  z_stream stream{};
  // Negative window bits select bare deflate data, which is how ZIP entries hold it, without a
  // zlib header or checksum.
  inflateInit2(&stream, -MAX_WBITS);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

TEST(Crc32, MatchesTheCheckValueAndZlib) {
  EXPECT_EQ(crc32(bytes("123456789")), 0xCBF43926U);
  EXPECT_EQ(crc32({}), 0U);
  const Bytes text = bytes("The quick brown fox jumps over the lazy dog");
  // The global qualifier picks zlib's function; the unqualified name is the one under test.
  EXPECT_EQ(crc32(text), ::crc32(0, text.data(), static_cast<uInt>(text.size())));
}

TEST(ZipWriter, WithoutEntriesIsOnlyTheEndRecord) {
  const Bytes archive = ZipWriter().write_zip_directory();
  const Bytes expected{0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(archive, expected);
}

TEST(ZipWriter, StoredEntryIsByteExact) {
  ZipWriter zip;
  zip.add_zip_entry("a", bytes("hi"), false);
  const Bytes archive = std::move(zip).write_zip_directory();
  const std::uint32_t crc = crc32(bytes("hi"));
  Bytes expected{0x50, 0x4B, 0x03, 0x04, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0};
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  for (const std::uint8_t b : {2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}) expected.push_back(b);
  expected.push_back('a');
  expected.push_back('h');
  expected.push_back('i');
  const Bytes central_start{0x50, 0x4B, 0x01, 0x02, 20, 0, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0};
  expected.insert(expected.end(), central_start.begin(), central_start.end());
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  for (const std::uint8_t b : {2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {
    expected.push_back(b);
  }
  expected.push_back('a');
  // The directory is 47 bytes long (46 plus a one-byte name) and starts at 33 (30 plus the name
  // plus two data bytes).
  for (const std::uint8_t b : {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 47, 0, 0, 0, 33, 0, 0, 0, 0, 0}) {
    expected.push_back(b);
  }
  EXPECT_EQ(archive, expected);
}

TEST(ZipWriter, EmptyEntriesStoredAndCompressed) {
  ZipWriter zip;
  zip.add_zip_entry("s", {}, false);
  zip.add_zip_entry("c", {}, true);
  const Bytes archive = std::move(zip).write_zip_directory();
  EXPECT_EQ(read16(archive, 8), 0);
  EXPECT_EQ(read32(archive, 14), 0U);
  EXPECT_EQ(read32(archive, 18), 0U);
  EXPECT_EQ(read32(archive, 22), 0U);
  // A 30-byte header, a one-byte name and no data put the second entry here.
  const std::size_t second = 31;
  EXPECT_EQ(read32(archive, second), 0x04034B50U);
  EXPECT_EQ(read16(archive, second + 8), 8);
  EXPECT_EQ(read32(archive, second + 14), 0U);
  const std::uint32_t compressed = read32(archive, second + 18);
  // Even empty input needs a deflate block, so the compressed size is not 0.
  EXPECT_GT(compressed, 0U);
  EXPECT_EQ(read32(archive, second + 22), 0U);
  EXPECT_TRUE(inflate_raw(std::span(archive).subspan(second + 31, compressed), 0).empty());
  // The directory follows the entries; the second header points back at the second entry.
  const std::size_t end = archive.size() - 22;
  const std::uint32_t directory = read32(archive, end + 16);
  EXPECT_EQ(directory, second + 31 + compressed);
  EXPECT_EQ(read32(archive, directory + 42), 0U);
  EXPECT_EQ(read32(archive, directory + 47 + 42), second);
  EXPECT_EQ(read16(archive, end + 8), 2);
}

TEST(ZipWriter, NamesAreUtf8BytesAndDuplicatesAreKept) {
  ZipWriter zip;
  const std::string name = "r\xC3\xA9sum\xC3\xA9/\xE2\x82\xAC.txt";
  const Bytes data = bytes(std::string(1000, 'x'));
  zip.add_zip_entry(name, data, true);
  zip.add_zip_entry(name, data, true);
  const Bytes archive = std::move(zip).write_zip_directory();
  EXPECT_EQ(read16(archive, 6), 0x0800);
  // The length counts bytes, not characters: 16 here for 12 characters.
  EXPECT_EQ(read16(archive, 26), name.size());
  EXPECT_EQ(std::string(archive.begin() + 30, archive.begin() + 30 + static_cast<std::ptrdiff_t>(name.size())), name);
  const std::uint32_t compressed = read32(archive, 18);
  // Storing the 1000 bytes unchanged would fail this bound.
  EXPECT_LT(compressed, 100U);
  EXPECT_EQ(inflate_raw(std::span(archive).subspan(30 + name.size(), compressed), data.size()), data);
  EXPECT_EQ(read16(archive, archive.size() - 22 + 10), 2);
}

}  // namespace
}  // namespace quirelet::export_
