#pragma once
// Reading a whole file into memory, as every command and screen that takes a file does.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace quirelet::platform {

// The file's bytes, at most `at_most` of them (a caller that refuses large files reads one byte
// past its limit to tell). A folder fails with EISDIR, as a plain read of one does, and a
// character device (a terminal, /dev/zero) with ENODEV; any other failure carries the system's
// error.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::error_code> read_file(
    const std::string& path, std::size_t at_most = std::numeric_limits<std::size_t>::max());

}  // namespace quirelet::platform
