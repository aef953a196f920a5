/*
 * Packs a render request into five 64-bit words and hashes them with SipHash under two keys drawn
 * once per process. The same request therefore hashes differently from one run to the next, so a
 * hash must not be stored or sent to another process.
 */
#include "quirelet/render/render_request_hash.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::render {
namespace {

std::pair<std::uint64_t, std::uint64_t> process_hash_keys() {
  static const std::pair<std::uint64_t, std::uint64_t> keys = [] {
    std::random_device device;
    const auto draw = [&] { return (static_cast<std::uint64_t>(device()) << 32) ^ device(); };
    return std::pair{draw(), draw()};
  }();
  return keys;
}

}  // namespace

std::size_t RenderRequestHash::operator()(const RenderRequest& request) const noexcept {
  const bool tile = request.mode == RenderMode::Tile;
  // Outside Tile mode the last two words are zero, so leftover tile values cannot change the hash.
  // In the third word, a mode whose value is 1 with text set gives 0x101 in the low half, below
  // the bits of the scale.
  const std::array<std::uint64_t, 5> words = {
      request.page,
      request.zoom_key,
      (std::uint64_t{std::bit_cast<std::uint32_t>(request.scale)} << 32) |
          (std::uint64_t{static_cast<std::uint8_t>(request.mode)} << 8) | (request.text ? 1U : 0U),
      tile ? (std::uint64_t{request.tile.x} << 32 | request.tile.y) : 0,
      tile ? (std::uint64_t{request.tile.width} << 32 | request.tile.height) : 0,
  };
  std::array<std::uint8_t, sizeof words> bytes{};
  std::memcpy(bytes.data(), words.data(), sizeof words);
  const auto [k0, k1] = process_hash_keys();
  return static_cast<std::size_t>(crypt::siphash13(k0, k1, bytes));
}

}  // namespace quirelet::render
