/*
 * Fills 32 bytes with four SipHash-1-3 results over the edit's seed and counter, keyed by two
 * random words that each thread draws on its first call.
 */
#include "edit_random.hpp"

#include <random>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::engine {
namespace {

struct ThreadKey {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};

ThreadKey draw_thread_key() {
  std::random_device device;
  const auto word = [&] { return (std::uint64_t{device()} << 32) ^ device(); };
  ThreadKey key;
  key.first = word();
  key.second = word();
  return key;
}

void put_le(std::uint8_t* out, std::uint64_t value) {
  for (int b = 0; b < 8; ++b) out[b] = static_cast<std::uint8_t>(value >> (8 * b));
}

}  // namespace

std::array<std::uint8_t, 32> edit_random_block(EditContext& context) {
  thread_local ThreadKey key = draw_thread_key();
  std::array<std::uint8_t, 32> block{};
  for (std::uint64_t j = 0; j < 4; ++j) {
    std::array<std::uint8_t, 16> message{};
    put_le(message.data(), context.id_seed ^ j);
    put_le(message.data() + 8, context.id_counter + j);
    put_le(block.data() + 8 * j, crypt::siphash13(key.first, key.second, message));
    // Changes the key after every 8 bytes, so a later call on this thread with the same seed and
    // counter still hashes under another key.
    ++key.first;
  }
  context.id_counter += 4;
  return block;
}

}  // namespace quirelet::engine
