// The security setup from an encryption dictionary's entries: which entries it needs, which
// versions it serves, the key length each gives and the crypt filters it chooses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/pdf-syntax/security.hpp"

namespace quirelet::pdf_syntax {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds encryption dictionaries in memory, without qpdf or files, and checks what
// setup_security_handler and read_crypt_filters make of them. md5_entries produces a dictionary
// meant for the empty password; a case may then change a copy, and it states the handler or the
// error wanted. The file identifier enters the key hash, so the same bytes must be used when
// building /U and when setting up the handler.
const Bytes kFileId = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The MD5 file key of the empty password with `key_length` bytes.
Bytes derived_key(std::uint8_t r, std::size_t key_length, const EncryptionEntries& e) {
  // Reads /O and /P without checking, so both must be set before the call. The key length is
  // passed on in bits.
  return crypt::compute_file_key({r, static_cast<std::int64_t>(key_length * 8), *e.o, *e.p, true, kFileId}, {});
}

// A consistent dictionary for the empty password: /U is the object layer's value for the key
// derived with `key_length` bytes.
EncryptionEntries md5_entries(std::uint8_t v, std::uint8_t r, std::optional<std::uint16_t> length_bits,
                              std::uint16_t key_length) {
  EncryptionEntries e;
  e.filter = "Standard";
  e.v = v;
  e.r = r;
  // /Length is kept apart from key_length so that a case can state a length the setup rounds or
  // refuses: 47 is written while /U is made with a 5-byte key.
  e.length = length_bits;
  e.o = Bytes(32, 0x4F);
  e.p = -4;
  // /O and /P are hashed into the key and /U is computed from that key, so they have to be filled
  // in in this order.
  const Bytes key = derived_key(r, key_length, e);
  const auto u = crypt::compute_user_value(r, kFileId, key);
  e.u = Bytes(u.begin(), u.end());
  if (v >= 4) {
    e.crypt_filters = {{"StdCF", CryptMethod::V2}};
    e.stm_f = "StdCF";
    e.str_f = "StdCF";
  }
  return e;
}

struct Want {
  HandlerKind kind;
  std::size_t key_size;
  std::size_t zero_tail;  // zero bytes the key was widened with
};

TEST(SetupSecurityHandler, ServesEachVersionOrNamesTheFault) {
  struct Case {
    std::string_view name;
    EncryptionEntries entries;
    // Runs after /U was computed, so a change to anything hashed into the key leaves /U stale.
    std::function<void(EncryptionEntries&)> change;
    std::expected<Want, DecryptionError> want;
  };
  const auto keep = [](EncryptionEntries&) {};
  // The key length is /Length / 8 rounded down: 47 gives 5 bytes, 7 gives 0 and is refused, 256
  // gives 32 and exceeds the 16 bytes of an MD5 digest. An absent /Length means 5 bytes at V 2 but
  // 16 at V 4, and a /Length of 0 does not count as absent. At V 4 a 5-byte key must match /U as
  // it is, and the handler holds it widened to 16. Changing /P leaves the dictionary well formed,
  // so it is reported as a wrong password, not as a broken dictionary.
  const Case cases[] = {
      {"V 1 gives 5 bytes", md5_entries(1, 2, std::nullopt, 5), keep, Want{HandlerKind::Rc4, 5, 0}},
      {"V 2 without /Length gives 5 bytes", md5_entries(2, 3, std::nullopt, 5), keep, Want{HandlerKind::Rc4, 5, 0}},
      {"V 2 /Length 47 gives 5 bytes", md5_entries(2, 3, 47, 5), keep, Want{HandlerKind::Rc4, 5, 0}},
      {"V 2 /Length 128", md5_entries(2, 3, 128, 16), keep, Want{HandlerKind::Rc4, 16, 0}},
      {"V 4 /Length 40 widens the key with eleven zeros", md5_entries(4, 4, 40, 5), keep,
       Want{HandlerKind::CryptFilters, 16, 11}},
      {"V 4 without /Length", md5_entries(4, 4, std::nullopt, 16), keep, Want{HandlerKind::CryptFilters, 16, 0}},
      {"no /Filter", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.filter.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"another /Filter", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.filter = "Adobe.PubSec"; },
       std::unexpected(DecryptionError::UnsupportedAlgorithm)},
      {"no /V", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.v.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"V 0", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.v = 0; },
       std::unexpected(DecryptionError::UnsupportedAlgorithm)},
      {"V 3", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.v = 3; },
       std::unexpected(DecryptionError::UnsupportedAlgorithm)},
      {"V 6", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.v = 6; },
       std::unexpected(DecryptionError::UnsupportedAlgorithm)},
      {"V 3 is refused before a missing /R is noticed", md5_entries(2, 3, 128, 16),
       [](EncryptionEntries& e) {
         // Two faults at once show the order of the checks: a missing /R alone gives
         // InvalidEncryption, so UnsupportedAlgorithm here means /V was judged first.
         e.v = 3;
         e.r.reset();
       },
       std::unexpected(DecryptionError::UnsupportedAlgorithm)},
      {"V 2 /Length 7 gives no key", md5_entries(2, 3, 7, 16), keep,
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"V 4 /Length 0 gives no key", md5_entries(4, 4, 0, 16), keep,
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"V 2 /Length 256 needs more than MD5 gives", md5_entries(2, 3, 256, 16), keep,
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"V 5 below revision 5", md5_entries(5, 4, 256, 16), keep, std::unexpected(DecryptionError::InvalidEncryption)},
      {"V 4 without /StmF", md5_entries(4, 4, 128, 16), [](EncryptionEntries& e) { e.stm_f.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"V 4 without /StrF", md5_entries(4, 4, 128, 16), [](EncryptionEntries& e) { e.str_f.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"no /R", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.r.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"no /O", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.o.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"no /U", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.u.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"no /P", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.p.reset(); },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"R 1", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.r = 1; },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"R 7 with 32-byte /O and /U", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.r = 7; },
       std::unexpected(DecryptionError::InvalidEncryption)},
      {"another /P derives another key", md5_entries(2, 3, 128, 16), [](EncryptionEntries& e) { e.p = -3904; },
       std::unexpected(DecryptionError::PasswordProtected)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptionEntries entries = c.entries;
    c.change(entries);
    const auto got = setup_security_handler(entries, kFileId, {});
    ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? -1 : static_cast<int>(got.error()));
    if (!c.want) {
      EXPECT_EQ(got.error(), c.want.error());
      continue;
    }
    EXPECT_EQ(got->kind, c.want->kind);
    ASSERT_EQ(got->file_key.size(), c.want->key_size);
    const std::size_t derived = c.want->key_size - c.want->zero_tail;
    // The key is derived again at its unwidened length. From revision 3 on the repeated MD5 rounds
    // take only key-length bytes, so a 16-byte key cut to 5 would differ from the 5-byte key.
    EXPECT_EQ(Bytes(got->file_key.begin(), got->file_key.begin() + static_cast<std::ptrdiff_t>(derived)),
              derived_key(*entries.r, derived, entries));
    for (std::size_t i = derived; i < got->file_key.size(); ++i) EXPECT_EQ(got->file_key[i], 0);
  }
}

