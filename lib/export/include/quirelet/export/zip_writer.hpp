#pragma once
// A classic ZIP archive built in memory: stored or raw-deflated entries, a fixed 1980-01-01
// time stamp and UTF-8 names, then the central directory. No ZIP64, data descriptors, extra
// fields or comments; sizes and counts past their field widths are written as their low bits.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quirelet::export_ {

// ZIP's CRC-32 (reflected 0xEDB88320, complemented), one byte at a time through a table.
[[nodiscard]] std::uint32_t crc32(std::span<const std::uint8_t> data) noexcept;

class ZipWriter {
 public:
  void add_zip_entry(std::string_view name, std::span<const std::uint8_t> data, bool compress);
  // Ends the writer's use and yields the complete archive.
  [[nodiscard]] std::vector<std::uint8_t> write_zip_directory() &&;

 private:
  std::vector<std::uint8_t> archive_;
  std::vector<std::uint8_t> central_directory_;
  std::uint16_t entry_count_ = 0;
};

}  // namespace quirelet::export_
