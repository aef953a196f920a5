/*
 * Exposes the base library's SipHash-1-3 under the crypt namespace, passing its arguments straight
 * through.
 */
#include "quirelet/base/siphash.hpp"

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::crypt {

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, ByteView data) noexcept {
  return base::siphash13(k0, k1, data);
}

}  // namespace quirelet::crypt
