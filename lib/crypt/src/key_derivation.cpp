/*
 * Turns passwords into the keys and check values of the standard PDF security handler. For
 * revisions 2 to 4 a password is reduced to at most 32 bytes, padded and hashed with MD5 into an
 * owner key, which hides the user password in /O, or into a file key, from which the /U value
 * follows. For revisions 5 and 6 the prepared password goes through a salted SHA-2 hash instead.
 * Opening a file and creating one share these functions, so a changed byte order, length or pass
 * count makes existing files unreadable.
 */
#include "quirelet/crypt/key_derivation.hpp"

#include <algorithm>
#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/pdf_doc_encoding.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/crypt/saslprep.hpp"

namespace quirelet::crypt {
namespace {

void append(Bytes& out, ByteView data) {
  out.insert(out.end(), data.begin(), data.end());
}

void append_le32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The 50 extra MD5 passes of revisions 3 and 4, each over the first `size` bytes only.
void strengthen(std::array<std::uint8_t, 16>& digest, std::size_t size) {
  // md5 returns a new array before the assignment, so a pass never overwrites the bytes it is
  // reading. The size must not exceed 16.
  for (int i = 0; i < 50; ++i) digest = md5(ByteView(digest).first(size));
}

}  // namespace

std::array<std::uint8_t, 32> padded_password(ByteView password) noexcept {
  std::array<std::uint8_t, 32> out{};
  // A 6-byte password is followed by the first 26 bytes of the pad; an empty one becomes the pad
  // itself.
  const std::size_t used = std::min<std::size_t>(password.size(), 32);
  std::copy_n(password.begin(), used, out.begin());
  std::copy_n(kPasswordPad.begin(), 32 - used, out.begin() + static_cast<std::ptrdiff_t>(used));
  return out;
}

Bytes strip_password_padding(ByteView candidate) {
  if (candidate.size() < 32) return Bytes(candidate.begin(), candidate.end());
  for (std::size_t j = 0; j < 32; ++j) {
    // The smallest j wins, so an empty password is found at j = 0. A password whose own end looks
    // like the start of the pad comes back shorter, but pads to the same 32 bytes and so gives the
    // same keys.
    if (std::equal(candidate.begin() + static_cast<std::ptrdiff_t>(j), candidate.begin() + 32, kPasswordPad.begin()))
      return Bytes(candidate.begin(), candidate.begin() + static_cast<std::ptrdiff_t>(j));
  }
  // No padding was found, so the password fills all 32 bytes.
  return Bytes(candidate.begin(), candidate.begin() + 32);
}

Bytes pdf_doc_password(ByteView password) {
  // Text that is not UTF-8 is taken as the password's own bytes: that is how a password
  // recovered from /O, or typed in a legacy encoding, reaches us.
  if (!base::is_valid_utf8(password))
    return Bytes(password.begin(), password.begin() + std::min<std::size_t>(password.size(), 32));
  // Characters without a byte in the encoding are left out, not refused, so a password made only
  // of them ends up empty. The limit of 32 counts the bytes produced, not the characters read.
  Bytes out;
  std::size_t pos = 0;
  while (pos < password.size() && out.size() < 32) {
    // A character beyond the 16-bit range has no byte either, as neither half of its pair has.
    if (const auto byte = base::pdf_doc_byte_of(base::next_code_point(password, pos))) out.push_back(*byte);
  }
  return out;
}

namespace {

// SASLprep does not say why it refused a text: a character it refuses on its own is the
// prohibited one; when every character passes alone, the directions of the text broke the rule.
CryptError refusal_of(std::string_view text) {
  // The text must be valid UTF-8, which saslprep_refusal ensures by returning early for NotUtf8.
  // next_code_point moves pos on, so start to pos spans one character.
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const char32_t c = base::next_code_point(bytes, pos);
    if (!saslprep(text.substr(start, pos - start))) return CryptError::prohibited_character(c);
  }
  return CryptError::bidirectional_text();
}

}  // namespace

Bytes saslprep_password(ByteView password) {
  auto prepared = saslprep(base::text_view(password));
  // A refused password is used as its raw bytes, so opening a file still gets a try with it. Code
  // that creates a file learns of the refusal through saslprep_refusal.
  Bytes out = prepared ? Bytes(prepared->begin(), prepared->end()) : Bytes(password.begin(), password.end());
  if (out.size() > 127) out.resize(127);
  return out;
}

std::optional<CryptError> saslprep_refusal(ByteView password) {
  const std::string_view text = base::text_view(password);
  const auto prepared = saslprep(text);
  // Bytes that are not UTF-8 do not count as refused, because saslprep_password takes them as they
  // are.
  if (prepared || prepared.error() == SaslprepError::NotUtf8) return std::nullopt;
  return refusal_of(text);
}

std::size_t md5_key_length(std::int64_t revision, std::int64_t length_bits) noexcept {
  if (revision == 2) return 5;
  // 128 bits give 16 bytes, and a length of 0 is raised to 40 bits, giving 5. The upper bound
  // keeps the size within an MD5 digest, which the callers slice by this result.
  return static_cast<std::size_t>(std::clamp<std::int64_t>(length_bits, 40, 128) / 8);
}

