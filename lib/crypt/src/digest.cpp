#include <openssl/evp.h>

#include <cstdlib>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::crypt {
namespace {

// One-shot digests of the default provider cannot fail for valid input except on allocation
// failure, which nothing above us could recover from either.
template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, ByteView data) {
  std::array<std::uint8_t, N> out{};
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1 || size != N) std::abort();
  return out;
}

}  // namespace

std::array<std::uint8_t, 16> md5(ByteView data) {
  return digest<16>(EVP_md5(), data);
}
std::array<std::uint8_t, 32> sha256(ByteView data) {
  return digest<32>(EVP_sha256(), data);
}
std::array<std::uint8_t, 48> sha384(ByteView data) {
  return digest<48>(EVP_sha384(), data);
}
std::array<std::uint8_t, 64> sha512(ByteView data) {
  return digest<64>(EVP_sha512(), data);
}

}  // namespace quirelet::crypt
