// SipHash-1-3 with the 128-bit finalisation and a zero key: fixed, so fingerprints agree across
// runs and threads. (The object layer's SipHash gives 64 bits and is not reachable from here.)
#include "quirelet/pdf-interpret/cache_fingerprint.hpp"

#include <bit>
#include <cstring>

#include "quirelet/pdf-interpret/graphics_state_params.hpp"

namespace quirelet::pdf_interpret {
namespace {

constexpr std::uint64_t kInit0 = 0x736f6d6570736575ULL;
constexpr std::uint64_t kInit1 = 0x646f72616e646f6dULL;
constexpr std::uint64_t kInit2 = 0x6c7967656e657261ULL;
constexpr std::uint64_t kInit3 = 0x7465646279746573ULL;

// The additions are meant to wrap modulo 2^64. The order of the steps and the rotation counts are
// part of the algorithm, and changing any of them changes the fingerprints.
void sip_round(std::array<std::uint64_t, 4>& v) noexcept {
  v[0] += v[1];
  v[1] = std::rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = std::rotl(v[0], 32);
  v[2] += v[3];
  v[3] = std::rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = std::rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = std::rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = std::rotl(v[2], 32);
}

// The message word goes in on both sides of the round, first into v[3] and then into v[0].
void compress(std::array<std::uint64_t, 4>& v, std::uint64_t m) noexcept {
  v[3] ^= m;
  sip_round(v);  // c = 1
  v[0] ^= m;
}

}  // namespace

Fingerprinter::Fingerprinter(std::uint64_t k0, std::uint64_t k1) noexcept
    // The 128-bit variant marks its second state word.
    : v_{kInit0 ^ k0, kInit1 ^ k1 ^ 0xee, kInit2 ^ k0, kInit3 ^ k1} {}

// Bytes collect in tail_, lowest byte first, until eight make a word. How the input is split
// between calls does not matter: three bytes and then five give the same state as eight at once.
// Between calls tail_len_ is 0 to 7, so the shift never exceeds 56.
void Fingerprinter::update(std::span<const std::uint8_t> bytes) noexcept {
  total_ += bytes.size();
  for (const std::uint8_t b : bytes) {
    tail_ |= static_cast<std::uint64_t>(b) << (8 * tail_len_);
    if (++tail_len_ == 8) {
      compress(v_, tail_);
      tail_ = 0;
      tail_len_ = 0;
    }
  }
}

// The bytes are taken out by shifting, lowest first, so the result does not depend on the byte
// order of the host.
void Fingerprinter::update_u64(std::uint64_t value) noexcept {
  std::array<std::uint8_t, 8> le{};
  for (std::size_t i = 0; i < 8; ++i) le[i] = static_cast<std::uint8_t>(value >> (8 * i));
  update(le);
}

void Fingerprinter::update_u32(std::uint32_t value) noexcept {
  std::array<std::uint8_t, 4> le{};
  for (std::size_t i = 0; i < 4; ++i) le[i] = static_cast<std::uint8_t>(value >> (8 * i));
  update(le);
}

// Works on a copy of the state, so the fingerprinter can take more bytes afterwards.
Fingerprint Fingerprinter::finish() const noexcept {
  std::array<std::uint64_t, 4> v = v_;
  // At most seven tail bytes are waiting, which leaves the top byte free for the length modulo
  // 256. The length tells an input from the same input with a zero byte added, since both leave
  // the same tail.
  compress(v, tail_ | (total_ << 56));
  v[2] ^= 0xee;
  for (int i = 0; i < 3; ++i) sip_round(v);  // d = 3
  const std::uint64_t first = v[0] ^ v[1] ^ v[2] ^ v[3];
  v[1] ^= 0xdd;
  for (int i = 0; i < 3; ++i) sip_round(v);
  const std::uint64_t second = v[0] ^ v[1] ^ v[2] ^ v[3];
  return {first, second};
}

Fingerprint fingerprint_of(std::span<const std::uint8_t> bytes) noexcept {
  Fingerprinter f;
  f.update(bytes);
  return f.finish();
}

// A null dictionary hashes like one with empty text: a zero length and no bytes.
Fingerprint dict_source_fingerprint(const pdf_syntax::SyntaxDict* dict) noexcept {
  const std::span<const std::uint8_t> text = dict != nullptr ? dict->bytes() : std::span<const std::uint8_t>{};
  Fingerprinter f;
  f.update_u64(text.size());
  f.update(text);
  return f.finish();
}

// The stream's data takes no part, so streams whose dictionaries have the same source text share a
// fingerprint.
Fingerprint stream_dict_fingerprint(const pdf_syntax::SyntaxStream& stream) noexcept {
  return dict_source_fingerprint(&stream.dict);
}

Fingerprint byte_fingerprint(std::uint8_t byte) noexcept {
  return fingerprint_of(std::span(&byte, 1));
}

// The matrix is hashed by the bit patterns of its numbers, so 0.0 and -0.0 give different keys.
// Its fingerprint is then hashed together with the two halves of the group id.
Fingerprint render_cache_key(const SoftMask& mask) noexcept {
  Fingerprinter inner;
  inner.update_u64(mask.ctm.size());
  for (const double value : mask.ctm) inner.update_u64(std::bit_cast<std::uint64_t>(value));
  const Fingerprint ctm = inner.finish();

  Fingerprinter outer;
  outer.update_u32(mask.group_id[0]);
  outer.update_u32(mask.group_id[1]);
  outer.update_u64(ctm.first);
  outer.update_u64(ctm.second);
  return outer.finish();
}

}  // namespace quirelet::pdf_interpret
