/*
 * Builds a ZIP archive in memory, each entry either stored as it is or packed with raw deflate.
 * Adding an entry writes to two buffers: the local header and data go to the archive, and a
 * matching record with that header's offset goes to the central directory. The closing call
 * appends the directory and the end record, so it must follow the last entry, and it moves the
 * archive out of the writer. No clock is read; every entry carries the same fixed date.
 */
#include "quirelet/export/zip_writer.hpp"

#include <zlib.h>

#include <array>
#include <mutex>

#include "quirelet/base/byte_views.hpp"

namespace quirelet::export_ {
namespace {

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
// A DOS date keeps the years since 1980 in the top seven bits, then four bits of month and five of
// day, so this is month 1, day 1.
constexpr std::uint16_t kDosDate1980 = 0x0021;
constexpr int kDeflateLevel = 6;

const std::array<std::uint32_t, 256>& crc_table() {
  static std::array<std::uint32_t, 256> table;
  static std::once_flag built;
  // Threads that arrive together wait here until the table is filled, so none reads it half built.
  std::call_once(built, [] {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  });
  return table;
}

// ZIP numbers are stored low byte first, and put32 relies on this for both its halves: 0x04034B50
// comes out as 50 4B 03 04.
void put16(std::vector<std::uint8_t>& out, std::uint64_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint64_t value) {
  put16(out, value & 0xFFFF);
  put16(out, (value >> 16) & 0xFFFF);
}

void put_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Raw deflate (no zlib or gzip wrapper) of data held in memory, which cannot fail short of
// exhausted memory.
std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> data) {
  z_stream stream{};
  // The negative window size asks zlib for a bare deflate stream, the form ZIP method 8 requires.
  deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound covers the worst case, so a single Z_FINISH call can complete the stream; the buffer
  // is cut to the bytes really written afterwards.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> data) noexcept {
  const auto& table = crc_table();
  std::uint32_t c = 0xFFFFFFFFU;
  for (const std::uint8_t byte : data) c = table[(c ^ byte) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}

void ZipWriter::add_zip_entry(std::string_view name, std::span<const std::uint8_t> data, bool compress) {
  // ZIP defines the checksum over the uncompressed bytes, so it is taken from data whether or not
  // the entry is packed.
  const std::uint32_t crc = crc32(data);
  std::vector<std::uint8_t> deflated;
  if (compress) deflated = raw_deflate(data);
  const std::span<const std::uint8_t> stored = compress ? std::span<const std::uint8_t>(deflated) : data;
  const std::uint16_t method = compress ? 8 : 0;
  // Read before the local header is appended, since the directory record must point at that
  // header's first byte.
  const std::uint64_t offset = archive_.size();
  const std::span<const std::uint8_t> name_bytes = base::byte_view(name);

  put32(archive_, 0x04034B50);
  put16(archive_, kVersion);
  put16(archive_, kUtf8NameFlag);
  put16(archive_, method);
  put16(archive_, 0);
  put16(archive_, kDosDate1980);
  put32(archive_, crc);
  put32(archive_, stored.size());
  put32(archive_, data.size());
  put16(archive_, name.size());
  put16(archive_, 0);
  put_bytes(archive_, name_bytes);
  put_bytes(archive_, stored);

  put32(central_directory_, 0x02014B50);
  put16(central_directory_, kVersion);
  put16(central_directory_, kVersion);
  put16(central_directory_, kUtf8NameFlag);
  put16(central_directory_, method);
  put16(central_directory_, 0);
  put16(central_directory_, kDosDate1980);
  put32(central_directory_, crc);
  put32(central_directory_, stored.size());
  put32(central_directory_, data.size());
  put16(central_directory_, name.size());
  put16(central_directory_, 0);  // extra field
  put16(central_directory_, 0);  // comment
  put16(central_directory_, 0);  // disk
  put16(central_directory_, 0);  // internal attributes
  put32(central_directory_, 0);  // external attributes
  put32(central_directory_, offset);
  put_bytes(central_directory_, name_bytes);
  ++entry_count_;
}

std::vector<std::uint8_t> ZipWriter::write_zip_directory() && {
  // Both values must be read before the next append, after which the archive's size includes the
  // directory itself.
  const std::uint64_t directory_offset = archive_.size();
  const std::uint64_t directory_size = central_directory_.size();
  put_bytes(archive_, central_directory_);
  put32(archive_, 0x06054B50);
  put16(archive_, 0);
  put16(archive_, 0);
  // The end record holds the count twice, for this disk and for the whole archive, which are the
  // same in a single-file archive.
  put16(archive_, entry_count_);
  put16(archive_, entry_count_);
  put32(archive_, directory_size);
  put32(archive_, directory_offset);
  put16(archive_, 0);
  return std::move(archive_);
}

}  // namespace quirelet::export_