namespace {

// The two forms differ only from revision 3 on and below 128 bits: at 40 bits the short passes
// rehash 5 bytes each time, the others all 16. Otherwise both return equal keys, and
// authentication skips the second.
Bytes owner_key(std::int64_t revision, std::int64_t length_bits, ByteView password, bool short_passes) {
  auto digest = md5(padded_password(password));
  const std::size_t size = md5_key_length(revision, length_bits);
  if (revision >= 3) strengthen(digest, short_passes ? size : digest.size());
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(size));
}

}  // namespace

Bytes compute_owner_key(std::int64_t revision, std::int64_t length_bits, ByteView password) {
  return owner_key(revision, length_bits, password, false);
}

Bytes compute_owner_key_short_passes(std::int64_t revision, std::int64_t length_bits, ByteView password) {
  return owner_key(revision, length_bits, password, true);
}

Bytes compute_file_key(const FileKeyInput& input, ByteView password) {
  const std::size_t size = md5_key_length(input.revision, input.length_bits);
  Bytes material;
  append(material, padded_password(password));
  append(material, input.o.first(std::min<std::size_t>(input.o.size(), 32)));
  // The cast keeps the bit pattern of a negative value: -4 is hashed as FC FF FF FF.
  append_le32(material, static_cast<std::uint32_t>(input.p));
  append(material, input.file_id);
  if (input.revision >= 4 && !input.encrypt_metadata) append_le32(material, 0xFFFFFFFFu);
  auto digest = md5(material);
  // The file key has just this form, with each pass over the key's own size, unlike the owner key
  // with its two.
  if (input.revision >= 3) strengthen(digest, size);
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes rc4_with_mask(ByteView key, std::uint8_t mask, ByteView data) {
  Bytes masked(key.begin(), key.end());
  // A mask of 0 leaves the key as it is, so the last step of recover_user_password, with i = 0, is
  // plain RC4.
  for (std::uint8_t& b : masked) b ^= mask;
  return rc4(masked, data);
}

// Revision 2 fills all 32 bytes. Later revisions define only the first 16, and
// compare_user_password compares just those.
std::array<std::uint8_t, 32> compute_user_value(std::int64_t revision, ByteView file_id, ByteView file_key) {
  std::array<std::uint8_t, 32> out{};
  if (revision == 2) {
    const Bytes value = rc4(file_key, kPasswordPad);
    std::copy_n(value.begin(), 32, out.begin());
    return out;
  }
  Bytes material(kPasswordPad.begin(), kPasswordPad.end());
  append(material, file_id);
  const auto digest = md5(material);
  Bytes value = rc4(file_key, digest);
  // Together with the unmasked pass above, this makes 20 RC4 passes.
  for (std::uint8_t i = 1; i <= 19; ++i) value = rc4_with_mask(file_key, i, value);
  std::copy_n(value.begin(), 16, out.begin());  // the other 16 bytes stay zero
  return out;
}

std::array<std::uint8_t, 32> revision6_hash(std::int64_t revision, ByteView password, ByteView salt, ByteView udata) {
  Bytes material;
  append(material, password);
  append(material, salt);
  append(material, udata);
  const auto first = sha256(material);
  Bytes k(first.begin(), first.end());
  // Revision 5 stops at the single SHA-256 above; only revision 6 goes through the rounds.
  if (revision == 6) {
    Bytes k1;
    // After 64 rounds the loop ends if the last byte of e is at most 32; a last byte of 255 keeps
    // it going until at least round 287.
    for (std::size_t round = 0;; ++round) {
      Bytes once;
      append(once, password);
      append(once, k);
      append(once, udata);
      k1.clear();
      // 64 copies make the length a multiple of 64, so the cipher gets whole blocks for a password
      // of any length and Padding::None adds nothing.
      for (int i = 0; i < 64; ++i) append(k1, once);
      // k holds 32, 48 or 64 bytes depending on the previous round's digest, so the key and vector
      // taken from its first 32 are always there. The view is not used again once k is reassigned.
      const ByteView key(k);
      const Bytes e = aes_cbc_encrypt(key.first(16), key.subspan(16, 16), k1, Padding::None);
      unsigned sum = 0;
      // 256 leaves remainder 1 when divided by 3, so the sum of the 16 bytes has the same
      // remainder as the 128-bit number they form.
      for (std::size_t i = 0; i < 16; ++i) sum += e[i];
      switch (sum % 3) {
        case 0: {
          const auto d = sha256(e);
          k.assign(d.begin(), d.end());
          break;
        }
        case 1: {
          const auto d = sha384(e);
          k.assign(d.begin(), d.end());
          break;
        }
        default: {
          const auto d = sha512(e);
          k.assign(d.begin(), d.end());
          break;
        }
      }
      // At least 64 rounds; then the last byte of E decides when to stop.
      if (round + 1 >= 64 && e.back() + 32u <= round + 1) break;
    }
  }
  std::array<std::uint8_t, 32> out{};
  std::copy_n(k.begin(), 32, out.begin());
  return out;
}

// The label keeps values drawn from one seed apart. A single digest is the whole supply, so a
// count above 32 still yields 32 bytes.
Bytes derive_bytes(ByteView seed, std::string_view label, std::size_t count) {
  Bytes material(seed.begin(), seed.end());
  material.insert(material.end(), label.begin(), label.end());
  material.insert(material.end(), 4, 0);
  const auto digest = sha256(material);
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, 32)));
}

}  // namespace quirelet::crypt
