/*
 * Fills a span from OpenSSL's RAND_bytes; false means a size beyond int or a failed generator.
 */
#include <openssl/rand.h>

#include <climits>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::crypt {

bool fill_random(std::span<std::uint8_t> out) noexcept {
  if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
  return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace quirelet::crypt