TEST(ReadCryptFilters, NamesChooseMethods) {
  // StdCF appears twice, so the result tells which entry counts: AESV3 for the later one, AESV2
  // for the earlier.
  const std::vector<CryptFilterEntry> filters = {
      {"StdCF", CryptMethod::AESV2}, {"Rc4CF", CryptMethod::V2}, {"StdCF", CryptMethod::AESV3}};
  struct Case {
    std::string_view name;
    std::optional<std::string> stm_f, str_f;
    std::expected<CryptMethods, DecryptionError> want;
  };
  // A name that matches no filter, Identity included, leaves that data unencrypted, but an absent
  // name is an error.
  const Case cases[] = {
      {"a later entry of the same name wins", "StdCF", "Rc4CF", CryptMethods{CryptMethod::AESV3, CryptMethod::V2}},
      {"Identity is not in /CF", "Identity", "Rc4CF", CryptMethods{CryptMethod::None, CryptMethod::V2}},
      {"an unknown name means None", "Rc4CF", "Missing", CryptMethods{CryptMethod::V2, CryptMethod::None}},
      {"no /StmF", std::nullopt, "StdCF", std::unexpected(DecryptionError::InvalidEncryption)},
      {"no /StrF", "StdCF", std::nullopt, std::unexpected(DecryptionError::InvalidEncryption)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptionEntries entries;
    entries.crypt_filters = filters;
    entries.stm_f = c.stm_f;
    entries.str_f = c.str_f;
    const auto got = read_crypt_filters(entries);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!c.want) {
      EXPECT_EQ(got.error(), c.want.error());
      continue;
    }
    EXPECT_EQ(got->stream, c.want->stream);
    EXPECT_EQ(got->string, c.want->string);
  }
}

TEST(ReadCryptFilters, CfmNamesMapToMethods) {
  struct Case {
    std::string_view cfm;
    std::optional<CryptMethod> want;
  };
  // Matching is exact, including case. An empty optional means the name is unknown, which differs
  // from CryptMethod::None, a known method that leaves data as it is.
  const Case cases[] = {
      {"None", CryptMethod::None},   {"Identity", CryptMethod::None},
      {"V2", CryptMethod::V2},       {"AESV2", CryptMethod::AESV2},
      {"AESV3", CryptMethod::AESV3}, {"AESV4", std::nullopt},
      {"v2", std::nullopt},          {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfm);
    EXPECT_EQ(crypt_method_from_cfm(c.cfm), c.want);
  }
}

TEST(SetupSecurityHandler, MethodsComeFromTheCryptFilters) {
  EncryptionEntries entries = md5_entries(4, 4, 128, 16);
  // The filters are replaced after /U was made for V2, yet the password still fits, since the key
  // derivation does not include the filter's method.
  entries.crypt_filters = {{"StdCF", CryptMethod::AESV2}};
  entries.stm_f = "Identity";
  const auto handler = setup_security_handler(entries, kFileId, {});
  ASSERT_TRUE(handler.has_value());
  // Different methods for streams and strings make a swap of the two visible.
  EXPECT_EQ(handler->stream_method, CryptMethod::None);
  EXPECT_EQ(handler->string_method, CryptMethod::AESV2);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
