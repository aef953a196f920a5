#pragma once
// Files compiled into the program by the build's quirelet_embed_files: each lies between the
// symbols <name> and <name>_end of an assembler file.
#include <cstddef>
#include <cstdint>
#include <span>

// Declares the two symbols of one embedded file; use at namespace scope.
#define QUIRELET_EMBEDDED_FILE(name)    \
  extern "C" const std::uint8_t name[]; \
  extern "C" const std::uint8_t name##_end[];

// The embedded file's bytes, static data of the program.
#define QUIRELET_EMBEDDED_BYTES(name) ::quirelet::base::embedded_bytes(name, name##_end)

namespace quirelet::base {

[[nodiscard]] inline std::span<const std::uint8_t> embedded_bytes(const std::uint8_t* begin,
                                                                  const std::uint8_t* end) noexcept {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace quirelet::base
