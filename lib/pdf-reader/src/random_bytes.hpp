#pragma once
// Private to lib/pdf-reader: cryptographically secure random bytes. OpenSSL keeps one
// generator per thread, so callers on any thread may draw at once.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quirelet::pdf_reader::detail {

// False when the generator could not be seeded; the bytes are then not to be used.
[[nodiscard]] bool fill_random(std::span<std::uint8_t> out) noexcept;

}  // namespace quirelet::pdf_reader::detail
